#pragma once
/// The bar at the top of the screen: one segment per platform of the chain, laid out between
/// the fractions `left` and `right` of the bar's width with a `gap` between neighbours (a chain
/// longer than MaxSegments shows its stretch of MaxSegments levels that holds the level in play).
/// Earlier segments show full, the current one fills as its level's kill objects fall, and the
/// labels at the ends show the current and the next play-through. Hidden in bonus mode.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/single.h"
#include "engine/core/template.h"

namespace engine {
class GameObject;
class Image;
class Label;
}  // namespace engine
class Velmora_Level;

class Velmora_ProgressBar : public engine::Component {
public:
    static inline engine::Single<Velmora_ProgressBar> Instance;
    /// The share of a badge's width a level number may fill.
    static constexpr float BadgeRoom = 0.8f;
    static constexpr float left = 0.1306515f;
    static constexpr float right = 0.8693485f;
    static constexpr float gap = 0.015f;
    /// Segments shown at most; past about 20 they would be no wider than the gaps.
    static constexpr int MaxSegments = 10;

    std::vector<engine::Ref<engine::Image>> fills;
    /// One segment; its first child carries the segment's fill image.
    engine::Template fillTemplate;
    engine::Ref<engine::Label> currentLevel, nextLevel;
    Velmora_Level* velmoraLevel = nullptr;

    /// Fraction of the current level's kill objects swallowed; 1 for a level without any.
    float calculateFill() const;
    int currentIndex() const { return _index; }

protected:
    void awake() override;
    void start() override;
    void onDestroy() override;

private:
    void handleNewGame(Velmora_Level* level);
    void handleObjectFallen(engine::GameObject* obj);
    void handleNextLevel(Velmora_Level* level);
    void build();
    void clear();
    /// `number` in `label`, in the scene's font size or smaller so that it fits its badge.
    static void showNumber(engine::Label* label, long long number, float& sceneFont);
    /// The segment at `index`, clamped into the chain with a log line when outside it.
    engine::Image* segment(int index);

    engine::Ref<engine::Image> _fill;
    int _index = 0;
    int _chain = 0;  // levels in the chain
    int _first = 0;  // chain position of the first segment shown
    float _currentFont = 0, _nextFont = 0;
    bool _subscribed = false;
    std::vector<engine::Ref<engine::GameObject>> _segments;
};
