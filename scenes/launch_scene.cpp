#include "scenes/launch_scene.h"

#include <algorithm>
#include <cmath>

#include "engine/app/application.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widget_kit.h"
#include "game/sound/sound_bank.h"
#include "game/themes/nimb_canvas_scaler.h"
#include "game/ui/scene_transmission.h"
#include "scenes/interface_style.h"
#include "scenes/logo.h"

namespace scenes {
namespace {

namespace c = colors;
namespace ui = engine::ui;
using ui::Place;

// Fills the loading bar over the splash's length and lets the cube in the logo tip into the hole.
// Once the splash shows, the sounds are made, so the menu starts without that pause.
class SplashMotion : public engine::Component {
public:
    // Both references are filled in by buildLaunch after the component is added; update skips
    // whichever is still null.
    engine::Ref<engine::Image> bar;
    engine::Ref<engine::GameObject> cube;

protected:
    void update() override {
        // Their making shares the machine with these frames: the render scale ignores them.
        if (engine::Time::frameCount() > 2 && Velmora_SoundBank::Prepare())
            engine::Application::markStartupWork();
        const float t = engine::Time::time() / Velmora_SceneTransmission::SplashTime;
        if (bar) bar->fillAmount = std::clamp(t, 0.0f, 1.0f);
        if (cube) {
            const float wobble = std::sin(engine::Time::time() * 3.0f);
            cube->transform().setLocalEulerAngles({0, 0, 18 + 10 * wobble});
        }
    }
};

}  // namespace

void buildLaunch(engine::Scene& s) {
    // A camera only for the background colour behind the interface.
    auto* cam = s.createObject("splash camera")->addComponent<engine::Camera>();
    cam->isMainCamera = true;
    cam->backgroundColor = c::lightBlue;

    engine::GameObject* root = s.createObject("splash canvas");
    root->addComponent<engine::RectTransform>();
    auto* canvas = root->addComponent<engine::Canvas>();
    canvas->referenceResolution = {1080, 1920};
    ui::fill(ui::stretched(s, "sky", &root->transform()), c::lightBlue);
    engine::GameObject* safe = ui::stretched(s, "safe area", &root->transform());
    safe->addComponent<Velmora_NimbCanvasScaler>();
    engine::Transform* t = &safe->transform();

    engine::GameObject* cube = buildLogo(s, t, {0, 250}, 520).cube;

    engine::GameObject* title = ui::node(s, "title", t, {{0.5f, 0.5f}, {0, -120}, {1000, 220}});
    ui::text(
        ui::node(s, "title shadow", &title->transform(), {{0.5f, 0.5f}, {0, -10}, {1000, 220}}),
        "Velmora", 170, c::pink);
    ui::text(ui::node(s, "title text", &title->transform(), {{0.5f, 0.5f}, {0, 0}, {1000, 220}}),
             "Velmora", 170, c::white);

    engine::GameObject* track = ui::node(s, "loading", t, {{0.5f, 0}, {0, 300}, {560, 36}});
    ui::rounded(track, {1, 1, 1, 0.45f}, 18);
    auto* bar = ui::rounded(ui::stretched(s, "loading fill", &track->transform()), c::white, 18);
    bar->fillMethod = engine::FillMethod::Horizontal;
    bar->fillAmount = 0;

    engine::GameObject* systems = s.createObject("launch");
    systems->addComponent<Velmora_SceneTransmission>();
    auto* motion = systems->addComponent<SplashMotion>();
    motion->bar = bar;
    motion->cube = cube;
}

}  // namespace scenes
