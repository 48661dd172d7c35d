#pragma once
// A preference journal line as the store's journal writes it, for tests that leave journals by
// hand: the FNV-1a checksum of the body, then the body.
#include <fmt/format.h>

#include <cstdint>
#include <string>

namespace testutil {

inline std::string journalLine(const std::string& body) {
    std::uint32_t h = 2166136261u;
    for (const unsigned char c : body) h = (h ^ c) * 16777619u;
    return fmt::format("{:08x} {}\n", h, body);
}

}  // namespace testutil
