#pragma once
/// Multicast delegate. Handlers run in subscription order on a snapshot taken when the event is
/// invoked, so a handler may add or remove handlers (the change applies to the next invocation).
/// A member-function handler is identified by (object, method) so it can be removed again.
#include <array>
#include <cstring>
#include <functional>
#include <vector>

namespace engine {

template <typename... Args>
class Event {
public:
    using Function = std::function<void(Args...)>;

    Event() = default;
    /// Assigning a single function replaces every handler, as set() does.
    Event& operator=(Function f) {
        set(std::move(f));
        return *this;
    }

    /// Adds a free handler (a lambda or function). It can only be removed by clear or set.
    void add(Function f) { _handlers.push_back({nullptr, MethodKey{}, std::move(f)}); }

    /// Adds obj->method as a handler, removable by remove(obj, method).
    template <typename T, typename M>
    void add(T* obj, M method) {
        _handlers.push_back(
            {obj, methodKey(method), [obj, method](Args... a) { (obj->*method)(a...); }});
    }

    /// Removes the last-added handler equal to obj->method; no effect when absent.
    template <typename T, typename M>
    void remove(T* obj, M method) {
        const auto key = methodKey(method);
        for (auto it = _handlers.rbegin(); it != _handlers.rend(); ++it) {
            if (it->object == obj && it->method == key) {
                _handlers.erase(std::next(it).base());
                return;
            }
        }
    }

    /// Replaces every handler with f.
    void set(Function f) {
        _handlers.clear();
        if (f) add(std::move(f));
    }
    template <typename T, typename M>
    void set(T* obj, M method) {
        _handlers.clear();
        add(obj, method);
    }

    void clear() { _handlers.clear(); }
    bool empty() const { return _handlers.empty(); }
    explicit operator bool() const { return !empty(); }
    std::size_t size() const { return _handlers.size(); }

    void invoke(Args... args) const {
        if (_handlers.empty()) return;
        const auto snapshot = _handlers;
        for (const auto& h : snapshot) h.fn(args...);
    }
    void operator()(Args... args) const { invoke(args...); }

private:
    // A member-function pointer's bytes identify the method (two words at most on the ABIs we use).
    using MethodKey = std::array<unsigned char, 2 * sizeof(void*)>;
    template <typename M>
    static MethodKey methodKey(M method) {
        static_assert(sizeof(M) <= sizeof(MethodKey));
        MethodKey k{};
        std::memcpy(k.data(), &method, sizeof(M));
        return k;
    }
    struct Handler {
        const void* object;
        MethodKey method;
        Function fn;
    };
    std::vector<Handler> _handlers;
};

}  // namespace engine
