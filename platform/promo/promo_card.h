#pragma once
/// The card of a promoted game, drawn with the engine's widgets on a canvas above every other:
/// a dimmed backdrop, the game's image (a tile in its colour until the image arrives), its name
/// in its colour, its description, a play button that opens the store page and a close button.
/// Its object survives scene loads and ticks the package each frame.
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"

class PromoPackage;
struct PromoRecord;

namespace engine {
class GameObject;
class Image;
}  // namespace engine

class PromoCard : public engine::Component {
public:
    static constexpr int SortingOrder = 900;

    PromoPackage* package = nullptr;

    void present(const PromoRecord& record);
    void hide();
    bool visible() const { return static_cast<bool>(_content); }
    /// Parses "#rrggbb" / "rrggbbaa"; nullopt-like fallback colour when it is not one.
    static bool parseColor(const std::string& hex, float out[4]);

protected:
    void update() override;

private:
    engine::Ref<engine::GameObject> _content;
    engine::Ref<engine::Image> _picture;
    std::string _imageUrl;
    float _age = 0;
};
