/*
 * Ties one widget to one stored setting, with the kind of widget deciding the form: a toggle is
 * kept as the integer 0 or 1, a text field as a string. The two change events are static and
 * shared by the items, so a listener tells items apart by the key sent along. Both change handlers
 * write to the store before they broadcast, which lets a listener read the new value back from the
 * store.
 */
#include "game/tools/admin_item.h"

#include <fmt/format.h>

#include <cctype>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/prefs/preferences.h"
#include "engine/ui/input_field.h"
#include "engine/ui/toggle.h"

// These strings are the keys under which values are stored, so changing one leaves the value saved
// under the old name unread.
const char* Velmora_AdminItem::keyName(Velmora_ConfigKey key) {
    switch (key) {
        case Velmora_ConfigKey::CustomColor:
            return "CustomColor";
        case Velmora_ConfigKey::PlatformColor:
            return "PlatformColor";
        case Velmora_ConfigKey::PipeColor:
            return "PipeColor";
        case Velmora_ConfigKey::EnemyColor:
            return "EnemyColor";
        case Velmora_ConfigKey::FriendColor:
            return "FriendColor";
        case Velmora_ConfigKey::CameraColor:
            return "CameraColor";
    }
    return "CustomColor";
}

// One leading "#" is dropped before counting: "#A1B2C3" leaves six digits and passes, while "#fff"
// leaves three and fails, as does an empty text.
bool Velmora_AdminItem::isHexColour(std::string_view text) {
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (text.size() != 6 && text.size() != 8) return false;
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

void Velmora_AdminItem::awake() {
    _field = getComponent<engine::InputField>();
    _toggle = getComponent<engine::Toggle>();
    if (_field) type = Velmora_ConfigType::Text;
    if (_toggle) type = Velmora_ConfigType::Toggle;  // a toggle wins when both are present
    if (!_field && !_toggle) {
        engine::Log::warning(fmt::format("admin item {}: neither a toggle nor a text field on '{}'",
                                         keyName(key), gameObject().name));
        return;
    }
    const std::string name = keyName(key);
    if (type == Velmora_ConfigType::Toggle) {
        // The stored state is shown before subscribing, so it is not written back.
        _toggle->setIsOn(engine::Prefs::getInt(name, 0) == 1);
        _toggle->onValueChanged.add(this, &Velmora_AdminItem::handleToggleChanged);
        if (!OnBoolChanged.empty()) OnBoolChanged.invoke(key, _toggle->isOn());
    } else {
        _field->text = engine::Prefs::getString(name, "");
        _field->onEndEdit.add(this, &Velmora_AdminItem::handleStatusChanged);
        if (!OnStringChanged.empty()) OnStringChanged.invoke(key, _field->text);
    }
}

// The widgets hold callbacks bound to this object, so they are removed before it goes away.
void Velmora_AdminItem::onDestroy() {
    if (_toggle) _toggle->onValueChanged.remove(this, &Velmora_AdminItem::handleToggleChanged);
    if (_field) _field->onEndEdit.remove(this, &Velmora_AdminItem::handleStatusChanged);
}

void Velmora_AdminItem::handleToggleChanged(bool flag) {
    engine::Prefs::setInt(keyName(key), flag ? 1 : 0);
    if (!OnBoolChanged.empty()) OnBoolChanged.invoke(key, flag);
}

void Velmora_AdminItem::handleStatusChanged(const std::string& str) {
    // Every text item edits a colour: a text that is not one would later abandon the palette
    // step, so it is refused here and the stored colour stays.
    if (!isHexColour(str)) {
        engine::Log::warning(
            fmt::format("admin: \"{}\" is not a colour of six or eight hex digits; {} kept", str,
                        keyName(key)));
        if (_field) _field->text = engine::Prefs::getString(keyName(key), "");
        return;
    }
    // Stored exactly as typed, a leading "#" included. The store comes before the broadcast
    // because the admin menu ignores the sent value and reads the preferences again.
    engine::Prefs::setString(keyName(key), str);
    if (!OnStringChanged.empty()) OnStringChanged.invoke(key, str);
    engine::Log::info(fmt::format("{} {}", keyName(key), str));
}
