#pragma once
/// A list of the enabled components of one type, kept by the components themselves (added in
/// onEnable, removed in onDisable and in the destructor), so that the renderer and the
/// interface never search the scene. Order is the order of enabling. Main thread only.
#include <algorithm>
#include <vector>

namespace engine {

template <typename T>
class ComponentRegistry {
public:
    static std::vector<T*>& all() {
        static std::vector<T*> list;
        return list;
    }
    static void add(T* c) {
        auto& l = all();
        if (std::find(l.begin(), l.end(), c) == l.end()) l.push_back(c);
    }
    static void remove(T* c) { std::erase(all(), c); }
};

/// Unordered variant for many components (mesh renderers): O(1) add and remove.
template <typename T>
class FastRegistry {
public:
    static std::vector<T*>& all() {
        static std::vector<T*> list;
        return list;
    }
    static void add(T* c, int& index) {
        if (index >= 0) return;
        index = static_cast<int>(all().size());
        all().push_back(c);
    }
    static void remove(int& index) {
        if (index < 0) return;
        auto& l = all();
        T* moved = l.back();
        l[static_cast<std::size_t>(index)] = moved;
        moved->registryIndex() = index;
        l.pop_back();
        index = -1;
    }
};

}  // namespace engine
