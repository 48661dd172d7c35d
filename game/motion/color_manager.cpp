/*
 * Builds colours from channel numbers, hex text or random draws, and runs timed colour and alpha
 * changes as routines on the scene component. The static functions work without a component: the
 * hex one creates the shared cache when it is absent, while awake() replaces it with an empty one.
 * startLerp() and fadeCanvas() pass their arguments to a private routine that writes the colour or
 * alpha once per frame. The routines hold Refs to their elements, so each write first tests
 * whether the element still exists.
 */
#include "game/motion/color_manager.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

#include "engine/core/hex_digit.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"

namespace {

// Two hex digits at `at`; the whole text is named in the error so a bad palette entry is found.
int hexPair(std::string_view digits, std::size_t at, std::string_view original) {
    // Checked before either character is read, so empty or short text ends in the error instead of
    // an out-of-range access. Seven digits fail here too, when the alpha pair at 6 needs a length
    // of 8.
    if (at + 2 > digits.size())
        throw std::invalid_argument(fmt::format(
            "Color(\"{}\"): hex colour needs two more digits at position {}", original, at));
    const int hi = engine::hexDigit(digits[at]);
    const int lo = engine::hexDigit(digits[at + 1]);
    if (hi < 0 || lo < 0)
        throw std::invalid_argument(fmt::format("Color(\"{}\"): \"{}\" is not a hex number",
                                                original, digits.substr(at, 2)));
    // The first digit is the high one: "80" gives 8 * 16 + 0 = 128.
    return hi * 16 + lo;
}

}  // namespace

engine::Color Velmora_ColorManager::Color(int R, int G, int B, int A) {
    return {static_cast<float>(R) / 255.0f, static_cast<float>(G) / 255.0f,
            static_cast<float>(B) / 255.0f, static_cast<float>(A) / 255.0f};
}

engine::Color Velmora_ColorManager::Color(int R, int G, int B) {
    return Color(R, G, B, 255);
}

engine::Color Velmora_ColorManager::Color(std::string_view hex) {
    // A colour may be asked for before any component has awoken, so the cache is made on demand.
    if (!colorCache) colorCache.emplace();
    if (auto hit = colorCache->find(hex); hit != colorCache->end()) return hit->second;

    // The "#" is expected at the front; wherever it is, the first character goes.
    std::string_view digits = hex;
    if (digits.find('#') != std::string_view::npos) digits.remove_prefix(1);

    // Everything is parsed before the cache is touched, so a failure caches nothing.
    const int r = hexPair(digits, 0, hex);
    const int g = hexPair(digits, 2, hex);
    const int b = hexPair(digits, 4, hex);
    // Alpha is read when there is more than six digits' worth of text, otherwise it is opaque.
    // "#FF8000" is cut to "FF8000" and gives 255, 128, 0 and alpha 255.
    const int a = digits.size() > 6 ? hexPair(digits, 6, hex) : 255;
    // The entry is stored under the text without its "#". Text that came with one misses the
    // lookup at the top even when its digits are already stored, hence the second find before
    // inserting.
    const engine::Color color = Color(r, g, b, a);
    if (colorCache->find(digits) == colorCache->end())
        colorCache->emplace(std::string(digits), color);
    return color;
}

engine::Color Velmora_ColorManager::RandomColor() {
    // Drawn into locals because C++ leaves the evaluation order of call arguments open; this way
    // the generator is consumed in the order red, green, blue.
    const int r = engine::Random::range(0, 255);
    const int g = engine::Random::range(0, 255);
    const int b = engine::Random::range(0, 255);
    return Color(r, g, b);
}

void Velmora_ColorManager::awake() {
    instance = this;
    colorCache.emplace();
}

void Velmora_ColorManager::onDestroy() {
    // A component that has since taken over as instance is left registered.
    if (instance == this) instance = nullptr;
}

engine::RoutineHandle Velmora_ColorManager::startLerp(engine::Image* img, engine::Label* txt,
                                                      engine::Color start, engine::Color end,
                                                      float animTime, float delay,
                                                      Velmora_NoParameterDelegate callBack) {
    return startRoutine(lerpColor(img, txt, start, end, animTime, delay, std::move(callBack)));
}

engine::RoutineHandle Velmora_ColorManager::fadeCanvas(engine::CanvasGroup* canvas, float target,
                                                       float animTime, float delay) {
    return startRoutine(fadeCnvs(canvas, target, animTime, delay));
}

engine::Routine Velmora_ColorManager::lerpColor(engine::Ref<engine::Image> img,
                                                engine::Ref<engine::Label> txt, engine::Color start,
                                                engine::Color end, float animTime, float delay,
                                                Velmora_NoParameterDelegate callBack) {
    // Elements are looked up every step: one destroyed meanwhile is skipped, the rest goes on.
    const auto paint = [&](const engine::Color& c) {
        // The captures refer to the routine's own parameters, which live in its frame across every
        // wait.
        if (img) img->setColor(c);
        if (txt) txt->setColor(c);
    };
    co_await engine::seconds(delay);
    paint(start);
    float t = 0;
    // With animTime 0.5 and frames of 0.2 s, the loop paints at 0, 0.4 and 0.8; t then reaches 0.6
    // and the paint after the loop supplies the exact end colour. A zero animTime still makes one
    // pass, at f = 1.
    while (t <= animTime) {
        const float f = animTime > 0 ? std::clamp(t / animTime, 0.0f, 1.0f) : 1.0f;
        paint(engine::lerp(start, end, f));
        t += engine::Time::deltaTime();
        co_await engine::nextFrame();
    }
    paint(end);
    callBack.invoke();
}

engine::Routine Velmora_ColorManager::fadeCnvs(engine::Ref<engine::CanvasGroup> canvas,
                                               float target, float animTime, float delay) {
    if (delay != 0) co_await engine::seconds(delay);
    // Read after the delay, so the fade sets out from the alpha the group has at that moment, not
    // the one it had when the fade was requested.
    const float from = canvas ? canvas->alpha : target;
    float t = 0;
    while (t <= animTime) {
        const float f = animTime > 0 ? t / animTime : 1.0f;
        if (canvas) canvas->alpha = from + f * (target - from);
        t += engine::Time::deltaTime();
        co_await engine::nextFrame();
    }
    if (canvas) canvas->alpha = target;
}
