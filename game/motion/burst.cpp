/*
 * Creates the confetti pieces as child interface objects and moves them by hand each frame. The
 * play method fills the shared list of pieces and starts one routine, which moves and fades them
 * and empties the list at the end. Starting again or disabling the component stops that routine
 * before clearing.
 */
#include "game/motion/burst.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

void Velmora_Burst::play() {
    // An old routine left running would also move the new pieces and clear them at its own end.
    _flight.stop();
    clear();
    if (colors.empty()) return;
    for (int i = 0; i < count; ++i) {
        engine::GameObject* o = scene().createObject("confetti", &transform());
        auto* r = o->addComponent<engine::RectTransform>();
        r->anchorMin = r->anchorMax = {0.5f, 0.5f};
        const float size = engine::Random::range(22.0f, 40.0f);
        r->sizeDelta = {size, size * engine::Random::range(0.45f, 1.0f)};
        auto* img = o->addComponent<engine::Image>();
        img->shape = engine::ImageShape::RoundedRectangle;
        img->cornerRadius = size * 0.2f;
        img->raycastTarget = false;
        // The colours repeat in turn, so 36 pieces and four colours give nine of each; the empty
        // check above keeps the divisor from being zero.
        img->setColor(colors[static_cast<std::size_t>(i) % colors.size()]);
        // Mostly upwards and outwards, like a popper over the card.
        const float angle = engine::Random::range(0.1f, 0.9f) * std::numbers::pi_v<float>;
        const float v = speed * engine::Random::range(0.45f, 1.0f);
        _pieces.push_back({o,
                           {std::cos(angle) * v, std::sin(angle) * v},
                           engine::Random::range(-720.0f, 720.0f),
                           0});
    }
    _flight = startRoutine(fly());
}

engine::Routine Velmora_Burst::fly() {
    for (float t = 0; t < lifetime;) {
        co_await engine::nextFrame();
        const float dt = engine::Time::deltaTime();
        t += dt;
        // Stays opaque for the first third, then fades evenly: with a lifetime of 0.9, alpha is 1
        // until 0.3 s and 0.5 at 0.6 s.
        const float alpha = std::clamp(1.5f * (1 - t / lifetime), 0.0f, 1.0f);
        for (Piece& p : _pieces) {
            if (!p.object) continue;
            p.velocity.y -= gravity * dt;
            auto* r = p.object->getComponent<engine::RectTransform>();
            r->anchoredPosition += p.velocity * dt;
            p.angle += p.spin * dt;
            p.object->transform().setLocalEulerAngles({0, 0, p.angle});
            auto* img = p.object->getComponent<engine::Image>();
            engine::Color c = img->color();
            c.a = alpha;
            img->setColor(c);
        }
    }
    clear();
}

void Velmora_Burst::onDisable() {
    _flight.stop();
    clear();
}

void Velmora_Burst::clear() {
    for (Piece& p : _pieces)
        if (p.object) scene().destroy(p.object.get());
    _pieces.clear();
}
