#pragma once
/// std::from_chars for float and double where the standard library lacks them (the web build's
/// libc++ 14): the web build includes this header in every file, so code simply calls
/// std::from_chars. Same contract, '.' as the point (the program keeps the C locale).
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string>
#include <system_error>

namespace engine {

/// from_chars for float or double built on strtof / strtod: the web build's, compiled everywhere
/// so that its tests compare it with the standard library's.
template <typename T>
std::from_chars_result fromCharsByStrtod(const char* first, const char* last, T& value) {
    // from_chars takes no blanks, no '+' and no hexadecimal prefix (it stops at the 'x').
    std::string text(first, last);
    if (const auto x = text.find_first_of("xX"); x != std::string::npos) text.resize(x);
    if (text.empty() || text[0] == '+' || text[0] == ' ' || (text[0] >= '\t' && text[0] <= '\r'))
        return {first, std::errc::invalid_argument};
    errno = 0;
    char* end = nullptr;
    const T parsed = sizeof(T) == sizeof(float) ? T(std::strtof(text.c_str(), &end))
                                                : T(std::strtod(text.c_str(), &end));
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    const char* stop = first + (end - text.c_str());
    if (errno == ERANGE) return {stop, std::errc::result_out_of_range};
    value = parsed;
    return {stop, std::errc()};
}

}  // namespace engine

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 16000 && !defined(__cpp_lib_to_chars)
namespace std {
inline from_chars_result from_chars(const char* first, const char* last, float& value) {
    return engine::fromCharsByStrtod(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, double& value) {
    return engine::fromCharsByStrtod(first, last, value);
}
}  // namespace std
#endif
