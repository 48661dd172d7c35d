#pragma once
/// Shifts the main textures of the shared platform and road materials by the hole's position, so
/// that the cut-out drawn in them stays under the hole: the platform's follows the hole on the
/// platform it is over (the cleared one until the hole is past the middle of the road, then the
/// new one), the road's follows it towards the new platform. Colours both materials for the theme
/// or bonus mode, and asks for an interstitial 3.535 s after each level change. Follows the hole
/// after every frame's movement (lateUpdate). A level change moves the cut-out by no fixed shift:
/// with the game's textures any shift put the opening beside the hole as it slid through.
#include <memory>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/single.h"

namespace engine {
class Material;
class Transform;
}  // namespace engine
class Velmora_GameController;
class Velmora_Level;
class Velmroa_ColorPalette;

class Velmora_HoleOffset : public engine::Component {
public:
    /// Seconds from a level change to "delete offset"; the interstitial is asked for 1 s later.
    static constexpr float OffsetTime = 2.535f;

    static inline engine::Single<Velmora_HoleOffset> Instance;

    // Set in the scene.
    std::shared_ptr<engine::Material> platformMaterial;
    std::shared_ptr<engine::Material> roadMaterial;
    engine::Transform* hole = nullptr;

    Velmora_Level* velmoraLevel() const { return _velmoraLevel.get(); }
    engine::Vec2 origin() const { return _origin; }
    engine::Vec2 size() const { return _size; }

    /// Sets both texture offsets from the hole's position; nothing before a level is known.
    void updateOffset();

    void handleNewGame(Velmora_Level* level);
    void handleNextLevel(Velmora_Level* level);
    void handleThemeChanged();

protected:
    void awake() override;
    void start() override;
    void lateUpdate() override;
    void onDestroy() override;

private:
    void deleteOffset();
    void ad();

    engine::Ref<Velmora_Level> _velmoraLevel;
    engine::Vec2 _origin{0};
    engine::Vec2 _size{0};
    // The platform cleared last, which the hole crosses before it reaches the new one.
    engine::Vec2 _previousOrigin{0};
    engine::Vec2 _previousSize{0};
    engine::Ref<Velmora_GameController> _controller;
    engine::Ref<Velmroa_ColorPalette> _palette;
};
