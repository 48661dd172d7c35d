// Any bytes as a cloud read's reply (parsed with the nesting bound, read as a whole number) and,
// when they hold an object, as a promoted game's record: its fields bounded, its image addresses
// resolved against a remote and a local base, its colour parsed, and written back and read again
// unchanged. Seeded with the shipped tree (assets/cloud).
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/game_object.h"  // the card's header holds a reference to one
#include "platform/bounded_json.h"
#include "platform/cloud/cloud_database.h"
#include "platform/cloud/cloud_settings.h"
#include "platform/promo/promo_card.h"
#include "platform/promo/promo_record.h"

namespace {

void require(bool holds) {
    if (!holds) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    HttpResult http;
    http.outcome = HttpResult::Outcome::Ok;
    http.body.assign(reinterpret_cast<const char*>(data), size);
    const CloudRead read = CloudDatabase::interpret("native1", std::move(http));
    if (!read.ok()) return 0;
    (void)CloudDatabase::wholeNumber(read.value);
    require(BoundedJson::parse(read.text) == read.value);

    const auto record = PromoRecord::fromJson(read.value);
    if (!record) return 0;
    require(record->m_Name.size() <= PromoRecord::MaxNameBytes);
    require(record->m_Description.size() <= PromoRecord::MaxDescriptionBytes);
    require(record->m_ImageUrls.size() <= PromoRecord::MaxImageUrlsBytes);
    const std::string json = record->toJson().dump();
    require(json.size() <= PromoRecord::MaxJsonBytes);
    const auto again = PromoRecord::fromJson(BoundedJson::parse(json));
    require(again && again->toJson() == record->toJson());

    for (const std::string& url : record->imageUrls()) {
        const std::string remote = CloudSettings::resolve("https://db.example.org/db", url);
        require(remote.rfind("file:", 0) != 0);  // a remote record never names a local file
        (void)CloudSettings::resolve("file:///srv/cloud", url);
    }
    (void)record->imageUrl();
    (void)PromoRecord::isOpenableAddress(record->m_AndroidUrl);
    float rgba[4];
    (void)PromoCard::parseColor(record->m_Color, rgba);
    return 0;
}
