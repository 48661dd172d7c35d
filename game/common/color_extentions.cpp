#include "game/common/color_extentions.h"

#include "engine/core/log.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"

namespace {

void replaceAlpha(engine::Graphic* graphic, float alpha, const char* kind) {
    if (!graphic) {
        engine::Log::warning(std::string("changeAlpha: no ") + kind);
        return;
    }
    engine::Color c = graphic->color();
    c.a = alpha;
    graphic->setColor(c);
}

}  // namespace

void Velmora_ColorExtentions::changeAlpha(engine::Label* label, float alpha) {
    replaceAlpha(label, alpha, "label");
}

// Doing nothing for images would make a fade silently fail on every icon; it replaces the alpha
// exactly as the label form does.
void Velmora_ColorExtentions::changeAlpha(engine::Image* image, float alpha) {
    replaceAlpha(image, alpha, "image");
}
