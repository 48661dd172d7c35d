#pragma once
/// A general helper library: transform axis setters, component toggles, checked string
/// conversions and a fill-amount routine. The checked conversions throw std::invalid_argument
/// with a message that names the text and the caller's crash note; the engine logs it at the
/// callback that called them. Main thread only.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {
class Image;
}

class ExtensionMethods {
public:
    // World position, one component at a time.
    static void AddPositionX(engine::Transform& t, float v);
    static void AddPositionY(engine::Transform& t, float v);
    static void AddPositionZ(engine::Transform& t, float v);
    static void SetPositionX(engine::Transform& t, float v);
    static void SetPositionY(engine::Transform& t, float v);
    static void SetPositionZ(engine::Transform& t, float v);
    static void SetLocalPositionX(engine::Transform& t, float v);
    static void SetLocalPositionY(engine::Transform& t, float v);
    static void SetLocalPositionZ(engine::Transform& t, float v);
    static void SetLocalScaleX(engine::Transform& t, float v);
    static void SetLocalScaleY(engine::Transform& t, float v);
    static void SetLocalScaleZ(engine::Transform& t, float v);

    /// Sets the layer that bears this name (the game's layer names); an unknown name keeps the
    /// object's layer and logs a line.
    static void SetLayer(engine::GameObject& object, std::string_view layer);

    template <typename T>
    static bool HasComponent(const engine::GameObject& object) {
        return object.getComponent<T>() != nullptr;
    }
    template <typename T>
    static bool HasComponent(const engine::Component& component) {
        return HasComponent<T>(component.gameObject());
    }
    template <typename T>
    static void EnableComponents(engine::GameObject& object) {
        setComponentsEnabled<T>(object, true);
    }
    template <typename T>
    static void EnableComponents(engine::Component& component) {
        setComponentsEnabled<T>(component.gameObject(), true);
    }
    template <typename T>
    static void DisableComponents(engine::GameObject& object) {
        setComponentsEnabled<T>(object, false);
    }
    template <typename T>
    static void DisableComponents(engine::Component& component) {
        setComponentsEnabled<T>(component.gameObject(), false);
    }

    /// World size of the object: its mesh renderer's bounds, else its collider's bounds, else
    /// the world image of the unit step (1, 1, 1) through its transform. (The engine has no
    /// sprite renderers or 2D colliders, which would come first and last.)
    static engine::Vec3 Size(const engine::GameObject& object);
    static engine::Vec3 Size(const engine::Component& component);

    /// Both ends inclusive, each with approximate float equality.
    static bool IsBetween(float value, float min, float max);
    /// input to the power `power` in wrapping 32-bit arithmetic; 1 when power <= 0.
    static int ToPowerOf(int input, int power);
    /// Trims s, splits it at every separator and trims each piece; empty pieces stay.
    static std::vector<std::string> TrimSplit(std::string_view s, char separator);
    static std::string UppercaseFirstLetter(std::string s);
    static engine::Color WithAlpha(engine::Color color, float alpha);

    /// Named colours ("red", "lightblue", ...) and #RGB, #RGBA, #RRGGBB, #RRGGBBAA; s itself is
    /// tried first, then "#" + s.
    static engine::Color ToColor(std::string_view s);
    /// 0 for an empty text.
    static float ToFloat(std::string_view s, std::string_view crashInfo);
    /// 0 for an empty text; a 32-bit decimal integer otherwise.
    static int ToInt(std::string_view s, std::string_view crashInfo);
    /// The digit's value ('7' gives 7).
    static int ToInt(char c, std::string_view crashInfo);

    /// Moves the image's fill amount from initialFill towards finalFill over `time` seconds,
    /// scaled by the time scale in force when it starts; a time that is not positive ends the
    /// routine with "Invalid time value: <time>".
    /// The image is looked up every step; once it is destroyed the routine only counts down.
    static engine::Routine fillRateRoutine(engine::Ref<engine::Image> image, float initialFill,
                                           float finalFill, float time);

private:
    template <typename T>
    static void setComponentsEnabled(engine::GameObject& object, bool enabled) {
        for (T* c : object.template getComponents<T>()) c->setEnabled(enabled);
    }
};
