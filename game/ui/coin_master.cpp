#include "game/ui/coin_master.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/trace.h"
#include "engine/prefs/preferences.h"
#include "engine/ui/label.h"
#include "game/core/game_config.h"
#include "game/core/game_controller.h"
#include "game/sound/sound.h"

void Velmora_CoinMaster::awake() {
    Instance = this;
    updateCoin();
}

void Velmora_CoinMaster::start() {
    _menuInSight = true;
    showBalance();
    auto* g = Velmora_GameController::instance.get();
    if (!g) {
        engine::Log::warning("coins: no game controller to listen to");
        return;
    }
    g->onNewGame.add(this, &Velmora_CoinMaster::handleNewGame);
    g->onGameWin.add(this, &Velmora_CoinMaster::handleGameWin);
    g->onGameStarted.add(this, &Velmora_CoinMaster::handleGameStarted);
    g->onGameOver.add(this, &Velmora_CoinMaster::handleGameOver);
    g->onBonusEnd.add(this, &Velmora_CoinMaster::handleBonusOver);
    _subscribed = true;
}

void Velmora_CoinMaster::onDestroy() {
    if (auto* g = Velmora_GameController::instance.get(); g && _subscribed) {
        g->onNewGame.remove(this, &Velmora_CoinMaster::handleNewGame);
        g->onGameWin.remove(this, &Velmora_CoinMaster::handleGameWin);
        g->onGameStarted.remove(this, &Velmora_CoinMaster::handleGameStarted);
        g->onGameOver.remove(this, &Velmora_CoinMaster::handleGameOver);
        g->onBonusEnd.remove(this, &Velmora_CoinMaster::handleBonusOver);
        stopCounting();
    }
    if (Instance == this) Instance = nullptr;
}

int Velmora_CoinMaster::GetCoin() {
    const int stored = engine::Prefs::getInt(CoinKey, 0);
    if (stored >= 0) return stored;
    // A damaged or tampered store: no balance is below zero. The repair is stored so that the
    // log line comes once, and nothing can spend from a negative count.
    engine::Log::warning(fmt::format("coins: stored balance {} is negative; read as 0", stored));
    engine::Prefs::setInt(CoinKey, 0);
    return 0;
}

int Velmora_CoinMaster::plus(int a, int b) {
    // Coins are held within the int range: a balance at the top stays there instead of wrapping
    // to a negative count, which would read as 0 and wipe it.
    return static_cast<int>(std::clamp<long long>(static_cast<long long>(a) + b, INT_MIN, INT_MAX));
}

void Velmora_CoinMaster::AddCoin(int coin) {
    GetCoin();  // a negative stored count is repaired to 0 before anything is added to it
    // Added inside the store's own transaction (never a balance read earlier and written back),
    // held within the int range there.
    engine::Prefs::addInt(CoinKey, coin);
    refreshShop();
}

bool Velmora_CoinMaster::UseCoin(int coin) {
    return pay(coin, {});
}

bool Velmora_CoinMaster::PayFor(int coin, const std::string& ownedKey) {
    return pay(coin, {{engine::PreferenceChange::Kind::Set, ownedKey, 1}});
}

bool Velmora_CoinMaster::pay(int coin, std::vector<engine::PreferenceChange> with) {
    if (coin < 0) {
        engine::Log::warning(fmt::format("coins: refused a payment of {} (negative)", coin));
        return false;
    }
    if (GetCoin() < coin) return false;
    with.insert(with.begin(), {engine::PreferenceChange::Kind::Add, CoinKey, -coin});
    engine::Prefs::update(std::move(with));
    refreshShop();
    return true;
}

void Velmora_CoinMaster::refreshShop() {
    if (Instance) Instance->updateCoin();
}

void Velmora_CoinMaster::updateCoin() {
    setCounter(shopCoinText.get(), GetCoin());
    showBalance();
}

