/*
 * Gives overlay screens their turns from two lists: requests that wait and screens believed to be
 * up. A request replaces the older one of its kind, joins the waiting list and runs pump(), which
 * drops closed screens and then tries waiting ones until one stays up. No screen reports that it
 * closed; its `showing` callback is asked each time, so that callback must stay callable for as
 * long as its entry is held.
 */
#include "platform/overlay_queue.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/core/trace.h"

namespace {

// Empty until current() sets it, so existing() can look without making a queue.
engine::Ref<OverlayQueue>& live() {
    static engine::Ref<OverlayQueue> queue;
    return queue;
}

const char* kindName(OverlayQueue::Kind k) {
    switch (k) {
        case OverlayQueue::Kind::Hint:
            return "hint";
        case OverlayQueue::Kind::Interstitial:
            return "interstitial";
        case OverlayQueue::Kind::Review:
            return "review";
        case OverlayQueue::Kind::Promotion:
            return "promotion";
        case OverlayQueue::Kind::Video:
            return "video";
    }
    return "?";
}

}  // namespace

OverlayQueue& OverlayQueue::current() {
    if (OverlayQueue* q = live().get()) return *q;
    engine::Scene& scene = engine::Engine::current().scene();
    engine::GameObject* host = scene.createObject("overlay queue");
    scene.dontDestroyOnLoad(host);
    auto* q = host->addComponent<OverlayQueue>();
    live() = q;
    return *q;
}

OverlayQueue* OverlayQueue::existing() {
    return live().get();
}

void OverlayQueue::awake() {
    scene().dontDestroyOnLoad(&gameObject());
}

// An entry without a `showing` callback counts as closed, so it cannot hold the queue.
void OverlayQueue::forgetClosed() {
    std::erase_if(_up, [](const Entry& e) { return !e.showing || !e.showing(); });
}

bool OverlayQueue::free() const {
    return std::none_of(_up.begin(), _up.end(),
                        [](const Entry& e) { return e.showing && e.showing(); });
}

bool OverlayQueue::up(Kind kind) const {
    return std::any_of(_up.begin(), _up.end(), [kind](const Entry& e) {
        return e.kind == kind && e.showing && e.showing();
    });
}

bool OverlayQueue::waiting(Kind kind) const {
    return std::any_of(_waiting.begin(), _waiting.end(),
                       [kind](const Entry& e) { return e.kind == kind; });
}

// The answer is read back from the lists, because pump() may show another request first, or do
// nothing when one is already running. A screen whose `show` failed is in neither list: the result
// is false and no wait is traced.
bool OverlayQueue::request(Kind kind, Show show, Showing showing) {
    cancel(kind);
    _waiting.push_back({kind, std::move(show), std::move(showing)});
    pump();
    const bool shown = up(kind) && !waiting(kind);
    if (!shown && waiting(kind))
        engine::Trace::emit("ui", "overlay.wait", {{"overlay", kindName(kind)}});
    return shown;
}

void OverlayQueue::opened(Kind kind, Showing showing) {
    if (up(kind)) return;
    _up.push_back({kind, nullptr, std::move(showing)});
}

void OverlayQueue::cancel(Kind kind) {
    std::erase_if(_waiting, [kind](const Entry& e) { return e.kind == kind; });
}

void OverlayQueue::pump() {
    if (_pumping) return;  // a screen shown from here asks again: one hand-over at a time
    _pumping = true;
    forgetClosed();
    while (_up.empty() && !_waiting.empty()) {
        // Hints first, then first come, first served.
        auto next = std::find_if(_waiting.begin(), _waiting.end(),
                                 [](const Entry& e) { return e.kind == Kind::Hint; });
        if (next == _waiting.end()) next = _waiting.begin();
        // Taken off the list before it is shown, since `show` may call request() or cancel() and
        // so change the vector under the iterator.
        Entry e = std::move(*next);
        _waiting.erase(next);
        if (e.show && e.show() && e.showing && e.showing()) {
            engine::Trace::emit("ui", "overlay.show", {{"overlay", kindName(e.kind)}});
            _up.push_back(std::move(e));
        }
    }
    _pumping = false;
}
