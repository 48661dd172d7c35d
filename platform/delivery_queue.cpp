/*
 * Stamps each call with a due time and a serial number, and later runs the due ones by serial
 * number.
 */
#include "platform/delivery_queue.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/time.h"

namespace {
double now() {
    return engine::Engine::hasCurrent() ? engine::Time::unscaledTime() : 0.0;
}
}  // namespace

void DeliveryQueue::after(float seconds, std::function<void()> fn) {
    _due.push_back({now() + seconds, _order++, std::move(fn)});
}

void DeliveryQueue::pump() {
    const double t = now();
    // Due calls leave the queue before they run, since a call may use after() and so change _due
    // during the loop.
    std::vector<Delivery> ready;
    for (auto it = _due.begin(); it != _due.end();) {
        if (it->due <= t) {
            ready.push_back(std::move(*it));
            it = _due.erase(it);
        } else {
            ++it;
        }
    }
    std::sort(ready.begin(), ready.end(),
              [](const Delivery& a, const Delivery& b) { return a.order < b.order; });
    for (auto& d : ready) d.fn();
}
