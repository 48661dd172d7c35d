#include "app/prefs_command.h"

#include <charconv>
#include <ostream>

#include "engine/prefs/preferences.h"

namespace app {
namespace {

bool wholeNumber(const std::string& s, int& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && ec == std::errc() && p == s.data() + s.size();
}

void print(std::ostream& out, const engine::PreferenceStore::Value& v) {
    if (const int* i = std::get_if<int>(&v))
        out << *i;
    else
        out << std::get<std::string>(v);
}

}  // namespace

int runPrefsCommand(const std::string& path, const std::vector<std::string>& args, std::ostream& out,
                    std::ostream& err) {
    engine::PreferenceStore store(path);
    const std::string& verb = args.at(0);
    if (verb == "list" && args.size() == 1) {
        for (const auto& e : store.entries()) {
            out << e.key << (std::holds_alternative<int>(e.value) ? " (int) = " : " (string) = ");
            print(out, e.value);
            out << '\n';
        }
        return 0;
    }
    if (verb == "get" && args.size() == 2) {
        const auto v = store.get(args[1]);
        if (!v) {
            err << "no key '" << args[1] << "'\n";
            return 1;
        }
        print(out, *v);
        out << '\n';
        return 0;
    }
    if (verb == "set" && (args.size() == 3 || (args.size() == 4 && args[3] == "--string"))) {
        int n = 0;
        if (args.size() == 3 && wholeNumber(args[2], n))
            store.setInt(args[1], n);
        else
            store.setString(args[1], args[2]);
        return 0;
    }
    if (verb == "delete" && args.size() == 2) {
        store.deleteKey(args[1]);
        return 0;
    }
    if (verb == "reset" && args.size() == 1) {
        store.deleteAll();
        out << "preference store reset: " << store.path() << '\n';
        return 0;
    }
    err << "usage: velmora prefs list | get KEY | set KEY VALUE [--string] | delete KEY | reset [--prefs PATH]\n";
    return 2;
}

}  // namespace app
