/*
 * Activates the child that matches the current theme and deactivates the rest, each time the theme
 * controller announces a change.
 */
#include "game/themes/themed_object.h"

#include "engine/core/game_object.h"
#include "game/themes/theme_controller.h"

void Velmora_ThemedObject::start() {
    // Kept so that onDestroy unsubscribes from the same controller, or skips it if that one is
    // already gone.
    _controller = Velmora_ThemeController::Instance;
    if (Velmora_ThemeController* c = _controller.get())
        c->onThemeChanged.add(this, &Velmora_ThemedObject::handleThemeChanged);
}

void Velmora_ThemedObject::onDestroy() {
    if (Velmora_ThemeController* c = _controller.get())
        c->onThemeChanged.remove(this, &Velmora_ThemedObject::handleThemeChanged);
}

void Velmora_ThemedObject::setTheme() {
    const int theme = static_cast<int>(Velmora_ThemeController::VelmoraTheme);
    engine::Transform& t = transform();
    for (int i = 0; i < t.childCount(); ++i) t.child(i)->gameObject().setActive(i == theme);
}

void Velmora_ThemedObject::handleThemeChanged(int /*i*/) {
    setTheme();
}
