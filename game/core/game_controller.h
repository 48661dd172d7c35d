#pragma once
/// The central component of the game scene: builds the chain of level platforms, starts each
/// level, decides for every fallen object between progress, level cleared, chain won and game
/// over, and runs continue, skip, restart and the bonus countdown.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/single.h"
#include "engine/core/template.h"

namespace engine {
class GameObject;
class Transform;
class ParticleSystem;
class Label;
}  // namespace engine
class AdManager;
class Velmora_Level;
class Velmora_ObjectDetector;
class Velmora_Pool;
class Velmora_Sparkler;

class Velmora_GameController : public engine::Component {
public:
    static inline engine::Single<Velmora_GameController> instance;
    /// Levels in the chain being played (its platforms are built as play reaches them).
    static int count;

    engine::Event<> onGameStarted, onGameWin, onGameOver, onBonusEnd;
    engine::Event<Velmora_Level*> onNewGame, onNextLevel;
    engine::Event<engine::GameObject*> onObjectFallen;
    /// Every object the fall detector reports, before it is judged (the hole starts the game on
    /// a fall that came before any touch).
    engine::Event<engine::GameObject*> onObjectFalling;
    /// A lost level goes on (continueGame): the popup goes and the hole takes input again.
    engine::Event<> onGameContinued;

    // Set in the scene.
    engine::ParticleSystem* confetti = nullptr;
    Velmora_Sparkler* velmoraSparkler = nullptr;
    engine::Template splashTemplate;
    engine::Template platformTemplate;
    engine::Transform* platformHolder = nullptr;
    /// The hole, which carries the splash of each swallowed object.
    engine::Transform* hole = nullptr;
    Velmora_ObjectDetector* detector = nullptr;
    engine::Label* timeText = nullptr;
    bool _splash = false;

    static constexpr float LevelGap = 14.174f;
    std::vector<engine::Ref<engine::GameObject>> levels;
    std::vector<std::string> levelNames;
    Velmora_Level* velmoraLevel = nullptr;

    const std::string str4;  // the bonus schedule: multiples of 4

    Velmora_GameController();
    ~Velmora_GameController() override;

    void buildLevels();
    Velmora_Level* buildLevel(const std::string& s, int index, bool isBonusLevel);

    void startGame();
    void startLevel();
    void levelWin();
    void gameWin();
    void continueGame();
    void OnClickCountiButton();
    /// The advertisement front's reward (heard from start on): AdManager::ContinueReward
    /// continues the lost level; other kinds are not this controller's.
    void rewardEarned(const std::string& kind);
    void skipLevel();
    void restartGame();

    /// Shows the bonus countdown's rest for f seconds elapsed, the fraction small: "17" ".50".
    void updateTimer(float f);
    /// The bonus clock's last seconds tick (secondsLeft: what the clock shows).
    void tickClock(float secondsLeft);

    bool over() const { return _over; }
    Velmora_Pool* pool() const { return velmoraPool.get(); }
    /// The level at a chain position (modulo the chain's length), or null while its platform is
    /// not built (only the platforms around the level in play are).
    Velmora_Level* levelAt(int index) const;

protected:
    void awake() override;
    void start() override;
    void onDestroy() override;

private:
    void sendGameSignal();
    void objectFallen(engine::GameObject* obj);
    void gameOver();
    void bonusEnd();
    void enableFall();
    bool isLastLevel() const;
    bool advanceChain();
    int slotOf(int position) const;
    /// Builds the platforms around a chain position, shows the ones in play and removes those
    /// left behind.
    void keepAround(int position);

    struct Built {
        int index;  // in the scene's index sequence (and so its place along the chain)
        engine::Ref<engine::GameObject> platform;
    };
    std::vector<Built> _built;
    engine::Ref<AdManager> _ads;  // the front whose rewards this controller hears
    int _roundStart = 0;          // index of the current chain's first platform
    bool _roundBonus = false;

    std::string _levelString;
    std::string _bonusLevelString;
    std::unique_ptr<Velmora_Pool> velmoraPool;
    bool _newGame = true;
    int _iteration = 0;
    bool _over = false;
    bool _bonusClockStarted = false;
    bool _bonusOver = false;  // the bonus level was lost or its time ran out
    int _tickedSecond = 6;    // the last second of the bonus clock that ticked
    std::string _bonusLevelData;
    std::string _bonusSecondsShown;
};
