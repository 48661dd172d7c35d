#pragma once
/// The coroutine library under its standard names: <coroutine>, or the <experimental/coroutine>
/// of an older libc++ (the web build's) where the standard header is missing.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
