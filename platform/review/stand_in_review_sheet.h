#pragma once
/// The stand-in store review: a sheet rising from the bottom of the safe area with the app's
/// name, five stars and "Not now" / "Submit", above a dim backdrop that takes every press. It
/// holds the game's input while it is up and survives scene loads. The rating stays with the
/// store: the game learns only that the flow ended. Main thread only.
#include <functional>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class GameObject;
class Image;
class Label;
}  // namespace engine

class StandInReviewSheet : public engine::Component {
public:
    void open(std::function<void()> onDone);
    bool showing() const;
    /// Stars chosen on the sheet, 0 to 5.
    int stars() const { return _stars; }
    /// Called each frame, before the sheet's own work.
    std::function<void()> onFrame;

protected:
    void awake() override;
    void update() override;
    void onDestroy() override;

private:
    void build();
    void layout();
    void choose(int stars);
    void close(bool submitted);

    engine::Ref<engine::GameObject> _canvas, _root, _sheet;
    engine::Ref<engine::Image> _starImages[5];
    engine::Ref<engine::Image> _submitFace;
    engine::Ref<engine::Label> _heading;
    int _stars = 0;
    std::function<void()> _done;
};
