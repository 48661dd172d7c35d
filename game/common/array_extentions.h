#pragma once
/// List helpers over any container with size() and at() (std::vector, std::array, std::deque).
/// Reading outside the list throws the container's std::out_of_range.
#include <cstddef>
#include <string>
#include <typeinfo>

#include "engine/core/object.h"

class Velmora_ArrayExtentions {
public:
    template <typename List>
    static void Fresh(List& list) {
        list.clear();
    }
    /// A missing list stays missing: there is nothing to empty and nothing worth reporting.
    template <typename List>
    static void Fresh(List* list) {
        if (list) list->clear();
    }

    template <typename List>
    static decltype(auto) GetLast(List& list) {
        return list.at(list.size() - 1);
    }

    template <typename List>
    static decltype(auto) GetRandom(List& list) {
        return list.at(static_cast<std::size_t>(randomIndex(list.size())));
    }

    /// The element at GetRandom(0, count, exclude): never index `exclude` when count >= 2.
    template <typename List>
    static decltype(auto) GetRandom(List& list, int exclude) {
        return list.at(
            static_cast<std::size_t>(GetRandom(0, static_cast<int>(list.size()), exclude)));
    }

    /// 0 (not min) when max - min < 2; otherwise a uniform draw from [min, max) other than exclude.
    static int GetRandom(int min, int max, int exclude);

    /// The element at count - 1 - index.
    template <typename List>
    static decltype(auto) GetReverse(List& list, int index) {
        const long long i = static_cast<long long>(list.size()) - 1 - index;
        return list.at(i < 0 ? list.size() : static_cast<std::size_t>(i));
    }

    /// Logs "<type> - True" when the object is missing, "<type> - False" when it is present; the
    /// type is the object's own when present, the declared one when missing.
    template <typename T>
    static void LogNull(const T* object) {
        logNullLine(object ? TypeName(typeid(*object)) : TypeName(typeid(T)), object == nullptr);
    }
    template <typename T>
    static void LogNull(const engine::Ref<T>& object) {
        LogNull<T>(object.get());
    }

    /// Unqualified, readable name of a type ("GameObject" for engine::GameObject).
    static std::string TypeName(const std::type_info& type);

private:
    static int randomIndex(std::size_t count);
    static void logNullLine(const std::string& typeName, bool missing);
};
