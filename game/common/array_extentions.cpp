/*
 * The parts of the list helpers that need no template: drawing indices from the engine's random
 * source, and turning a runtime type into the short name that the null log prints.
 */
#include "game/common/array_extentions.h"

#include <cxxabi.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "engine/core/log.h"
#include "engine/core/random.h"

int Velmora_ArrayExtentions::GetRandom(int min, int max, int exclude) {
    // The difference in 64 bits: min and max far apart must not overflow into "too small".
    if (static_cast<std::int64_t>(max) - min < 2) return 0;
    // The range holds at least two values here, so redrawing can always reach one other than
    // exclude.
    int drawn = engine::Random::range(min, max);
    while (drawn == exclude) drawn = engine::Random::range(min, max);
    return drawn;
}

int Velmora_ArrayExtentions::randomIndex(std::size_t count) {
    return engine::Random::range(0, static_cast<int>(count));
}

std::string Velmora_ArrayExtentions::TypeName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    // Drop namespaces, but only outside template arguments.
    int depth = 0;
    std::size_t start = 0;
    // Only a "::" at depth 0 moves the start: "std::vector<engine::Vec3>" becomes
    // "vector<engine::Vec3>", its argument left qualified.
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '<') ++depth;
        if (name[i] == '>') --depth;
        if (depth == 0 && name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':')
            start = i + 2;
    }
    return name.substr(start);
}

void Velmora_ArrayExtentions::logNullLine(const std::string& typeName, bool missing) {
    engine::Log::info(typeName + " - " + (missing ? "True" : "False"));
}
