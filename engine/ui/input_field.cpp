/*
 * Edits a line of UTF-8 text while the field holds the focus kept by UiEventSystem. Each update
 * takes typed text, then Backspace, then Return, and raises onValueChanged at most once;
 * lateUpdate then copies the text and caret into the labels. Focus is not stored here but asked
 * for through isFocused.
 */
#include "engine/ui/input_field.h"

#include <cmath>

#include "engine/core/input.h"
#include "engine/core/time.h"
#include "engine/ui/event_system.h"
#include "engine/ui/label.h"
#include "engine/ui/rich_text.h"

namespace engine {

bool InputField::isFocused() const {
    return UiEventSystem::focused() == this;
}

void InputField::activate() {
    if (!isActiveAndEnabled() || !isInteractable()) return;
    UiEventSystem::setFocus(this);
    _caretTime = 0;
}

void InputField::deactivate() {
    if (isFocused()) UiEventSystem::setFocus(nullptr);
}

void InputField::endEdit() {
    onEndEdit.invoke(text);
}

void InputField::onPointerClick() {
    activate();
}

void InputField::update() {
    if (!isFocused()) return;
    _caretTime += Time::unscaledDeltaTime();
    bool changed = false;
    const std::string& typed = Input::typedText();
    if (!typed.empty()) {
        std::u32string cps = decodeUtf8(text);
        for (char32_t c : decodeUtf8(typed)) {
            // Drops control characters, so a Return or Backspace arriving as typed text never
            // enters the string.
            if (c < 32 || c == 127) continue;
            if (characterLimit > 0 && int(cps.size()) >= characterLimit) break;
            cps.push_back(c);
            changed = true;
        }
        text = encodeUtf8(cps);
    }
    if (Input::state().keyDown(Key::Backspace) && !text.empty()) {
        // Decoded first so that a multi-byte character is removed whole.
        std::u32string cps = decodeUtf8(text);
        cps.pop_back();
        text = encodeUtf8(cps);
        changed = true;
    }
    if (changed) {
        // Restarting the blink shows the caret right after an edit.
        _caretTime = 0;
        onValueChanged.invoke(text);
    }
    // Comes last so that text typed in the same frame is stored before the edit ends.
    if (Input::state().keyDown(Key::Return)) deactivate();
}

void InputField::lateUpdate() {
    Selectable::lateUpdate();
    refreshLabels();
}

void InputField::refreshLabels() {
    const bool focused = isFocused();
    if (Label* l = textComponent.get()) {
        // On for the first half of each second: 2.3 leaves 0.3 and shows it, 2.7 leaves 0.7 and
        // hides it.
        const bool caretOn = focused && std::fmod(_caretTime, 1.0f) < 0.5f;
        l->richText = false;
        l->text = text + (caretOn ? "|" : "");
    }
    if (Label* p = placeholder.get()) p->setEnabled(text.empty() && !focused);
}

void InputField::onDisable() {
    // Focus is given up first, so that refreshLabels below draws no caret.
    deactivate();
    Selectable::onDisable();
    refreshLabels();
}

}  // namespace engine
