#pragma once
/// What the stand-in advertising SDK puts on screen: a full-screen test interstitial with a
/// countdown before its close button, a full-screen test rewarded video that must run to its end
/// to earn the reward (closing it early, by its button or the back key, first asks "Close the
/// video? You won't get the reward." with Resume / Close, the video held meanwhile), and a banner
/// at the bottom of the safe area. It draws on a canvas of its own above the game's, holds the
/// game's input while a full-screen advertisement is up, and survives scene loads. Main thread
/// only. A full-screen advertisement pauses the game as it does on a phone (its activity is
/// covered): the engine's time scale is 0 while it is up and goes back to what it was when it
/// closes; the advertisement itself counts real time.
#include <functional>
#include <optional>

#include "engine/app/application.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Label;
class RectTransform;
}  // namespace engine

class StandInAdView : public engine::Component {
public:
    /// Seconds before an interstitial can be closed, and the length of a rewarded video.
    static constexpr float InterstitialSeconds = 5;
    static constexpr float RewardedSeconds = 10;
    /// Banner height in canvas units of the 1080-wide reference (about 50 dp on a phone).
    static constexpr float BannerHeight = 150;
    /// The banner's height in screen pixels on the current screen, shown or not (what other
    /// overlays keep free under them).
    static float bannerHeightPixels();

    struct FullScreen {
        bool rewarded = false;
        std::function<void()> onClicked;  // the creative's call to action
        std::function<void()> onEnded;    // rewarded: watched to the end
        std::function<void()> onClosed;
    };
    void showFullScreen(FullScreen ad);
    bool fullScreenShowing() const;
    void setBannerVisible(bool visible, std::function<void()> onClicked = nullptr);
    bool bannerVisible() const;
    /// The close button of the full-screen advertisement (hidden during an interstitial's
    /// countdown).
    engine::GameObject* closeButton() const { return _close.get(); }
    /// Whether the early-close question of a rewarded video is up, and its two answers.
    bool confirmingClose() const;
    engine::GameObject* resumeButton() const { return _resume.get(); }
    engine::GameObject* confirmCloseButton() const { return _confirmClose.get(); }
    /// The banner's rectangle in screen pixels (origin bottom-left); empty when hidden.
    engine::Rect bannerPixels() const;

    /// Hides everything and drops every callback (its service is going).
    void reset();

    /// Called each frame, before the view's own work.
    std::function<void()> onFrame;

protected:
    void awake() override;
    void update() override;
    void onDestroy() override;

private:
    void build();
    void layout();
    void buildConfirm(engine::Transform* full);
    void closeFullScreen();
    void press(bool closeButton);
    /// A close asked for: a rewarded video not yet watched asks first.
    void askToClose();
    void answerConfirm(bool close);
    void pauseGame();
    void resumeGame();

    engine::Ref<engine::GameObject> _canvas, _safe, _full, _banner, _close, _confirm, _resume,
        _confirmClose;
    engine::Ref<engine::Image> _closeFace, _closeIcon, _progress, _ring;
    engine::Ref<engine::Label> _countdown, _status;
    FullScreen _ad;
    float _elapsed = 0;
    bool _ended = false;
    std::optional<float> _resumeScale;  // set while the game is paused under an advertisement
    std::function<void()> _bannerClicked;
};
