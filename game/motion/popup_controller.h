#pragma once
/// The game's one shared popup: dims the screen with `fade`, scales `holder` (or the content
/// itself, for the local variants) in and out over 0.15 s, and lets a tap on the dimmed area
/// close it when `fadeClosable`. The back key closes it whenever the card has a close control:
/// `closeAction` (its own ✕) when set, else when `fadeClosable`. Every close, however it comes
/// (✕, back, the dimmed area, a flow that closes it), runs through popOut and so calls onClosed
/// once. setPopup resets fadeClosable to true and clears onClosed and closeAction, so a caller
/// changes them after setPopup and before popIn. With reduced motion the popup stands at its full
/// size and fades in and out instead. Its motion runs on real time: a card opened while game time
/// stands still (the pause card's settings) opens all the same.
#include <functional>
#include <memory>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/single.h"

namespace engine {
class GameObject;
class Image;
}  // namespace engine
class Velmora_Move;

class Velmora_PopupController : public engine::Component {
public:
    static inline engine::Single<Velmora_PopupController> instance;
    /// Seconds of every pop-in, pop-out and fade.
    static inline float animtime = 0.15f;
    /// The fade image's alpha while the popup is open.
    static inline float maxAlpha = 0.7f;

    engine::Ref<engine::Image> fade;
    engine::Ref<engine::GameObject> holder;
    bool fadeClosable = true;
    /// Called once when the popup closes, whichever way.
    std::function<void()> onClosed;
    /// The card's own close (what its ✕ runs): the back key and, when fadeClosable, the dimmed
    /// area run it. Empty: they pop the card out.
    std::function<void()> closeAction;

    void setPopup(engine::GameObject* obj);
    void popIn();
    void popOut();
    void popInLocal();
    void popOutLocal();
    /// Bound to the fade image's tap.
    void onFadeClicked();
    /// Closes the card as its close control would (closeAction, else popOut).
    void dismiss();

    engine::GameObject* content() const { return _content.get(); }
    /// Overshoots to about 1.05 and settles on 1: the pop-in feels springy.
    static float popInEase(float x);

protected:
    void awake() override;
    void onDestroy() override;

private:
    void removeContent();
    // The pop-ins and pop-outs differ only in the object they scale: `holder` or the content.
    void open(engine::GameObject* scaled);
    void close(engine::GameObject* scaled);
    void fadeTo(float alpha);
    void scale(engine::GameObject* target, float to, bool closing);
    engine::Routine crossFade(engine::GameObject* target, float to, bool closing);
    engine::Routine fading(float alpha);
    void bindBackKey();
    void setFadeCatchesTouches(bool on);

    engine::Ref<engine::GameObject> _content;
    // The motions in flight, stopped when the popup turns round so that a close that is
    // overtaken by an open never detaches the new content.
    std::shared_ptr<Velmora_Move> _scaleMove;
    engine::RoutineHandle _fadeRoutine, _crossFade;
};
