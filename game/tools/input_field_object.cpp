/*
 * Listens to its text field between awake and onDestroy and passes the field's current text, not
 * the event's argument, to the shared OnValueUpdated together with this object's key.
 */
#include "game/tools/input_field_object.h"

#include "engine/core/game_object.h"
#include "engine/ui/input_field.h"

void Velmora_InputFieldObject::awake() {
    if (!field) field = getComponent<engine::InputField>();
    if (field) field->onEndEdit.add(this, &Velmora_InputFieldObject::handleEndEdit);
}

void Velmora_InputFieldObject::onDestroy() {
    if (field) field->onEndEdit.remove(this, &Velmora_InputFieldObject::handleEndEdit);
}

void Velmora_InputFieldObject::handleEndEdit(const std::string& /*text*/) {
    onUpdate();
}

void Velmora_InputFieldObject::onUpdate() {
    // With no listener on the static event, the edit is dropped.
    if (field && !OnValueUpdated.empty()) OnValueUpdated.invoke(key, field->text);
}
