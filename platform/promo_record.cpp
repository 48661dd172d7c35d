/*
 * Converts promotions between JSON and PromoRecord, splits their image list and checks addresses
 * by scheme. Reading is lenient: a missing or wrongly typed field keeps the record's default, and
 * only an input that is no object or has no name is refused. toJson() writes the keys fromJson()
 * looks up, so the two must change together.
 */
#include "platform/promo_record.h"

#include <cmath>

namespace {
void take(const nlohmann::json& j, const char* key, std::string& out) {
    auto it = j.find(key);
    if (it != j.end() && it->is_string()) out = it->get<std::string>();
}

bool startsWith(const std::string& s, const char* prefix) {
    // A search from position 0 can match only at the start, so the rest of the string is not
    // scanned.
    return s.rfind(prefix, 0) == 0;
}
}  // namespace

std::optional<PromoRecord> PromoRecord::fromJson(const nlohmann::json& json) {
    if (!json.is_object()) return std::nullopt;
    PromoRecord r;
    take(json, "m_Name", r.m_Name);
    if (r.m_Name.empty()) return std::nullopt;
    take(json, "m_Color", r.m_Color);
    take(json, "m_Description", r.m_Description);
    take(json, "m_AndroidUrl", r.m_AndroidUrl);
    take(json, "m_PackageID", r.m_PackageID);
    take(json, "m_ImageUrls", r.m_ImageUrls);
    auto w = json.find("m_ChanceWeight");
    if (w != json.end() && w->is_number()) {
        const double v = w->get<double>();
        // Zero, negative and non-finite weights all become 0: -3 gives 0, 2.5 stays 2.5.
        r.m_ChanceWeight = std::isfinite(v) && v > 0 ? static_cast<float>(v) : 0.0f;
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
    // The added comma flushes the last entry. "a, b" gives "a" and "b"; the empty run between
    // comma and space is skipped.
    for (char c : m_ImageUrls + ",") {
        if (c == ',' || c == ' ' || c == '\n' || c == '\t') {
            if (!current.empty()) out.push_back(std::move(current));
            // A moved-from string has an unspecified value, so it is cleared before reuse.
            current.clear();
        } else {
            current += c;
        }
    }
    return out;
}

bool PromoRecord::isOpenableAddress(const std::string& address) {
    if (address.find_first_of(" \t\r\n\"'`\\") != std::string::npos) return false;
    for (const char* scheme : {"https://", "http://", "market://", "itms-apps://"})
        if (startsWith(address, scheme) && address.size() > std::string(scheme).size()) return true;
    return false;
}
