/*
 * Reads a promoted game from JSON under byte limits, writes it back, splits its image list and
 * checks its store address. fromJson() passes text fields through take(), which cuts or drops what
 * is too long, while the image list goes through wholeAddresses() so that no address is left half.
 * imageUrls() and imageUrl() split that list at the same separators: comma, space, newline and
 * tab.
 */
#include "platform/promo/promo_record.h"

#include <algorithm>
#include <cmath>

namespace {
enum class TooLong { Cut, Drop };

// At most `limit` bytes, never ending inside a UTF-8 sequence.
std::string cut(const std::string& s, std::size_t limit) {
    if (s.size() <= limit) return s;
    // Steps back while the first byte left out continues a character. With a limit of 4, "abcé" is
    // 5 bytes and byte 4 is the second half of "é", so the end moves to 3 and "abc" remains.
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
    return s.substr(0, end);
}

// With Drop, an over-long value counts like a missing one: out keeps what it held.
void take(const nlohmann::json& j, const char* key, std::string& out, std::size_t limit,
          TooLong tooLong) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_string()) return;
    const auto& s = it->get_ref<const std::string&>();
    if (s.size() <= limit)
        out = s;
    else if (tooLong == TooLong::Cut)
        out = cut(s, limit);
}

// The whole addresses that fit within the limit.
std::string wholeAddresses(const nlohmann::json& j, std::size_t limit) {
    auto it = j.find("m_ImageUrls");
    if (it == j.end() || !it->is_string()) return {};
    const auto& s = it->get_ref<const std::string&>();
    if (s.size() <= limit) return s;
    // The search includes the byte at the limit itself, so an address that ends exactly there is
    // kept whole. No separator means the first address alone is too long, and the list becomes
    // empty.
    const std::size_t end = s.find_last_of(", \n\t", limit);
    return end == std::string::npos ? std::string() : s.substr(0, end);
}

bool startsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}
}  // namespace

std::optional<PromoRecord> PromoRecord::fromJson(const nlohmann::json& json) {
    if (!json.is_object()) return std::nullopt;
    PromoRecord r;
    take(json, "m_Name", r.m_Name, MaxNameBytes, TooLong::Cut);
    if (r.m_Name.empty()) return std::nullopt;
    take(json, "m_Color", r.m_Color, MaxColorBytes, TooLong::Drop);
    take(json, "m_Description", r.m_Description, MaxDescriptionBytes, TooLong::Cut);
    take(json, "m_AndroidUrl", r.m_AndroidUrl, MaxAddressBytes, TooLong::Drop);
    take(json, "m_PackageID", r.m_PackageID, MaxAddressBytes, TooLong::Drop);
    r.m_ImageUrls = wholeAddresses(json, MaxImageUrlsBytes);
    auto w = json.find("m_ChanceWeight");
    if (w != json.end() && w->is_number()) {
        // A zero, negative or non-finite weight becomes 0, which PromoPackage::mayShow() rejects;
        // a missing one keeps the default of 1. The cap is applied while the value is still a
        // double, so 1e300 becomes 1e6 before the cast.
        const double v = w->get<double>();
        r.m_ChanceWeight =
            std::isfinite(v) && v > 0 ? static_cast<float>(std::min(v, MaxChanceWeight)) : 0.0f;
    }
    return r;
}

nlohmann::json PromoRecord::toJson() const {
    return {{"m_Name", m_Name},
            {"m_Color", m_Color},
            {"m_Description", m_Description},
            {"m_AndroidUrl", m_AndroidUrl},
            {"m_PackageID", m_PackageID},
            {"m_ImageUrls", m_ImageUrls},
            {"m_ChanceWeight", m_ChanceWeight}};
}

std::vector<std::string> PromoRecord::imageUrls() const {
    std::vector<std::string> out;
    std::string current;
    // The added comma flushes the last address. Separators in a row, as in "a, b", yield no empty
    // entries.
    for (char c : m_ImageUrls + ",") {
        if (c == ',' || c == ' ' || c == '\n' || c == '\t') {
            if (!current.empty()) out.push_back(std::move(current));
            current.clear();
        } else {
            current += c;
        }
    }
    return out;
}

std::string PromoRecord::imageUrl() const {
    const std::size_t start = m_ImageUrls.find_first_not_of(", \n\t");
    if (start == std::string::npos) return {};
    const std::size_t end = m_ImageUrls.find_first_of(", \n\t", start);
    // For " a.png,b" the start is 1 and the end 6, so 5 characters are taken. Without a later
    // separator the rest of the string is.
    return m_ImageUrls.substr(start, end == std::string::npos ? end : end - start);
}

bool PromoRecord::isOpenableAddress(const std::string& address) {
    if (address.find_first_of(" \t\r\n\"'`\\") != std::string::npos) return false;
    for (const char* scheme : {"https://", "http://", "market://", "itms-apps://"})
        if (startsWith(address, scheme) && address.size() > std::string(scheme).size()) return true;
    return false;
}
