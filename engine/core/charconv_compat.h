#pragma once
/// std::from_chars for float, also where the standard library lacks the floating-point overloads
/// (the web build's libc++): same contract, '.' as the point (the program keeps the C locale).
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string>
#include <system_error>

namespace engine {

/// from_chars for float built on strtof: the web build's, compiled everywhere so that its tests
/// compare it with the standard library's.
inline std::from_chars_result fromCharsByStrtof(const char* first, const char* last, float& value) {
    // from_chars takes no blanks, no '+' and no hexadecimal prefix (it stops at the 'x').
    std::string text(first, last);
    if (const auto x = text.find_first_of("xX"); x != std::string::npos) text.resize(x);
    if (text.empty() || text[0] == '+' || text[0] == ' ' || (text[0] >= '\t' && text[0] <= '\r'))
        return {first, std::errc::invalid_argument};
    errno = 0;
    char* end = nullptr;
    const float parsed = std::strtof(text.c_str(), &end);
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    const char* stop = first + (end - text.c_str());
    if (errno == ERANGE) return {stop, std::errc::result_out_of_range};
    value = parsed;
    return {stop, std::errc()};
}

inline std::from_chars_result fromChars(const char* first, const char* last, float& value) {
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
    return std::from_chars(first, last, value);
#else
    return fromCharsByStrtof(first, last, value);
#endif
}

}  // namespace engine
