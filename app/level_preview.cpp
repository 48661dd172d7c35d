// `velmora --preview NAME... --screenshot FILE`: each level's platform as the game camera first
// shows it, drawn offscreen; several levels make a contact sheet, side by side in rows of four.

#include <algorithm>
#include <cstdio>

#include "app/play_modes.h"
#include "engine/app/application.h"
#include "engine/app/png_file.h"
#include "engine/app/window_platform.h"
#include "engine/assets/assets.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/prefs/preferences.h"
#include "engine/ui/canvas.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widget_kit.h"
#include "game/core/game_config.h"
#include "game/themes/color_palette.h"
#include "game/themes/theme_controller.h"
#include "scenes/interface_style.h"
#include "scenes/scenes.h"

namespace app {
namespace {

// A preview is a phone screen at half size unless --width / --height say otherwise.
constexpr int kPreviewWidth = 540, kPreviewHeight = 1170;
// Frames before the picture: the level starts, the hole is placed, the camera settles.
constexpr int kSettleFrames = 20;
constexpr int kSheetColumns = 4;
constexpr int kSheetGap = 16;
constexpr std::uint8_t kSheetBackground[4] = {34, 38, 54, 255};

// The game's interface is left out; the level's name goes in the top-left corner instead.
void caption(engine::Scene& s, const std::string& text) {
    for (engine::Canvas* c : engine::Canvas::rootCanvases(s)) c->gameObject().setActive(false);
    engine::GameObject* root = s.createObject("preview caption");
    root->addComponent<engine::RectTransform>();
    root->addComponent<engine::Canvas>()->referenceResolution = {1080, 1920};
    engine::GameObject* label =
        engine::ui::node(s, "name", &root->transform(), {{0, 1}, {40, -40}, {700, 140}, {0, 1}});
    engine::ui::text(label, text, 96, scenes::colors::white, true,
                     engine::TextAlignment::MiddleLeft);
}

// Rows of equal pictures with a gap around each; frame rows come bottom-up, the file's top-down.
std::vector<std::uint8_t> sheet(const std::vector<engine::FramePixels>& shots, int columns,
                                int& width, int& height) {
    const int w = shots[0].width, h = shots[0].height;
    columns = std::min<int>(columns, int(shots.size()));
    const int gap = shots.size() > 1 ? kSheetGap : 0;
    const int rows = (int(shots.size()) + columns - 1) / columns;
    width = columns * w + (columns + 1) * gap;
    height = rows * h + (rows + 1) * gap;
    std::vector<std::uint8_t> out(std::size_t(width) * height * 4);
    for (std::size_t p = 0; p < out.size(); p += 4)
        std::copy(kSheetBackground, kSheetBackground + 4, &out[p]);
    for (std::size_t i = 0; i < shots.size(); ++i) {
        const int left = gap + int(i) % columns * (w + gap);
        const int top = gap + int(i) / columns * (h + gap);
        for (int y = 0; y < h; ++y) {
            const std::uint8_t* src = &shots[i].rgba[std::size_t(h - 1 - y) * w * 4];
            std::uint8_t* dst = &out[(std::size_t(top + y) * width + left) * 4];
            std::copy(src, src + std::size_t(w) * 4, dst);
            for (int x = 0; x < w; ++x) dst[x * 4 + 3] = 255;
        }
    }
    return out;
}

}  // namespace

int runPreview(const Options& o, const PlayMode& mode) {
    if (o.screenshotPath.empty()) {
        std::fprintf(stderr, "velmora: --preview needs --screenshot FILE\n");
        return 2;
    }
    for (const std::string& name : mode.levels)
        if (name.find(',') != std::string::npos || !engine::Assets::exists("Levels/" + name)) {
            std::fprintf(stderr, "velmora: no level named '%s' in %s/Levels\n", name.c_str(),
                         engine::Assets::root().c_str());
            return 2;
        }
    engine::WindowOptions wo;
    wo.width = o.width ? o.width : kPreviewWidth;
    wo.height = o.height ? o.height : kPreviewHeight;
    wo.hidden = true;
    wo.vsync = false;
    auto platform = engine::createWindowPlatform(wo);
    if (!platform) return 1;
    engine::Platform& port = *platform;
    engine::keepFramePixels(port);
    engine::Engine engine(std::move(platform), {":memory:", o.seed});
    scenes::registerAll(engine.scenes());
    std::vector<engine::FramePixels> shots;
    // Without --theme a level shows in the default scenery; the store is a scratch one, so the
    // theme is simply stored before the scene is built.
    const std::vector<int> themes = mode.themes.empty() ? std::vector<int>{0} : mode.themes;
    for (const std::string& name : mode.levels)
        for (int theme : themes) {
            engine::Prefs::setInt(Velmora_ThemeController::ThemeKey, theme);
            Velmroa_ColorPalette::prepareRefrash();  // the new scene paints the theme's palette
            Velmora_GameConfig::CSV = name;
            Velmora_GameConfig::LevelIndex = 0;
            Velmora_GameConfig::Mode = Velmora_GameMode::Normal;
            engine.scenes().loadNow(engine.scene(), "Game");
            engine.frame();
            std::string text = "Level " + name;
            if (!mode.themes.empty())
                text +=
                    fmt::format("  {}", Velmora_ThemeController::themeName(Velmora_Theme(theme)));
            caption(engine.scene(), text);
            engine.runFrames(kSettleFrames);
            const engine::FramePixels* frame = engine::lastFramePixels(port);
            if (!frame || frame->empty()) {
                std::fprintf(stderr, "velmora: nothing was drawn for level '%s'\n", name.c_str());
                return 1;
            }
            shots.push_back(*frame);
        }
    Velmora_GameConfig::CSV.clear();
    int width = 0, height = 0;
    // A sheet of themes puts one level's themes side by side in a row.
    const int columns = themes.size() > 1 ? int(themes.size()) : kSheetColumns;
    const std::vector<std::uint8_t> pixels = sheet(shots, columns, width, height);
    if (!engine::writePng(o.screenshotPath, width, height, pixels.data())) {
        std::fprintf(stderr, "velmora: cannot write '%s'\n", o.screenshotPath.c_str());
        return 1;
    }
    engine::Log::info(fmt::format("preview: {} level(s) in {} ({} x {})", shots.size(),
                                  o.screenshotPath, width, height));
    return 0;
}

}  // namespace app
