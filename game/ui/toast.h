#pragma once
/// A short message in a dark pill near the bottom of the screen, above the banner and inside the
/// safe area: it fades in, stays `HoldSeconds` and fades out, and never takes a press. It counts
/// real time, so it also plays while the game is paused. A new message replaces the one shown.
/// Every message is logged and traced ("ui" / "toast"), also when no toast is in the scene.
/// It tells the player when a rewarded video was asked for with none available (fill,
/// connection or a load still on its way), so that they learn why nothing happens.
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/single.h"

namespace engine {
class CanvasGroup;
class Label;
class RectTransform;
}  // namespace engine
class AdManager;

class Velmora_Toast : public engine::Component {
public:
    static inline engine::Single<Velmora_Toast> Instance;
    static constexpr float FadeSeconds = 0.25f;
    static constexpr float HoldSeconds = 1.5f;
    /// Canvas units kept free under the toast above the safe area's bottom (the banner and a gap).
    static constexpr float BottomClearance = 150 + 70;

    /// Set in the scene: the pill (its group fades, its width follows the text) and its text.
    engine::Ref<engine::CanvasGroup> pill;
    engine::Ref<engine::Label> label;
    float padding = 64;
    float maxWidth = 960;

    static void show(const std::string& text);
    bool showing() const { return _age >= 0; }
    const std::string& text() const;

protected:
    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

private:
    void present(const std::string& text);
    void videoUnavailable(const std::string& kind);
    engine::Ref<AdManager> _ads;  // the front whose unavailable videos this toast tells
    float _fontSize = 0;          // the scene's size of the text, before any message shrank it
    float _age = -1;              // seconds since the message came; negative when none is up
};
