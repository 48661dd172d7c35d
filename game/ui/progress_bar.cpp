/*
 * Builds the row of level segments and keeps it in step with the game controller's events. A new
 * game rebuilds the row, fills the segments of earlier levels and picks the current one as _fill;
 * each fallen object then refreshes _fill from the level's remaining kill objects. The next level
 * moves _index on and rebuilds when it leaves the stretch on show. _index and _first are positions
 * in the chain, while `fills` is indexed from _first.
 */
#include "game/ui/progress_bar.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "game/common/transform_extentions.h"
#include "game/core/game_config.h"
#include "game/core/game_controller.h"
#include "game/core/level.h"
#include "game/core/prefs_manager.h"

void Velmora_ProgressBar::awake() {
    Instance = this;
}

void Velmora_ProgressBar::start() {
    if (Velmora_GameConfig::Mode == Velmora_GameMode::Bonus) {
        gameObject().setActive(false);
        // Leaves before subscribing, so a hidden bar builds no segments and onDestroy() has no
        // handlers to remove.
        return;
    }
    auto* g = Velmora_GameController::instance.get();
    if (!g) {
        engine::Log::warning("progress bar: no game controller to listen to");
        return;
    }
    g->onNewGame.add(this, &Velmora_ProgressBar::handleNewGame);
    g->onObjectFallen.add(this, &Velmora_ProgressBar::handleObjectFallen);
    g->onNextLevel.add(this, &Velmora_ProgressBar::handleNextLevel);
    _subscribed = true;
}

void Velmora_ProgressBar::onDestroy() {
    if (auto* g = Velmora_GameController::instance.get(); g && _subscribed) {
        g->onNewGame.remove(this, &Velmora_ProgressBar::handleNewGame);
        g->onObjectFallen.remove(this, &Velmora_ProgressBar::handleObjectFallen);
        g->onNextLevel.remove(this, &Velmora_ProgressBar::handleNextLevel);
    }
    if (Instance == this) Instance = nullptr;
}

void Velmora_ProgressBar::build() {
    for (auto& old : _segments)
        if (old) scene().destroy(old.get());
    _segments.clear();
    _chain = std::max(Velmora_GameController::count, 0);
    // A long chain shows the stretch of MaxSegments levels that holds the level in play: its
    // segments keep a width that reads as a bar, and the interface costs the same whatever the
    // chain's length.
    _first =
        _chain <= MaxSegments ? 0 : std::clamp(_index, 0, _chain - 1) / MaxSegments * MaxSegments;
    // For a chain of 23 at index 12, _first is 12 / 10 * 10 = 10 and ten segments are built; at
    // index 20, _first is 20 and only the remaining three are.
    const int n = std::min(_chain - _first, MaxSegments);
    // Starts with empty references, so a segment without a fill image leaves an empty entry that
    // the other methods test for.
    fills.assign(static_cast<std::size_t>(std::max(n, 0)), {});
    if (n <= 0) return;
    // Each segment gives up one gap of width: with n = 10 that is (0.738697 - 0.15) / 10, about
    // 0.0589 of the bar.
    const float w = ((right - left) - static_cast<float>(n) * gap) / static_cast<float>(n);
    for (int i = 0; i < n; ++i) {
        engine::GameObject* clone = scene().instantiate(fillTemplate, &transform());
        _segments.push_back(clone);
        Velmora_TransformExtentions::ResetTransform(clone);
        if (clone->transform().childCount() > 0)
            fills[i] = clone->transform().child(0)->gameObject().getComponent<engine::Image>();
        if (!fills[i])
            engine::Log::warning("progress bar: the segment template has no fill image");
        else
            fills[i]->fillAmount = 0;
        if (auto* rect = clone->getComponent<engine::RectTransform>()) {
            // Half a gap goes before the first segment, which leaves the other half after the last
            // one and centres the row between `left` and `right`.
            const float minX = left + gap / 2 + static_cast<float>(i) * (w + gap);
            rect->anchorMin.x = minX;
            rect->anchorMax.x = minX + w;
            // Zero offsets make the edges coincide with the anchors, so the segment scales with
            // the bar.
            rect->setOffsetMin({0, 0});
            rect->setOffsetMax({0, 0});
        }
    }
}

