/*
 * Keeps a texture cut-out under the moving hole by rewriting the texture offsets of two shared
 * materials once a frame. Level events supply the platform's centre and half size, from which the
 * hole's normalised place is worked out; a zero size means that no offset is written. On a level
 * change the old centre and size are kept for the crossing, and two chained delays lead to an
 * advertisement request.
 */
#include "game/hole/hole_offset.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/material.h"
#include "game/common/object_color.h"
#include "game/core/game_config.h"
#include "game/core/game_controller.h"
#include "game/core/level.h"
#include "game/core/platform.h"
#include "game/motion/color_manager.h"
#include "game/motion/moves.h"
#include "game/services/ad_manager.h"
#include "game/themes/color_palette.h"

namespace {

constexpr const char* MainTexture = "_MainTex";
constexpr float AdDelay = 1.0f;

// Fitted to the platform and road textures: the hole's normalised place on the platform,
// r in about -0.39..0.39 across and -0.44..0.44 along, maps onto the cut-out's place.
constexpr engine::Vec2 PlatformShift{0.3934646f, 0.4437618f};
constexpr engine::Vec2 PlatformSpan{0.7869292f, 0.8861682f};
constexpr engine::Vec2 PlatformScale{0.373f, 0.4185f};
constexpr engine::Vec2 PlatformBase{0.064f, 0.041f};
constexpr float RoadX = 0.232f;
constexpr float RoadShift = 0.5930386f;
// The road is measured from the new platform's centre, where r.y = 0.5 is the bot edge. Its range
// starts just outside that edge: r.y = 0.593 gives the offset 0.001, and r.y = 1.676, further
// back, gives 0.487.
constexpr float RoadSpan = 1.0834084f;
constexpr float RoadScale = 0.486f;
constexpr float RoadBase = 0.001f;
constexpr engine::Vec2 RoadStart{0, -0.37f};

}  // namespace

void Velmora_HoleOffset::awake() {
    Instance = this;
}

void Velmora_HoleOffset::start() {
    // Kept in a member so that onDestroy unhooks from the same controller that was hooked here, or
    // skips it when it is gone.
    _controller = Velmora_GameController::instance;
    if (Velmora_GameController* c = _controller.get()) {
        c->onNewGame.add(this, &Velmora_HoleOffset::handleNewGame);
        c->onNextLevel.add(this, &Velmora_HoleOffset::handleNextLevel);
    } else {
        engine::Log::error("hole offset: no game controller in the scene; the cut-out stays put");
    }
    _palette = Velmroa_ColorPalette::Instance;
    if (Velmroa_ColorPalette* p = _palette.get())
        p->onThemeChanged.add(this, &Velmora_HoleOffset::handleThemeChanged);
    if (!platformMaterial || !roadMaterial)
        engine::Log::error(
            "hole offset: the platform or road material is not set; it is not moved");
    if (roadMaterial) roadMaterial->setTextureOffset(MainTexture, RoadStart);
    // The event tells only of later theme changes, so the present colour is applied once by hand.
    handleThemeChanged();
}

// Leaves no event with a handler on a destroyed component. Instance is cleared only while it still
// names this object, so a successor that has already registered keeps its place.
void Velmora_HoleOffset::onDestroy() {
    if (Velmora_GameController* c = _controller.get()) {
        c->onNewGame.remove(this, &Velmora_HoleOffset::handleNewGame);
        c->onNextLevel.remove(this, &Velmora_HoleOffset::handleNextLevel);
    }
    if (Velmroa_ColorPalette* p = _palette.get())
        p->onThemeChanged.remove(this, &Velmora_HoleOffset::handleThemeChanged);
    if (Instance == this) Instance = nullptr;
}

void Velmora_HoleOffset::lateUpdate() {
    updateOffset();
}

void Velmora_HoleOffset::handleThemeChanged() {
    engine::Color color;
    // Bonus mode uses a fixed colour and needs no palette. In the other modes a missing palette or
    // dark material leaves both materials as they are.
    if (Velmora_GameConfig::Mode == Velmora_GameMode::Bonus) {
        color = Velmora_ColorManager::Color("080808");
    } else {
        Velmroa_ColorPalette* palette = _palette.get();
        std::shared_ptr<engine::Material> dark =
            palette ? palette->GetMaterial(Velmora_ObjectColor::DarkColor) : nullptr;
        if (!dark) {
            engine::Log::warning(
                "hole offset: no palette material for the dark colour; platform colour kept");
            return;
        }
        color = dark->color();
    }
    if (platformMaterial) platformMaterial->setColor(color);
    if (roadMaterial) roadMaterial->setColor(color);
}

