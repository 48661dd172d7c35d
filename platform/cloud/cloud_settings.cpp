/*
 * Chooses where the cloud database is read from and turns references found in its records into
 * full addresses. The command line wins over the environment, which wins over the stored
 * preference; the tree shipped with the assets is the last resort.
 */
#include "platform/cloud/cloud_settings.h"

#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>

#include "engine/assets/assets.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/prefs/preferences.h"

namespace {
std::string& commandLineAddress() {
    static std::string address;
    return address;
}

bool startsWith(std::string_view s, std::string_view prefix) {
    // substr stops at the end of s, so a text shorter than the prefix just compares unequal.
    return s.substr(0, prefix.size()) == prefix;
}
}  // namespace

void CloudSettings::setCommandLineAddress(std::string address) {
    commandLineAddress() = std::move(address);
}

// Paths are appended to the address, so a '?' or '#' in it would swallow them. The schemes are
// matched in lower case only.
bool CloudSettings::isAcceptable(std::string_view address) {
    const bool scheme = startsWith(address, "https://") || startsWith(address, "http://") ||
                        startsWith(address, "file://");
    return scheme && address.find_first_of(" \t\r\n?#") == std::string_view::npos;
}

std::string CloudSettings::embeddedAddress() {
    const std::filesystem::path root = std::filesystem::absolute(engine::Assets::root());
    return "file://" + (root / "cloud").lexically_normal().string();
}

std::string CloudSettings::databaseAddress() {
    std::string env;
    // getenv returns null for an unset variable, from which a string must not be built.
    if (const char* e = std::getenv(EnvironmentVariable)) env = e;
    std::string pref;
    // Preferences are read only while an engine exists, so this can be called without one.
    if (engine::Engine::hasCurrent()) pref = engine::Prefs::getString(PreferenceKey);
    const std::pair<const char*, std::string> sources[] = {
        {"--cloud-url", commandLineAddress()}, {EnvironmentVariable, env}, {PreferenceKey, pref}};
    for (const auto& [name, address] : sources) {
        // An empty source counts as not given and is passed over silently; a refused one is logged
        // and the next is tried.
        if (address.empty()) continue;
        if (isAcceptable(address)) return address;
        engine::Log::warning(fmt::format(
            "cloud database address from {} refused: only http, https and file addresses", name));
    }
    return embeddedAddress();
}

// An empty result means the reference was refused.
std::string CloudSettings::resolve(const std::string& base, const std::string& reference) {
    // A local file is named only by a local tree: a remote record cannot make the game read
    // the device's own files.
    if (startsWith(reference, "file://") && !startsWith(base, "file://")) return {};
    if (isAcceptable(reference)) return reference;
    // Catches what isAcceptable turned down but still names a scheme, so it is not glued to the
    // base as a relative path.
    if (reference.empty() || reference.find("://") != std::string::npos) return {};
    std::string b = base;
    while (!b.empty() && b.back() == '/') b.pop_back();
    // Exactly one slash joins the parts: "base/" and "/img/a.png" give "base/img/a.png". The ".."
    // test looks at the whole text, so a name such as "a..b" is refused too.
    std::string r = reference;
    while (!r.empty() && r.front() == '/') r.erase(r.begin());
    // A relative reference stays inside the base: no climbing out of it.
    if (r.find("..") != std::string::npos) return {};
    return b + "/" + r;
}
