#pragma once
/// The coin balance (store int "con_key") and the bonus-level coin counter. During a bonus level
/// every reported fall pays one coin into a pending count; the count is banked only when the
/// bonus time runs out and forfeited when the level is lost. LastCoins, the coins banked in the
/// current run of bonus levels, survives scene reloads.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/single.h"
#include "engine/prefs/preference_journal.h"

namespace engine {
class GameObject;
class Label;
}  // namespace engine
class Velmora_Level;

class Velmora_CoinMaster : public engine::Component {
public:
    static inline engine::Single<Velmora_CoinMaster> Instance;
    static inline int LastCoins = 0;
    static constexpr int CoinMultiplier = 1;
    static constexpr const char* CoinKey = "con_key";

    /// The in-level counter; its parent object is the counter's panel (bonus mode only).
    engine::Ref<engine::Label> bonusCoinText;
    /// The total on the bonus popup.
    engine::Ref<engine::Label> totalBonusCoinText;
    /// The balance shown in the shop.
    engine::Ref<engine::Label> shopCoinText;
    /// The balance on the menu (the shop button), where a player sees how close the next theme
    /// is; it counts up to a balance that grew since it last showed, a banked bonus among them.
    engine::Ref<engine::Label> menuCoinText;
    /// The balance the menu label last showed in sight (before play starts), kept across scene
    /// loads (-1: none yet).
    static inline int ShownBalance = -1;
    /// Real seconds before the menu label starts counting, and how long the count takes.
    static constexpr float CountDelay = 0.6f, CountTime = 1.2f;

    static int GetCoin();
    /// Adds to the stored balance, held within the int range.
    static void AddCoin(int coin);
    /// Pays `coin` when the balance suffices; false (nothing changes) otherwise or when `coin`
    /// is negative.
    static bool UseCoin(int coin);
    /// UseCoin that also stores 1 under `ownedKey`, in the same write: a purchase is never paid
    /// without being recorded, nor recorded without being paid.
    static bool PayFor(int coin, const std::string& ownedKey);
    /// a + b held within the int range.
    static int plus(int a, int b);
    void updateCoin();

    int pendingBonusCoins() const { return _bonusCoin; }

protected:
    void awake() override;
    void start() override;
    void onDestroy() override;

private:
    static bool pay(int coin, std::vector<engine::PreferenceChange> with);
    static void refreshShop();
    void handleNewGame(Velmora_Level* velmoraLevel);
    void handleGameWin();
    void handleGameStarted();
    void handleObjectFallen(engine::GameObject* obj);
    void handleGameOver();
    void handleBonusOver();
    void stopCounting();
    void setCounter(engine::Label* label, int value);
    /// Shows the balance on the menu label, counting up from what it showed last.
    void showBalance();
    engine::Routine countBalance(int from, int to);

    int _bonusCoin = 0;
    bool _subscribed = false;
    engine::RoutineHandle _count;
    bool _menuInSight = false;  // from the scene's first frame until play starts
};
