#pragma once
/// One card at a time: the screens that appear by themselves (a hint, an interstitial, the
/// store's review sheet, the promotion card) take turns. Each asks when it is due by its own
/// rule; one shows at once when nothing is on screen, else it waits, and the next waiting one
/// shows as soon as the one on screen has gone. Hints go first (they speak of the level being
/// played), then the others in the order they asked. A screen the player opened (a rewarded
/// video) is put up at once but holds the queue while it is up. Whether a screen is still up is
/// asked of the screen itself every frame, so one that vanishes without a word (its scene
/// unloaded) never blocks the others. Lives on an object that survives scene loads, made on
/// first use. Main thread only.
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/component.h"

class OverlayQueue : public engine::Component {
public:
    enum class Kind { Hint, Interstitial, Review, Promotion, Video };
    /// Puts its screen up; false when, after all, it could not (it then holds nothing).
    using Show = std::function<bool()>;
    /// Whether its screen is still up.
    using Showing = std::function<bool()>;

    /// The queue of the current engine's scene, made on first use.
    static OverlayQueue& current();
    /// The live queue, or null when none was made (nothing to cancel then).
    static OverlayQueue* existing();

    /// Shows now when the screen is free, else waits its turn; a kind waits once (a second
    /// request replaces the first). True when it was shown at once.
    bool request(Kind kind, Show show, Showing showing);
    /// A screen the player asked for is up now, outside the turns.
    void opened(Kind kind, Showing showing);
    /// Drops the waiting request of a kind (its reason is gone).
    void cancel(Kind kind);
    bool waiting(Kind kind) const;
    /// The screen of this kind is up.
    bool up(Kind kind) const;
    /// Nothing of the queue's is up.
    bool free() const;
    /// Hands the screen on when what was up has gone: called every frame and when a screen
    /// closes, so the next one shows in the same frame.
    void pump();

protected:
    void awake() override;
    void update() override { pump(); }

private:
    struct Entry {
        Kind kind;
        Show show;
        Showing showing;
    };
    void forgetClosed();
    std::vector<Entry> _up, _waiting;
    bool _pumping = false;
};