// Coins that came in out of sight (a bonus banked during play) count up on the menu of the next
// scene, where the player sees them arrive; spending shows at once.
void Velmora_CoinMaster::showBalance() {
    engine::Label* label = menuCoinText.get();
    if (!label) return;
    const int balance = GetCoin();
    if (_menuInSight && ShownBalance >= 0 && balance > ShownBalance) {
        if (!_count) _count = startRoutine(countBalance(ShownBalance, balance));
        return;
    }
    stopRoutine(_count);
    setCounter(label, balance);
    if (_menuInSight || ShownBalance < 0) ShownBalance = balance;
}

engine::Routine Velmora_CoinMaster::countBalance(int from, int to) {
    engine::Ref<engine::Label> label = menuCoinText;
    setCounter(label.get(), from);
    co_await engine::realSeconds(CountDelay);
    Velmora_Sound::Play(Velmora_SoundName::Coins);
    for (float t = 0; t < CountTime && label; t += engine::Time::unscaledDeltaTime()) {
        setCounter(label.get(), from + int(double(to - from) * t / CountTime));
        co_await engine::nextFrame();
    }
    _count = {};
    const int balance = GetCoin();  // coins may have come or gone meanwhile
    setCounter(label.get(), balance);
    if (_menuInSight) ShownBalance = balance;
}

void Velmora_CoinMaster::handleGameStarted() {
    if (_count) {  // the count was seen under way: it ends at once, as seen
        stopRoutine(_count);
        ShownBalance = GetCoin();
        setCounter(menuCoinText.get(), ShownBalance);
    }
    _menuInSight = false;
}

void Velmora_CoinMaster::setCounter(engine::Label* label, int value) {
    if (label) label->text = std::to_string(value);
}

void Velmora_CoinMaster::handleNewGame(Velmora_Level*) {
    engine::GameObject* panel = nullptr;
    if (auto* label = bonusCoinText.get(); label && label->transform().parent())
        panel = &label->transform().parent()->gameObject();
    if (Velmora_GameConfig::Mode != Velmora_GameMode::Bonus) {
        if (panel) panel->setActive(false);
        return;
    }
    if (auto* g = Velmora_GameController::instance.get()) {
        g->onObjectFallen.remove(this, &Velmora_CoinMaster::handleObjectFallen);  // never twice
        g->onObjectFallen.add(this, &Velmora_CoinMaster::handleObjectFallen);
    }
    if (panel) panel->setActive(true);
    setCounter(bonusCoinText.get(), LastCoins);
    _bonusCoin = 0;
}

void Velmora_CoinMaster::handleGameWin() {
    // A chain won into the bonus chain: its coins count from nothing.
    if (Velmora_GameConfig::Mode == Velmora_GameMode::Bonus) LastCoins = 0;
}

void Velmora_CoinMaster::handleObjectFallen(engine::GameObject*) {
    _bonusCoin = plus(_bonusCoin, CoinMultiplier);
    setCounter(bonusCoinText.get(), plus(LastCoins, _bonusCoin));
    Velmora_Sound::Play(Velmora_SoundName::Coin, 1, 0.7f);
}

void Velmora_CoinMaster::stopCounting() {
    if (auto* g = Velmora_GameController::instance.get())
        g->onObjectFallen.remove(this, &Velmora_CoinMaster::handleObjectFallen);
}

void Velmora_CoinMaster::handleBonusOver() {
    stopCounting();
    setCounter(totalBonusCoinText.get(), plus(LastCoins, _bonusCoin));
    LastCoins = plus(LastCoins, _bonusCoin);
    engine::Trace::emit("ui", "coins.banked", {{"coins", _bonusCoin}, {"lastCoins", LastCoins}});
    if (_bonusCoin > 0) Velmora_Sound::Play(Velmora_SoundName::Coins);
    AddCoin(_bonusCoin);
    // Banked once: a second end of the same countdown must not pay the same coins again.
    _bonusCoin = 0;
}

void Velmora_CoinMaster::handleGameOver() {
    stopCounting();
    if (_bonusCoin) engine::Trace::emit("ui", "coins.forfeited", {{"coins", _bonusCoin}});
    _bonusCoin = 0;
    setCounter(totalBonusCoinText.get(), LastCoins);
    setCounter(bonusCoinText.get(), LastCoins);
    // The balance is unchanged: only the label is refreshed. Writing back the count read here
    // could undo coins that reached the store meanwhile.
    refreshShop();
}
