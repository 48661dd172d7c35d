/*
 * Describes the preference keys in one constant table, each row giving the stored type and a short
 * meaning, and answers from it either with the whole list or with the type of a single key. The
 * lookup walks the same span that the listing returns, so the two cannot disagree. The table is
 * built at compile time and lives as long as the program, so the spans and string views handed out
 * stay valid and own nothing.
 */
#include "game/core/pref_keys.h"

#include <iterator>

namespace {

using Type = Velmora_PrefKeys::Type;
constexpr Type I = Type::Int, S = Type::String;

// Row order matters twice: all() hands the rows out as they stand, and typeOf() stops at the first
// match, so a '*' row placed above an exact key with the same prefix would hide that key. Names
// must keep the stored spelling, mixed case included, because the comparison is case-sensitive.
constexpr Velmora_PrefKeys::Key kKeys[] = {
    {"level", I, "chains won or skipped; the level shown is this + 1 (never lowered by play)"},
    {"bonus_level", I, "index of the next bonus chain"},
    {"level_order", S, "the level catalogue: '|'-separated chains of ','-separated level names"},
    {"bonus_level_order", S, "the bonus catalogue, same form (every piece is a chain)"},
    {"PlayedData", S, "the chains won, each after a '|', in the order won"},
    {"data-key", S, "a free string slot (no flow reads it)"},
    {"con_key", I, "the coin balance"},
    {"Reward", I, "retries used on the current level (1 after a retry, 0 on the next level)"},
    {"theme_key", I, "the chosen theme: 0 Default, 1 Space, 2 Candy, 3 Ancient, 4 City"},
    {"Defaultstatus", I, "1 when the Default theme is owned (always)"},
    {"Spacestatus", I, "1 when the Space theme is owned"},
    {"Candystatus", I, "1 when the Candy theme is owned"},
    {"Ancientstatus", I, "1 when the Ancient theme is owned"},
    {"Citystatus", I, "1 when the City theme is owned"},
    {"haptic", I, "1 haptics on, 0 off (default 1)"},
    {"sound", I, "1 sound effects on (default), 0 off"},
    {"music", I, "1 music on (default), 0 off"},
    {"shape_cue", I, "1 Save objects wear their stripes (default), 0 colour only"},
    {"reduce_motion", I,
     "1 shorter flights, no shakes or confetti, popups fade (absent: the device's wish)"},
    {"ads", I, "1 advertisements on (default); any other value turns them off"},
    {"GmNoAd", I, "501 switches every advertisement off"},
    {"dimoundcount", I, "extra coins paid by the ad front (+50 each; nothing else reads it)"},
    {"rate", I, "rate-us status, kept for the rate-us flow (default 1)"},
    {"lastRateLevel", I, "last rate level, kept for the rate-us flow"},
    {"rate_day", I, "day of the year (1 to 366) from which the rate-us flow may ask again"},
    {"version", S, "the app version last rated high"},
    {"render_scale", I, "3D resolution in percent, 50 to 100; 0 or absent is automatic"},
    {"ads_fill", I, "the test advertisements' fill rate in percent (default 100)"},
    {"ads_app_key", S, "the mediation service's application key"},
    {"cloud_url", S, "the cloud database's address (after --cloud-url and VELMORA_CLOUD_URL)"},
    {"cloud_natives", I, "last good game count from the cloud database"},
    {"cloud_numofads", I, "last good advertisement count from the cloud database"},
    {"cloud_glimvat", I, "last good advertisement interval (seconds) from the cloud database"},
    {"cloud_record_*", S, "last good promotion record of a cloud node (JSON)"},
    {"cloud_records_kept", S, "the cloud nodes whose last good records are kept (JSON list)"},
    {"crosspromo_names", S, "promotion names already shown (JSON list)"},
    {"one_shot*", I, "one-shot flags: 1 once done (one_shotsave_hint_seen: the first-Save hint)"},
    {"CustomColor", I, "admin menu: 1 uses the colours below instead of the palette's"},
    {"PlatformColor", S, "admin menu: platform colour, hex RRGGBB or RRGGBBAA"},
    {"PipeColor", S, "admin menu: pipe colour, hex"},
    {"EnemyColor", S, "admin menu: Save objects' colour (what to avoid), hex"},
    {"FriendColor", S, "admin menu: Kill objects' colour (what to swallow), hex"},
    {"CameraColor", S, "admin menu: background colour, hex"},
};

}  // namespace

std::span<const Velmora_PrefKeys::Key> Velmora_PrefKeys::all() {
    // The count comes from the array itself, so a new row is listed and found without any other
    // change.
    return {kKeys, std::size(kKeys)};
}

std::optional<Velmora_PrefKeys::Type> Velmora_PrefKeys::typeOf(std::string_view key) {
    for (const Key& k : all()) {
        // A name ending in '*' matches on the text before the star: "one_shotsave_hint_seen"
        // begins with "one_shot" and so is an Int. "cloud_records_kept" does not begin with
        // "cloud_record_", so it passes that row and reaches its own.
        if (k.name.ends_with('*') ? key.starts_with(k.name.substr(0, k.name.size() - 1))
                                  : key == k.name)
            return k.type;
    }
    // The empty key ends here too, since no row has an empty name or an empty prefix.
    return std::nullopt;
}
