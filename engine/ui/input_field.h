#pragma once
/// A one-line text entry: a click focuses it; while focused, typed text (Input::typedText) is
/// appended and Backspace removes the last character; Return, or a press elsewhere, ends the edit
/// and raises onEndEdit with the text. The text shows in `textComponent` (with a blinking caret
/// while focused), the `placeholder` label while the text is empty and the field is not focused.
#include <string>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/ui/selectable.h"

namespace engine {

class Label;

class InputField : public Selectable {
public:
    std::string text;
    Ref<Label> textComponent;
    Ref<Label> placeholder;
    int characterLimit = 0;  ///< code points; 0: no limit
    Event<const std::string&> onValueChanged;
    Event<const std::string&> onEndEdit;

    bool isFocused() const;
    /// Focuses the field (as a click does).
    void activate();
    /// Ends the edit: raises onEndEdit when the field was focused.
    void deactivate();

    void onPointerClick() override;

protected:
    void update() override;
    void lateUpdate() override;
    void onDisable() override;

private:
    friend class UiEventSystem;
    void endEdit();
    void refreshLabels();
    float _caretTime = 0;
};

}  // namespace engine
