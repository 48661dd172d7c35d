#include "app/prefs_command.h"

#include <fmt/format.h>

#include <charconv>
#include <optional>
#include <ostream>
#include <regex>

#include "app/command_line.h"
#include "engine/core/log.h"
#include "engine/prefs/preferences.h"
#include "engine/prefs/store_lock.h"
#include "game/core/pref_keys.h"

namespace app {
namespace {

using engine::PreferenceStore;

bool wholeNumber(const std::string& s, int& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && ec == std::errc() && p == s.data() + s.size();
}

// "+5", "1e3", "3000000000", "2.5": meant as a number, yet not an int the store can hold.
bool looksNumeric(const std::string& s) {
    static const std::regex number(R"([+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?)");
    return std::regex_match(s, number);
}

void print(std::ostream& out, const PreferenceStore::Value& v) {
    if (const int* i = std::get_if<int>(&v))
        out << *i;
    else
        out << std::get<std::string>(v);
}

// The value to store for `set`, or an explanation of why it does not fit the key.
std::optional<PreferenceStore::Value> parseValue(const std::string& key, const std::string& text,
                                                 bool asString, std::string& why) {
    const auto type = Velmora_PrefKeys::typeOf(key);
    int n = 0;
    if (type == Velmora_PrefKeys::Type::String || (!type && asString)) return text;
    if (type == Velmora_PrefKeys::Type::Int) {
        if (asString) {
            why = "'" + key + "' holds an integer, not a string";
        } else if (wholeNumber(text, n)) {
            return n;
        } else {
            why = "'" + key + "' holds an integer from -2147483648 to 2147483647; '" + text +
                  "' is not one";
        }
        return std::nullopt;
    }
    if (wholeNumber(text, n)) return n;
    if (!looksNumeric(text)) return text;
    why = "'" + text +
          "' is not an integer from -2147483648 to 2147483647; add --string to store it as text";
    return std::nullopt;
}

int written(PreferenceStore& store, int waitMs, std::ostream& err) {
    if (store.flush(waitMs)) return 0;
    err << "velmora prefs: nothing was written to '" << store.path() << "': " << store.writeError()
        << '\n';
    return 1;
}

}  // namespace

int runPrefsCommand(const std::string& path, const std::vector<std::string>& args, int waitMs,
                    std::ostream& out, std::ostream& err) {
    const std::string& verb = args.at(0);
    if (verb == "keys" && args.size() == 1) {
        for (const auto& k : Velmora_PrefKeys::all())
            out << fmt::format("{:<18} {:<6} {}\n", k.name,
                               k.type == Velmora_PrefKeys::Type::Int ? "int" : "string", k.meaning);
        return 0;
    }
    const bool reads = (verb == "list" && args.size() == 1) || (verb == "get" && args.size() == 2);
    const bool writes =
        (verb == "set" && (args.size() == 3 || (args.size() == 4 && args[3] == "--string"))) ||
        (verb == "delete" && args.size() == 2) || (verb == "reset" && args.size() == 1);
    if (!reads && !writes) {
        err << "usage: " << prefsSynopsis() << '\n';
        return 2;
    }
    // The store's own lines speak of the game ("progress will not be saved"): this command says
    // what it did itself.
    engine::Log::setEchoToStderr(false);
    // A running game keeps its own view of the store and writes it: a change made beside it
    // would be overwritten or would overwrite its progress. Held until the command ends, so that
    // no game starts in the middle of it.
    std::optional<engine::StoreLock> lock;
    if (writes && path != ":memory:") {
        lock.emplace(path);
        if (lock->state() == engine::StoreLock::State::Taken) {
            err << "velmora prefs: a game is running with the store '" << path
                << "'; close it before changing the store (get and list work while it runs); "
                   "nothing was written\n";
            return 1;
        }
        if (lock->state() == engine::StoreLock::State::Refused) {
            err << "velmora prefs: cannot lock the store '" << path << "': " << lock->why()
                << "; remove it first; nothing was written\n";
            return 1;
        }
    }
    PreferenceStore::Options options;
    options.access =
        writes ? PreferenceStore::Access::ReadWrite : PreferenceStore::Access::ReadOnly;
    // How long it waits for a store that the running game (or anyone) is writing: opening,
    // writing, and the store's last try before it closes.
    options.openWaitMs = options.closeWaitMs = waitMs;
    options.journal = false;  // a write that cannot be made is reported, not kept for later
    PreferenceStore store(path, options);
    const bool unusable =
        writes ? store.status() != PreferenceStore::Status::Writable
               : store.status() == PreferenceStore::Status::Memory && !store.problem().empty();
    if (unusable) {
        err << "velmora prefs: the preference store '" << path << "' " << store.problem()
            << "; nothing was " << (writes ? "written" : "read") << '\n';
        return 1;
    }

    if (verb == "list") {
        for (const auto& e : store.entries()) {
            out << e.key << (std::holds_alternative<int>(e.value) ? " (int) = " : " (string) = ");
            print(out, e.value);
            out << '\n';
        }
        return 0;
    }
    if (verb == "get" || verb == "delete") {
        const auto v = store.get(args[1]);
        if (!v) {
            err << "no key '" << args[1] << "'\n";
            return 1;
        }
        if (verb == "delete") {
            store.deleteKey(args[1]);
            return written(store, waitMs, err);
        }
        print(out, *v);
        out << '\n';
        return 0;
    }
    if (verb == "set") {
        std::string why;
        const auto value = parseValue(args[1], args[2], args.size() == 4, why);
        if (!value) {
            err << "velmora prefs: " << why << "; nothing was written\n";
            return 1;
        }
        if (!Velmora_PrefKeys::typeOf(args[1]))
            err << "velmora prefs: warning: the game does not read '" << args[1]
                << "' (velmora prefs keys lists the keys it reads)\n";
        if (const int* i = std::get_if<int>(&*value))
            store.setInt(args[1], *i);
        else
            store.setString(args[1], std::get<std::string>(*value));
        return written(store, waitMs, err);
    }
    store.deleteAll();
    if (const int rc = written(store, waitMs, err); rc != 0) return rc;
    out << "preference store reset: " << store.path() << '\n';
    return 0;
}

}  // namespace app
