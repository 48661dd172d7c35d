// The web build's float parsing (strtof under from_chars' contract) reads every text as the
// standard library's from_chars does: the same value, the same stop and the same error.
#include "engine/core/charconv_compat.h"

#include <gtest/gtest.h>

#include <charconv>
#include <string>

namespace {

template <typename T>
void expectSameAsFromChars() {
    const std::string cases[] = {"0",    "1.5",   "-2.25",  "12.5e2", "3e-2", ".5",  "5.",
                                 "1e40", "-1e40", "1e400",  "+1",     " 1",   "\t2", "",
                                 "-",    "abc",   "1.5abc", "0x10",   "1e",   "1e+", "inf",
                                 "-inf", "nan",   "7,5",    "00012"};
    for (const std::string& text : cases) {
        T expected = -99, actual = -99;
        const auto e = std::from_chars(text.data(), text.data() + text.size(), expected);
        const auto a = engine::fromCharsByStrtod(text.data(), text.data() + text.size(), actual);
        EXPECT_EQ(a.ec, e.ec) << "'" << text << "'";
        EXPECT_EQ(a.ptr - text.data(), e.ptr - text.data()) << "'" << text << "'";
        if (e.ec != std::errc()) {
            EXPECT_EQ(actual, -99) << "'" << text << "' leaves the value alone";
        } else if (expected == expected) {  // NaN is never equal, not even to itself
            EXPECT_EQ(actual, expected) << "'" << text << "'";
        }
    }
}

TEST(CharconvCompat, StrtodVersionMatchesTheStandardFromChars) {
    expectSameAsFromChars<float>();
    expectSameAsFromChars<double>();
}

}  // namespace
