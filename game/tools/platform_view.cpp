/*
 * Builds a fresh snapshot of the level in play, flattened to x and z, and answers distance
 * questions from it. observe fills the limits, then sends bricks and coin discs through addTarget
 * into one kill list, while the objects to avoid are kept as bare footprints. The snapshot holds
 * ids and numbers rather than pointers to scene objects.
 */
#include "game/tools/platform_view.h"

#include <limits>

#include "engine/core/game_object.h"
#include "game/common/layers.h"
#include "game/core/brick.h"
#include "game/core/coin.h"
#include "game/core/game_controller.h"
#include "game/core/level.h"
#include "game/core/platform.h"
#include "game/hole/player_controller.h"

namespace {

std::uint64_t idOf(const engine::Object& o) {
    // The slot fills the high half and the generation the low half, so slot 3 with generation 2
    // gives 3 * 2^32 + 2, and a slot used again under a new generation gets a different id.
    return (std::uint64_t(o.slot()) << 32) | o.generation();
}

void addTarget(Velmora_PlatformView& view, const engine::GameObject& o, float surface) {
    if (!o.activeInHierarchy()) return;
    Velmora_PlatformView::Target t;
    t.id = idOf(o);
    const engine::Vec3 p = o.transform().position();
    t.centre = {p.x, p.z};
    t.footprint = Velmora_Footprint::of(o);
    // A target without a footprint still counts, as a circle of radius 0 at its position.
    if (t.footprint.empty()) t.footprint.addCircle(t.centre, 0);
    t.released = o.layer() == int(Velmora_Layers::KillFallen);
    t.sunk = p.y < surface;
    view.kills.push_back(std::move(t));
}

}  // namespace

std::optional<Velmora_PlatformView> Velmora_PlatformView::observe() {
    Velmora_GameController* game = Velmora_GameController::instance;
    Velmora_PlayerController* player = Velmora_PlayerController::Instance;
    if (!game || !player || !player->hole) return std::nullopt;
    Velmora_Level* level = game->velmoraLevel;
    Velmora_Platform* platform = level ? level->velmoraPlatform : nullptr;
    if (!platform || !platform->center) return std::nullopt;

    Velmora_PlatformView view;
    view.level = idOf(*level);
    const engine::Vec3 h = player->hole->position();
    view.hole = {h.x, h.z};
    view.holeRadius = player->holeRange();
    const engine::Vec3 c = platform->center->position();
    const engine::Vec2 limit(platform->horizontalLimit, platform->verticalLimit);
    // The limits are half extents: a centre of (2, 5) with limits 3 and 4 allows x from -1 to 5
    // and z from 1 to 9.
    view.limitMin = engine::Vec2(c.x, c.z) - limit;
    view.limitMax = engine::Vec2(c.x, c.z) + limit;
    for (const auto& ref : level->killBricks())
        if (Velmora_Brick* b = ref.get()) addTarget(view, b->gameObject(), c.y);
    for (const auto& ref : level->coins())
        if (Velmora_Coin* coin = ref.get())
            if (engine::Transform* disc = coin->transform().child(0))
                addTarget(view, disc->gameObject(), c.y);
    for (const auto& ref : level->saveBricks()) {
        Velmora_Brick* b = ref.get();
        if (!b || !b->gameObject().activeInHierarchy()) continue;
        Velmora_Footprint f = Velmora_Footprint::of(b->gameObject());
        if (!f.empty()) view.saves.push_back(std::move(f));
    }
    return view;
}

float Velmora_PlatformView::clearance(engine::Vec2 p) const {
    float nearest = std::numeric_limits<float>::infinity();
    for (const Velmora_Footprint& s : saves) nearest = std::min(nearest, s.distanceTo(p));
    // Negative when the rim would overlap: a footprint 1.5 away with a hole radius of 2 gives
    // -0.5. Without Save footprints the result is infinity.
    return nearest - holeRadius;
}