void Velmora_HoleOffset::handleNewGame(Velmora_Level* level) {
    _velmoraLevel = level;
    Velmora_Platform* platform = level ? level->velmoraPlatform : nullptr;
    if (!platform || !platform->center || !platform->right || !platform->bot) {
        engine::Log::error(
            "hole offset: the level has no platform with center, right and bot markers");
        // A zero size makes updateOffset return early, so a level without markers does not go on
        // using the last platform's measures.
        _size = engine::Vec2(0);
        return;
    }
    const engine::Vec3 center = platform->center->position();
    _origin = engine::Vec2(center.x, center.z);
    // Both sides are half sizes. The z side is measured from center to bot, while the x side takes
    // the right marker's world x and so relies on a platform centred on x = 0.
    _size = engine::Vec2(platform->right->position().x, center.z - platform->bot->position().z);
    if (_size.x == 0 || _size.y == 0)
        engine::Log::error(fmt::format(
            "hole offset: platform size ({}, {}) has a zero side; the cut-out stays put", _size.x,
            _size.y));
}

void Velmora_HoleOffset::handleNextLevel(Velmora_Level* level) {
    // Saved first, because handleNewGame overwrites both. After the first level both are still
    // zero, which updateOffset reads as no previous platform.
    _previousOrigin = _origin;
    _previousSize = _size;
    handleNewGame(level);
    engine::Log::info("set offset");
    // The component may be destroyed before the delay runs out, so the callback tests the
    // reference before using it.
    engine::Ref<Velmora_HoleOffset> self = this;
    if (Velmora_Moves::instance)
        Velmora_Moves::instance->executeWithDelay(
            [self] {
                if (self) self->deleteOffset();
            },
            OffsetTime);
}

void Velmora_HoleOffset::deleteOffset() {
    engine::Ref<Velmora_HoleOffset> self = this;
    if (Velmora_Moves::instance)
        Velmora_Moves::instance->executeWithDelay(
            [self] {
                if (self) self->ad();
            },
            AdDelay);
    engine::Log::info("delete offset");
}

void Velmora_HoleOffset::ad() {
    // The front shows one only when its own pacing allows.
    if (AdManager::instance) AdManager::instance->Inter();
}

void Velmora_HoleOffset::updateOffset() {
    // Without a platform's size the division below has no meaning; the textures keep their place.
    if (!hole || _size.x == 0 || _size.y == 0) return;
    const engine::Vec3 p = hole->position();
    const engine::Vec2 at(p.x, p.z);
    // Normalises the hole's place so that an edge is at 0.5, with the sign turned because the
    // offset runs against the movement. With the origin (0, 10), the size (2, 4) and the hole at
    // (1, 12), r is (-0.25, -0.25).
    const engine::Vec2 r = 0.5f * (at - _origin) / (-_size);
    // The platform under the hole: the cleared one until the hole is nearer the new one.
    const bool onPrevious = _previousSize.x != 0 && _previousSize.y != 0 &&
                            std::abs(at.y - _previousOrigin.y) < std::abs(at.y - _origin.y);
    // With centres at z 0 and z 20, a hole at z 8 still counts on the previous platform (8 against
    // 12); from z 10 on, where the distances are equal, the new one is used.
    const engine::Vec2 under = onPrevious ? 0.5f * (at - _previousOrigin) / (-_previousSize) : r;
    if (platformMaterial)
        platformMaterial->setTextureOffset(
            MainTexture, (under + PlatformShift) / PlatformSpan * PlatformScale + PlatformBase);
    // Uses r and not under: the road is placed against the new platform during the whole crossing.
    // Its x offset is constant, so sideways movement does not shift it.
    if (roadMaterial)
        roadMaterial->setTextureOffset(
            MainTexture, engine::Vec2(RoadX, (r.y - RoadShift) / RoadSpan * RoadScale + RoadBase));
}
