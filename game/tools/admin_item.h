#pragma once
/// Binds a toggle or a text field of the admin popup to its preference-store value (the key's
/// name). At creation it shows the stored value, then broadcasts it once; each later change is
/// stored and broadcast. A colour text that is not six or eight hex digits is refused.
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/common/config_key.h"
#include "game/common/config_type.h"
#include "game/common/events.h"

namespace engine {
class InputField;
class Toggle;
}  // namespace engine

class Velmora_AdminItem : public engine::Component {
public:
    static inline Velmora_SendStringKey OnStringChanged;
    static inline Velmora_SendBoolKey OnBoolChanged;

    Velmora_ConfigKey key = Velmora_ConfigKey::CustomColor;

    /// The store key of a config key: its name ("CustomColor", "PlatformColor", ...).
    static const char* keyName(Velmora_ConfigKey key);
    /// Six or eight hex digits, with or without a leading "#".
    static bool isHexColour(std::string_view text);

protected:
    void awake() override;
    void onDestroy() override;

private:
    void handleStatusChanged(const std::string& str);
    void handleToggleChanged(bool flag);

    Velmora_ConfigType type = Velmora_ConfigType::Text;
    engine::Ref<engine::InputField> _field;
    engine::Ref<engine::Toggle> _toggle;
};
