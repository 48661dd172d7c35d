#pragma once
/// A piece of scenery whose children are its theme variants in theme order (child i belongs to
/// the theme of value i). On every theme change it shows the current theme's child only; at
/// start it leaves the scene's initial states alone.
#include "engine/core/component.h"
#include "engine/core/object.h"

class Velmora_ThemeController;

class Velmora_ThemedObject : public engine::Component {
public:
    /// Shows exactly the child whose index is the current theme (none when out of range).
    void setTheme();
    void handleThemeChanged(int i);

protected:
    void start() override;
    void onDestroy() override;

private:
    engine::Ref<Velmora_ThemeController> _controller;
};
