#pragma once
/// Forwards a typed camera value of the admin popup: at the end of an edit its field raises
/// OnValueUpdated with the key ("fow", "angle", "height" or "distance") and the text.
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/common/events.h"

namespace engine {
class InputField;
}

class Velmora_InputFieldObject : public engine::Component {
public:
    static inline Velmora_SendCouple OnValueUpdated;

    std::string key;
    engine::Ref<engine::InputField> field;

    void onUpdate();

protected:
    void awake() override;
    void onDestroy() override;

private:
    void handleEndEdit(const std::string& text);
};
