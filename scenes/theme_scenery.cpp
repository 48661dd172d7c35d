#include "scenes/theme_scenery.h"

#include <array>

#include "engine/app/application.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/render/mesh.h"
#include "engine/render/particle_system.h"
#include "game/core/game_config.h"
#include "game/motion/color_manager.h"
#include "game/themes/sparkler.h"
#include "game/themes/theme_controller.h"
#include "game/themes/themed_object.h"
#include "scenes/scenery/scenery_parts.h"

namespace scenes {
namespace {

using namespace scenery;

// Each theme's builders, in theme order (scenes/scenery/, one file per theme): what fills a
// background piece, and what stands in a slot beside a platform (the ancient ruins stand alone).
struct ThemeBuilders {
    void (*background)(GameObject&);
    void (*prop)(GameObject&, Vec3 at);
};
constexpr std::array<ThemeBuilders, 5> builders{{{defaultBackground, defaultProp},
                                                 {spaceBackground, spaceProp},
                                                 {candyBackground, candyProp},
                                                 {ancientBackground, nullptr},
                                                 {cityBackground, cityProp}}};

// A themed object with one child per theme; only the shown theme's child is built active.
GameObject* themed(GameObject& parent, const char* name) {
    GameObject* o = piece(parent, name, Vec3(0));
    o->addComponent<Velmora_ThemedObject>();
    return o;
}

void platformVariant(GameObject& v, int theme) {
    if (theme < 0 || theme >= int(builders.size())) return;
    const auto prop = builders[std::size_t(theme)].prop;
    if (!prop) return;
    // Two slots each side, beside the platform and below its edge so that they never cover it.
    for (float side : {-1.0f, 1.0f})
        for (int i = 0; i < 2; ++i) {
            const Vec3 at{side * (1.95f + 0.35f * float(i)), -0.9f - 0.5f * float(i),
                          -0.8f + 3.2f * float(i)};
            prop(v, at);
        }
}

}  // namespace

int sceneryTheme() {
    if (Velmora_GameConfig::Mode == Velmora_GameMode::Bonus) return 0;
    const Velmora_Theme t = Velmora_ThemeController::Instance
                                ? Velmora_ThemeController::VelmoraTheme
                                : Velmora_ThemeController::GetTheme();
    return static_cast<int>(t);
}

const engine::Template& backgroundTemplate() {
    static const engine::Template t("background", [](GameObject& root) {
        root.addComponent<Velmora_ThemedObject>();
        const int shown = sceneryTheme();
        for (int i = 0; i < Velmora_ThemeController::ThemeCount; ++i) {
            GameObject* variant = piece(root, "theme", Vec3(0));
            builders[std::size_t(i)].background(*variant);
            variant->setActive(i == shown);
        }
    });
    return t;
}

void buildPlatformScenery(GameObject& platformRoot) {
    GameObject* props = themed(platformRoot, "scenery");
    const int shown = sceneryTheme();
    for (int i = 0; i < Velmora_ThemeController::ThemeCount; ++i) {
        GameObject* variant = piece(*props, "theme", Vec3(0));
        platformVariant(*variant, i);
        variant->setActive(i == shown);
    }
}

ThemeScenery buildThemeScenery(engine::Scene& s) {
    ThemeScenery out;
    GameObject* themes = s.createObject("themes");
    auto* controller = themes->addComponent<Velmora_ThemeController>();
    const bool android = engine::Application::isAndroid();
    for (const char* name : {"androidBG", "iosBG"}) {
        GameObject* bg = s.instantiate(backgroundTemplate());
        bg->name = name;
        bg->setActive(false);
        (name[0] == 'a' ? controller->androidBG : controller->iosBG) = bg;
        if ((name[0] == 'a') == android) out.bg = bg;
    }

    // The ground under the chain: the sea of the default theme, nothing in space, a pink meadow,
    // sand, and asphalt.
    GameObject* ground = s.createObject("ground");
    ground->addComponent<Velmora_ThemedObject>();
    const std::array<Color, 5> grounds{Color{0, 0, 0}, Color{0, 0, 0}, Color{1, 0.72f, 0.85f},
                                       Color{0.94f, 0.83f, 0.62f}, Color{0.5f, 0.53f, 0.58f}};
    const int shown = sceneryTheme();
    for (int i = 0; i < Velmora_ThemeController::ThemeCount; ++i) {
        GameObject* variant = piece(*ground, "theme", Vec3(0));
        if (i == 0) out.sea = variant;
        if (i >= 2) {
            // Unlit: a flat plane looks the same either way, and lighting every pixel of the
            // screen costs a software-rendered phone its frame rate.
            part(*variant, Mesh::plane(), grounds[std::size_t(i)] * 0.93f, {0, GroundY, 140},
                 {60, 1, 400}, Vec3(0), false);
        }
        variant->setActive(i == shown);
    }

    GameObject* sparkler = s.createObject("sparkler");
    sparkler->transform().setLocalPosition({0, 0.3f, 0});
    out.sparkler = sparkler->addComponent<Velmora_Sparkler>();
    out.sparkler->range = 0.9f;
    out.sparkler->sparkleTemplate = engine::Template("sparkle", [](GameObject& root) {
        GameObject* fx = root.scene().createObject("fx", &root.transform());
        auto* p = fx->addComponent<engine::ParticleSystem>();
        p->burstCount = 6;
        p->startLifetime = {0.4f, 0.8f};
        p->startSpeed = {4, 9};
        p->startSize = {1.5f, 2.5f};
        p->startColors = {{1, 0.95f, 0.4f, 1}, {1, 1, 1, 1}, {1, 0.5f, 0.8f, 1}};
        p->endColor = {1, 1, 1, 0};
        p->endSize = 0.3f;
        p->look = engine::ParticleLook::Sparkle;
        p->additive = true;
        p->simulationSpace = engine::SimulationSpace::Local;
        p->maxParticles = 8;
    });
    return out;
}

Color sceneryCameraColor(Color defaultSky) {
    // As a theme change sets it: the dark sky in space, black elsewhere (the ground fills the
    // view).
    switch (sceneryTheme()) {
        case 0:
            return defaultSky;
        case 1:
            return Velmora_ColorManager::Color(Velmora_ThemeController::SpaceSky);
        default:
            return Color(0, 0, 0, 1);
    }
}

}  // namespace scenes
