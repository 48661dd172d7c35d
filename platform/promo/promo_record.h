#pragma once
/// One promoted game as the cloud database stores it (the JSON keys are the field names). A
/// record comes from outside, so its size is bounded: the node's JSON by MaxJsonBytes, and each
/// field when it is taken. Over-long text (name, description) is cut at a character boundary; an
/// over-long address, package or colour is dropped, since a cut one would name something else.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

struct PromoRecord {
    static constexpr std::size_t MaxJsonBytes = 16 * 1024;
    static constexpr std::size_t MaxNameBytes = 80;
    static constexpr std::size_t MaxDescriptionBytes = 400;
    static constexpr std::size_t MaxColorBytes = 16;
    static constexpr std::size_t MaxAddressBytes = 1024;
    static constexpr std::size_t MaxImageUrlsBytes = 2048;
    /// A larger weight is taken as this one (beyond it a float is no longer finite).
    static constexpr double MaxChanceWeight = 1e6;

    std::string m_Name;
    std::string m_Color;
    std::string m_Description;
    std::string m_AndroidUrl;
    std::string m_PackageID;
    std::string m_ImageUrls;  ///< image addresses, separated by commas or blanks
    float m_ChanceWeight = 1;

    /// Fills a record from a JSON object by field name; a field of the wrong type keeps its
    /// default. Nullopt for anything that is not an object with a non-empty "m_Name": an empty
    /// or missing node never becomes a record.
    static std::optional<PromoRecord> fromJson(const nlohmann::json& json);
    nlohmann::json toJson() const;
    std::vector<std::string> imageUrls() const;
    /// The one image the card shows and the package fetches: the first address, or empty.
    std::string imageUrl() const;
    /// True for an address the package may open: http(s) or a store's own scheme.
    static bool isOpenableAddress(const std::string& address);
};
