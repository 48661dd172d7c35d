#pragma once
/// A fixed ring of trivially copyable commands from one producer thread to one consumer thread,
/// lock-free and allocation-free: the main thread posts, the audio thread takes. A post to a full
/// ring fails instead of waiting.
#include <array>
#include <atomic>
#include <cstddef>
#include <type_traits>

namespace engine {

template <typename T, std::size_t N>
class AudioCommandQueue {
    static_assert(std::is_trivially_copyable_v<T>);
    static_assert((N & (N - 1)) == 0, "a power of two");

public:
    /// Producer thread; false when the ring is full.
    bool push(const T& item) {
        const std::size_t head = _head.load(std::memory_order_relaxed);
        if (head - _tail.load(std::memory_order_acquire) == N) return false;
        _items[head & (N - 1)] = item;
        _head.store(head + 1, std::memory_order_release);
        return true;
    }
    /// Consumer thread; false when empty.
    bool pop(T& item) {
        const std::size_t tail = _tail.load(std::memory_order_relaxed);
        if (tail == _head.load(std::memory_order_acquire)) return false;
        item = _items[tail & (N - 1)];
        _tail.store(tail + 1, std::memory_order_release);
        return true;
    }

private:
    std::array<T, N> _items{};
    alignas(64) std::atomic<std::size_t> _head{0};
    alignas(64) std::atomic<std::size_t> _tail{0};
};

}  // namespace engine
