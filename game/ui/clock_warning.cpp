/*
 * Each frame reads the label's text, changes the colour only when the warning starts or ends, and
 * sizes the clock from the shown fraction. The colour and scale recorded in start are what update
 * returns to.
 */
#include "game/ui/clock_warning.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/ui/label.h"

int Velmora_ClockWarning::shownSeconds(const std::string& text) {
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return -1;
    int seconds = 0;
    for (std::size_t i = 0; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]));
         ++i)
        seconds = seconds * 10 + (text[i] - '0');
    return seconds;
}

void Velmora_ClockWarning::start() {
    if (time) _normal = time->color();
    _scale = transform().localScale();
}

void Velmora_ClockWarning::update() {
    engine::Label* label = time.get();
    if (!label) return;
    const int shown = shownSeconds(label->text);
    // Whole seconds 0 to 4 warn and 5.00 does not; -1, from text without a leading digit, ends the
    // warning.
    const bool on = shown >= 0 && shown < WarnSeconds;
    if (on != _on) {
        _on = on;
        label->setColor(on ? warning : _normal);
        if (!on) transform().setLocalScale(_scale);
    }
    if (!on) return;
    // The fraction of the second shown: the pulse peaks as each second begins.
    const std::size_t dot = label->text.find('.');
    float fraction = 0;
    if (dot != std::string::npos) {
        const std::size_t digits = label->text.find_first_of("0123456789", dot);
        // Two digits count as hundredths: .32 gives 0.32, so the scale factor is 1 + 0.12 *
        // 0.1024, about 1.012.
        if (digits != std::string::npos) fraction = float(std::atoi(&label->text[digits])) / 100;
    }
    transform().setLocalScale(_scale * (1 + PulseScale * fraction * fraction));
}
