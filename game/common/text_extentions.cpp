/*
 * Copies a string into a label's text field once the pointer has been checked for null.
 */
#include "game/common/text_extentions.h"

#include "engine/core/log.h"
#include "engine/ui/label.h"

void Velmora_TextExtentions::SetText(engine::Label* label, const std::string& value) {
    if (!label) {
        engine::Log::warning("SetText: no label");
        return;
    }
    label->text = value;
}
