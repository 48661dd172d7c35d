#pragma once
/// A one-time hint that Save objects (pink by default) must not be swallowed: shown when the first
/// level that holds a Save object starts, for a few seconds, then never again. The one-shot flag
/// `SeenKey` in the store remembers that it was shown. It takes its turn in the overlay queue:
/// while a card is up (a promotion, the review sheet, an advertisement) it waits, and nothing
/// that appears by itself covers it. Its swatch wears the Save objects' band when they do.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {
class CanvasGroup;
class Image;
}  // namespace engine
class Velmora_GameController;
class Velmora_Level;

class Velmora_SaveHint : public engine::Component {
public:
    static constexpr const char* SeenKey = "save_hint_seen";
    static constexpr float ShowTime = 3.5f;  ///< seconds fully shown, between short fades

    /// Set in the scene: the hint's panel, hidden until it is shown.
    engine::Ref<engine::CanvasGroup> hint;
    /// Optional: painted in the current colour of the objects to avoid, and its cross in a
    /// colour that reads on it.
    engine::Ref<engine::Image> swatch, cross;

    /// Whether the hint is on the screen now.
    bool showing() const { return _showing; }
    /// Paints the swatch from the live palette's Save material.
    void paintSwatch();

protected:
    void awake() override;
    void start() override;
    void onDestroy() override;

private:
    void handleLevel(Velmora_Level* level);
    void begin();
    engine::Routine show();
    engine::Ref<Velmora_GameController> _controller;
    engine::RoutineHandle _routine;
    bool _showing = false;
};
