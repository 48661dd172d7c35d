#pragma once
/// The hidden developer popup: jump to a level, play a typed chain of level names, override the
/// palette's five colours, set camera values by typed numbers or the T preset, show the frame
/// rate, and fire the test advertisements through the pacing component. Everything visible is
/// governed by `Admin`, off unless the build turns it on; the colour defaults are written at
/// every creation whatever the switch. Typed values that do not fit are refused with a log line.
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/single.h"
#include "game/common/admin_switch.h"
#include "game/common/config_key.h"

namespace engine {
class GameObject;
class InputField;
class Label;
}  // namespace engine

class Velmora_AdminMenu : public engine::Component {
public:
    static inline engine::Single<Velmora_AdminMenu> Instance;
    /// The build's developer switch (shared with the ad pacing, which must not include the menu).
    static inline bool& Admin = AdminSwitch::on;

    engine::Ref<engine::GameObject> hiddenButton;
    engine::Ref<engine::GameObject> adminPopup;
    engine::Ref<engine::Label> fps;
    engine::Ref<engine::InputField> levelNo;
    engine::Ref<engine::InputField> csvNo;

    static constexpr float fow = 40.5f;
    static constexpr float angle = 55.0f;
    static constexpr float height = 2.8f;
    static constexpr float distance = -2.3f;

    void toggleAdminPopup();
    void onLevelClicked();
    void goCsv();
    void testInterstitial();
    void testRewarded();

    /// A level number as typed: a whole number of at least 1, else nothing.
    static std::optional<int> parseLevelNumber(std::string_view text);
    /// The ','-separated chain with blanks around each name trimmed, when every name stays
    /// inside the level folder; else nothing. What is checked is what is played.
    static std::optional<std::string> safeChain(std::string_view csv);

protected:
    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

private:
    void handleValueChanged(const std::string& key, const std::string& value);
    void handleBoolChanged(Velmora_ConfigKey key, bool value);
    void handleStringChanged(Velmora_ConfigKey key, const std::string& value);
    void setColors();
    void setDefault(Velmora_ConfigKey key);
    void setDefaults();
    void applyCameraPreset();
};
