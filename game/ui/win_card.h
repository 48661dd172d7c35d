#pragma once
/// What the win card says about the chain just won: its level number, and stars that mean
/// something. Three for a clean chain; one fewer for a paid continue after a loss, and one fewer
/// when the hole took hold of a Save object at all (it reached the mouth, even if it stayed on the
/// platform). The title follows the stars.
#include <array>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {
class Image;
class Label;
}  // namespace engine
class Velmora_Level;

class Velmora_WinCard : public engine::Component {
public:
    // Set in the scene.
    std::array<engine::Ref<engine::Image>, 3> stars;
    engine::Ref<engine::Label> title, level;
    engine::Color earned{1, 1, 1, 1}, missed{0.5f, 0.5f, 0.5f, 1};

    /// Stars for a won chain: 3, less one for a continue, less one for a Save object touched.
    static int starsFor(bool continued, bool saveTouched);
    static const char* titleFor(int stars);
    int levelNumber() const { return _levelNumber; }

protected:
    void start() override;
    void onDestroy() override;

private:
    void handleNewGame(Velmora_Level* level);
    void handleGameOver();
    void handleGameWin();
    bool saveTouched() const;

    int _levelNumber = 1;
    bool _continued = false;
    bool _subscribed = false;
};