void Velmora_ProgressBar::clear() {
    for (auto& f : fills)
        if (f) f->fillAmount = 0;
}

// Returns null when the bar has no segments or the chosen one lacks a fill image, so callers must
// check.
engine::Image* Velmora_ProgressBar::segment(int index) {
    if (fills.empty()) return nullptr;
    const int last = _chain - 1;
    if (index < 0 || index > last) {
        engine::Log::warning(
            fmt::format("progress bar: level {} is outside a chain of {}", index, last + 1));
        index = std::clamp(index, 0, last);
    }
    // Turns the chain position into a place in the stretch on show: index 12 with _first 10 gives
    // entry 2.
    const int at = std::clamp(index - _first, 0, static_cast<int>(fills.size()) - 1);
    return fills[static_cast<std::size_t>(at)].get();
}

float Velmora_ProgressBar::calculateFill() const {
    if (!velmoraLevel || velmoraLevel->totalKills() <= 0) return 1;
    // With 10 kill objects in total and 4 still left, this gives 1 - 4/10 = 0.6.
    return 1.0f - static_cast<float>(velmoraLevel->killBricks().size()) /
                      static_cast<float>(velmoraLevel->totalKills());
}

void Velmora_ProgressBar::handleNewGame(Velmora_Level* level) {
    velmoraLevel = level;
    // Must be set before build(), which chooses the stretch from it.
    _index = Velmora_GameConfig::LevelIndex;
    build();
    clear();
    _fill = segment(_index);
    // At index 12 with _first 10, entries 0 and 1 are filled; levels before the stretch have no
    // segment.
    for (int i = 0; i < _index - _first && i < static_cast<int>(fills.size()); ++i)
        if (fills[i]) fills[i]->fillAmount = 1;
    // Wide enough for any stored progress, the top of the int range included.
    const long long progress = Velmora_PrefsManager::GetLevel();
    // A stored progress of 4 shows 5 and 6.
    showNumber(currentLevel.get(), progress + 1, _currentFont);
    showNumber(nextLevel.get(), progress + 2, _nextFont);
}

void Velmora_ProgressBar::showNumber(engine::Label* label, long long number, float& sceneFont) {
    if (!label) return;
    // Remembers the scene's size on the first call, so later calls start from it and not from a
    // size already shrunk.
    if (sceneFont <= 0) sceneFont = label->fontSize;
    label->text = std::to_string(number);
    label->fontSize = sceneFont;
    // Long numbers shrink to stay inside the round badge (about 80% of its width is clear).
    auto* rect = label->getComponent<engine::RectTransform>();
    const float room = rect ? rect->canvasBox().size().x * BadgeRoom : 0;
    const float width = label->preferredWidth();
    // The width was measured at sceneFont, so scaling by room / width fits it: 50 with room 80 and
    // width 100 becomes 40.
    if (room > 0 && width > room) label->fontSize = sceneFont * room / width;
}

void Velmora_ProgressBar::handleObjectFallen(engine::GameObject*) {
    if (_fill) _fill->fillAmount = calculateFill();
}

void Velmora_ProgressBar::handleNextLevel(Velmora_Level* level) {
    velmoraLevel = level;
    _index += 1;
    // In a long chain, index 10 leaves the stretch 0 to 9 and triggers the rebuild. Past the end
    // of the chain nothing is rebuilt, and segment() clamps to the last level.
    if (_index < _chain && _index >= _first + static_cast<int>(fills.size())) {
        build();  // on to the next stretch of a long chain
        clear();
    }
    _fill = segment(_index);
}
