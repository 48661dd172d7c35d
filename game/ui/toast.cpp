/*
 * Shows one message at a time, driven by a single clock, _age. The static show logs the text and
 * hands it to the current instance, where present fits the text to the pill and sets the clock.
 * Each update then advances the clock and derives opacity and height from it, until a negative
 * _age marks the toast as down.
 */
#include "game/ui/toast.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/trace.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "game/services/ad_manager.h"
#include "game/themes/nimb_canvas_scaler.h"
#include "game/ui/save_notice.h"

void Velmora_Toast::awake() {
    Instance = this;
    if (pill) {
        pill->blocksRaycasts = false;
        pill->interactable = false;
        pill->gameObject().setActive(false);
    }
    // Stays last: a parked notice goes through Instance to present, which activates the pill, and
    // the deactivation above would hide it again.
    Velmora_SaveNotice::toastReady();
}

void Velmora_Toast::start() {
    _ads = AdManager::instance;
    if (AdManager* a = _ads.get())
        a->onVideoUnavailable.add(this, &Velmora_Toast::videoUnavailable);
}

void Velmora_Toast::onDestroy() {
    if (AdManager* a = _ads.get())
        a->onVideoUnavailable.remove(this, &Velmora_Toast::videoUnavailable);
    // Another toast may have taken over Instance in its awake, and must not be cleared by this
    // one.
    if (Instance == this) Instance = nullptr;
}

void Velmora_Toast::videoUnavailable(const std::string& /*kind*/) {
    show("No video available right now");
}

void Velmora_Toast::show(const std::string& text) {
    engine::Log::info(fmt::format("toast: {}", text));
    engine::Trace::emit("ui", "toast", {{"text", text}});
    if (Instance) Instance->present(text);
}

const std::string& Velmora_Toast::text() const {
    static const std::string none;
    return label ? label->text : none;
}

// A toast already up has its clock capped at 0.25 s: one at 1.2 s goes back to the start of its
// hold, and one at 0.1 s carries on fading in.
void Velmora_Toast::present(const std::string& text) {
    if (!pill || !label) return;
    // A message that replaces one on screen does not fade in again.
    _age = showing() ? std::min(_age, FadeSeconds) : 0;
    label->text = text;
    // The scene's size is taken once and put back before measuring, so shrinking never builds up
    // from message to message.
    if (_fontSize <= 0) _fontSize = label->fontSize;
    label->fontSize = _fontSize;
    // A long message gets a smaller type rather than running out of its pill.
    const float room = maxWidth - 2 * padding, wide = label->preferredWidth();
    // With the default sizes room is 960 - 128 = 832, so a text 1040 wide is scaled by 0.8.
    if (wide > room) label->fontSize = _fontSize * room / wide;
    pill->gameObject().setActive(true);
    if (auto* r = pill->gameObject().getComponent<engine::RectTransform>())
        r->sizeDelta.x = std::min(maxWidth, label->preferredWidth() + 2 * padding);
    // Sets opacity and position right away, so the pill does not appear with the values of its
    // last showing.
    update();
}

void Velmora_Toast::update() {
    if (!showing() || !pill) return;
    _age += engine::Time::unscaledDeltaTime();
    const float total = 2 * FadeSeconds + HoldSeconds;
    if (_age >= total) {
        _age = -1;
        pill->gameObject().setActive(false);
        return;
    }
    // The total is 2 s. At 0.125 s the fade-in gives 0.5, which smooths to 0.5 and puts the toast
    // 8 units below its resting height; at 1.9 s the fade-out gives 0.4, smoothed to 0.352.
    const float in = _age / FadeSeconds, out = (total - _age) / FadeSeconds;
    const float alpha = std::clamp(std::min(in, out), 0.0f, 1.0f);
    pill->alpha = alpha * alpha * (3 - 2 * alpha);
    // Rises a little as it comes, and sits above the banner inside the safe area.
    if (auto* r = gameObject().getComponent<engine::RectTransform>())
        r->anchoredPosition.y =
            Velmora_NimbCanvasScaler::offsetMin.y + BottomClearance - 16 * (1 - pill->alpha);
}
