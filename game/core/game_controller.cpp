#include "game/core/game_controller.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/assets/assets.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/trace.h"
#include "engine/render/particle_system.h"
#include "engine/ui/label.h"
#include "game/common/layers.h"
#include "game/common/transform_extentions.h"
#include "game/core/brick.h"
#include "game/core/constants.h"
#include "game/core/game_config.h"
#include "game/core/game_data.h"
#include "game/core/level.h"
#include "game/core/platform.h"
#include "game/core/prefs_manager.h"
#include "game/hole/drop.h"
#include "game/hole/object_detector.h"
#include "game/hole/pool.h"
#include "game/hole/pool_extentions.h"
#include "game/motion/moves.h"
#include "game/services/ad_manager.h"
#include "game/sound/sound.h"
#include "game/themes/haptic.h"
#include "game/themes/sparkler.h"
#include "game/ui/clock.h"

int Velmora_GameController::count = 0;

namespace {

// Each number stands between bars, so a search for "|4|" cannot match inside "|40|" or "|14|".
// schedule(4, 200) gives "|4|,|8|" and so on up to "|200|". The step must be positive, or the loop
// would not advance.
std::string schedule(int step, int last) {
    std::string s;
    for (int n = step; n <= last; n += step) s += (s.empty() ? "" : ",") + fmt::format("|{}|", n);
    return s;
}

// Empty pieces stay: "a,,b" gives three names and an empty text gives one empty name, so the
// result is never empty.
std::vector<std::string> splitNames(const std::string& s) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = s.find(',', start);
        out.push_back(s.substr(start, at - start));
        if (at == std::string::npos) return out;
        start = at + 1;
    }
}

void traceLevel(const char* name, Velmora_Level* level) {
    engine::Trace::emit("event", name,
                        {{"level", level ? level->index : -1},
                         {"name", level ? level->sourceName : std::string()}});
}

}  // namespace

Velmora_GameController::Velmora_GameController() : str4(schedule(4, 200)) {}

Velmora_GameController::~Velmora_GameController() = default;

void Velmora_GameController::awake() {
    instance = this;
    // Multiples of four: this schedule decides when advanceChain reports a bonus chain as due.
    _bonusLevelData = str4;
    _newGame = true;
    velmoraPool = std::make_unique<Velmora_Pool>(splashTemplate);
    velmoraPool->max = 20;
    _iteration = 0;
    if (bonusMode() && timeText) {
        timeText->gameObject().setActive(true);
        timeText->text = std::to_string(Velmora_Constants::BonusTime);
    }
}

void Velmora_GameController::start() {
    if (timeText && timeText->transform().parent())
        timeText->transform().parent()->gameObject().setActive(bonusMode());
    if (Velmora_GameData::instance) {
        _levelString = Velmora_GameData::instance->getLevelData(Velmora_GameConfig::LevelToOpen);
        _bonusLevelString =
            Velmora_GameData::instance->getBonusLevelData(Velmora_GameConfig::BonusLevelToOpen);
    } else {
        engine::Log::error(
            "game controller: no level catalogue in the scene; playing the first chain");
        _levelString = "1,2";
        _bonusLevelString = "b1,b2,b3";
    }
    // Must come before startLevel, which looks its level up in the slots set up here.
    buildLevels();
    startLevel();
    Velmora_Sound::Music(Velmora_SoundName::MenuMusic);
    if (detector) detector->onObjectTriggerEnter.add(this, &Velmora_GameController::objectFallen);
    // Kept so that onDestroy unsubscribes from the same manager, even if AdManager::instance has
    // changed by then.
    _ads = AdManager::instance;
    if (AdManager* ads = _ads.get())
        ads->onRewardEarned.add(this, &Velmora_GameController::rewardEarned);
    // The clock waits showing the whole time: showing 0 would read as time up before play, and
    // the first touch would make it jump up.
    updateTimer(0);
}

void Velmora_GameController::onDestroy() {
    if (AdManager* ads = _ads.get())
        ads->onRewardEarned.remove(this, &Velmora_GameController::rewardEarned);
    // Another controller may have taken the place in its own awake, and this one must not clear
    // it.
    if (instance == this) instance = nullptr;
}

void Velmora_GameController::buildLevels() {
    // CSV replaces only the normal chain; in bonus mode the names come from _bonusLevelString
    // whatever CSV holds.
    if (!Velmora_GameConfig::CSV.empty()) _levelString = Velmora_GameConfig::CSV;
    const bool isBonus = bonusMode();
    levelNames = splitNames(isBonus ? _bonusLevelString : _levelString);
    count = static_cast<int>(levelNames.size());
    levels.assign(levelNames.size(), {});
    // The chain's platforms follow the index sequence from here. Only those around the level in
    // play are built (see keepAround): a chain of thousands of names costs no more a frame, and
    // no more memory, than a chain of two.
    _roundStart = _iteration;
    _roundBonus = isBonus;
    // Indices run on from round to round: a bonus chain of three takes 0 to 2, then 3 to 5, so the
    // new platforms continue the row instead of landing on the old ones.
    _iteration += count;
    const int position = Velmora_GameConfig::LevelIndex;
    // When a bonus round has just been won, LevelIndex still names its last level (2 when the new
    // round starts at 3), so the new round's first position is used instead.
    keepAround(position >= _roundStart ? position : _roundStart);
}

int Velmora_GameController::slotOf(int position) const {
    const int n = static_cast<int>(levels.size());
    // The second modulo folds negative positions back: with three levels, 4 gives 1 and -1 gives
    // 2.
    return n > 0 ? ((position % n) + n) % n : 0;
}

void Velmora_GameController::keepAround(int position) {
    const int n = static_cast<int>(levels.size());
    if (n == 0) return;
    // The platform in play, the one just left (its gate opens as the hole slides on) and the next
    // are active; the one after the next is built ahead but stays inactive, out of physics and
    // drawing, so that the next level never waits for a build. Those further behind are gone.
    const int slot = slotOf(position);
    const int current = _roundStart + slot;
    // In a first round of five levels with position 2, slots 1 to 4 get built; 1 to 3 are active
    // and 4 waits inactive.
    for (int s = std::max(0, slot - 1); s <= std::min(n - 1, slot + 2); ++s)
        if (!levels[static_cast<std::size_t>(s)])
            buildLevel(levelNames[static_cast<std::size_t>(s)], _roundStart + s, _roundBonus);
    // _built goes by running index, not by slot, so the last platform of the previous bonus round
    // stays behind the hole even though the slots have been emptied for the new round.
    std::erase_if(_built, [&](Built& b) {
        if (!b.platform) return true;
        if (b.index < current - 1) {
            scene().destroy(b.platform.get());
            return true;
        }
        b.platform->setActive(b.index <= current + 1);
        return false;
    });
}

Velmora_Level* Velmora_GameController::buildLevel(const std::string& s, int index,
                                                  bool isBonusLevel) {
    // A level that builds nothing to swallow (an empty or broken text, only Save objects or
    // obstacles, its Kill objects off the platform, a file that is no level) could never be
    // cleared and would hold the chain forever: it is replaced as a missing one is.
    std::optional<std::string> text = engine::Assets::loadText("Levels/" + s);
    // Noted before text can be reset, since the log line must tell an absent text from one without
    // an objective.
    const bool missing = !text;
    if (!missing && !Velmora_Level::HasObjective(*text)) text.reset();
    if (!text) {
        const std::string replacement = isBonusLevel
                                            ? fmt::format("b{}", engine::Random::range(1, 20))
                                            : std::to_string(engine::Random::range(6, 41));
        text = engine::Assets::loadText("Levels/" + replacement);
        const std::string line =
            fmt::format("level '{}' {}; playing '{}' instead", s,
                        missing ? "has no text" : "has nothing to swallow", replacement);
        engine::Log::write(missing ? engine::LogLevel::Info : engine::LogLevel::Warning, line);
        if (!text || !Velmora_Level::HasObjective(*text)) {
            // The replacement cannot be played either: play a single object instead.
            engine::Log::error(fmt::format(
                "level '{}' cannot be played either; playing a one-object level", replacement));
            text = "B,0.5@0.5@0.5,0@0.25@0,0,0;";
        }
    }
    if (!platformTemplate) {
        engine::Log::error("game controller: no platform template in the scene");
        return nullptr;
    }
    engine::GameObject* platformObject = scene().instantiate(platformTemplate, platformHolder);
    Velmora_TransformExtentions::ResetTransform(platformObject->transform());
    // Added after the reset, so platform 3 lies exactly three LevelGaps along the holder's z axis.
    platformObject->transform().setLocalPosition(platformObject->transform().localPosition() +
                                                 engine::Vec3(0, 0, 1) * (float(index) * LevelGap));
    auto* platform = platformObject->getComponent<Velmora_Platform>();
    Velmora_Level* level = platform ? platform->velmoraLevel : nullptr;
    if (!level) {
        engine::Log::error("game controller: the platform template has no level");
        return nullptr;
    }
    level->sourceName = s;
    level->GenerateLevelWithCSV(*text);
    level->velmoraPlatform = platform;
    level->gameObject().name = "level" + std::to_string(index);
    // Index 0 occurs only in the first round, since later rounds go on counting.
    if (index == 0) platform->setStart();
    // A bonus chain is followed by another round, so none of its platforms is marked as the end.
    if (!isBonusLevel) {
        if (index + 1 == static_cast<int>(levelNames.size())) platform->setEnd();
        if (levelNames.size() == 1) platform->setAlone();
    }
    // The modulo equals the slot only while _roundStart is a multiple of the chain length, which
    // holds as long as each round has the same number of names.
    if (!levels.empty())
        levels[static_cast<std::size_t>(index) % levels.size()] = &level->gameObject();
    // The level and its balls stay hidden until startLevel reaches this platform.
    level->gameObject().setActive(false);
    if (platform->balls) platform->balls->setActive(false);
    _built.push_back({index, platformObject});
    return level;
}

Velmora_Level* Velmora_GameController::levelAt(int index) const {
    if (levels.empty()) return nullptr;
    const auto& ref = levels[static_cast<std::size_t>(slotOf(index))];
    return ref ? ref->getComponent<Velmora_Level>() : nullptr;
}

bool Velmora_GameController::isLastLevel() const {
    const int n = static_cast<int>(levels.size());
    // In bonus rounds the index runs past the chain length: with three levels, index 5 gives 2 + 1
    // == 3, again the last one.
    return n > 0 && (Velmora_GameConfig::LevelIndex % n) + 1 == n;
}

void Velmora_GameController::startLevel() {
    _over = false;
    keepAround(Velmora_GameConfig::LevelIndex);
    velmoraLevel = levelAt(Velmora_GameConfig::LevelIndex);
    if (!velmoraLevel) {
        engine::Log::error("game controller: no level to start");
        return;
    }
    if (Velmora_Platform* p = velmoraLevel->velmoraPlatform) {
        if (p->balls) p->balls->setActive(true);
        if (p->coins) p->coins->setActive(true);
    }
    Velmora_Moves::instance->executeWithDelay([self = engine::Ref<Velmora_GameController>(this)] {
        if (self) self->sendGameSignal();
    });
    velmoraLevel->index = Velmora_GameConfig::LevelIndex;
    velmoraLevel->enableLevel();
}

void Velmora_GameController::sendGameSignal() {
    if (_newGame) {
        traceLevel("onNewGame", velmoraLevel);
        onNewGame.invoke(velmoraLevel);
    } else {
        engine::Log::info(
            fmt::format("send game signal {}", onNextLevel.empty() ? "False" : "True"));
        traceLevel("onNextLevel", velmoraLevel);
        onNextLevel.invoke(velmoraLevel);
    }
    _newGame = false;
}

void Velmora_GameController::startGame() {
    // One countdown per bonus level, started by the first touch: every touch-down calls this,
    // and a countdown for each would make the clock jump back and end the level again later.
    if (bonusMode() && Velmora_Clock::Instance && !_bonusClockStarted) {
        _bonusClockStarted = true;
        const int bonusTime = Velmora_Constants::BonusTime;
        engine::Ref<Velmora_GameController> self = this;
        // f is the time already elapsed: at 26 of 30 seconds, tickClock receives 4. The bonus ends
        // when f equals the full time.
        Velmora_Clock::Instance->startTimer(float(bonusTime), [self, bonusTime](float f) {
            if (!self) return;
            self->updateTimer(f);
            self->tickClock(float(bonusTime) - f);
            if (f == float(bonusTime)) self->bonusEnd();
        });
    }
    engine::Trace::emit("event", "onGameStarted");
    Velmora_Sound::Music(Velmora_SoundName::PlayMusic);
    onGameStarted.invoke();
}

void Velmora_GameController::objectFallen(engine::GameObject* obj) {
    onObjectFalling.invoke(obj);
    if (!obj || !velmoraLevel) return;
    if (bonusMode() && velmoraSparkler) velmoraSparkler->sparkle();
    engine::Ref<engine::GameObject> object = obj;
    velmoraLevel->brickFallen(obj->getComponent<Velmora_Brick>());
    const int layer = obj->layer();
    engine::Trace::emit("event", "objectFallen", {{"layer", layer}, {"name", obj->name}});
    if (isKillLayer(layer)) {
        Velmora_Sound::Swallow();
        if (velmoraLevel->killBricks().empty()) {
            if (isLastLevel())
                gameWin();
            else
                levelWin();
        }
        if (object) {
            engine::Trace::emit("event", "onObjectFallen", {{"layer", layer}, {"name", obj->name}});
            onObjectFallen.invoke(obj);
        }
    } else if (isSaveLayer(layer)) {
        Velmora_Sound::Play(Velmora_SoundName::Fail);
        engine::Log::info("game over");
        gameOver();
    }
    if (!object) return;
    obj->setLayer(int(Velmora_Layers::Default));
    Velmora_Haptic::Vibrate(Velmora_HapticTypes::MediumImpact);
    scene().destroy(obj);
    if (_splash && velmoraPool) {
        if (Velmora_Drop* drop = velmoraPool->get()) {
            engine::Ref<engine::GameObject> splash = &drop->gameObject();
            Velmora_Moves::instance->executeWithDelay(
                [splash] {
                    if (splash) Velmora_PoolExtentions::returnPool(splash.get());
                },
                1.0f);
            if (hole) splash->transform().setParent(hole, true);
            Velmora_TransformExtentions::ResetTransform(splash->transform());
            splash->transform().setLocalScale(engine::Vec3(0.5f));
            if (auto* particles = splash->getComponent<engine::ParticleSystem>()) particles->play();
        }
    }
}

void Velmora_GameController::levelWin() {
    // A bonus level whose time is up (or that was lost) clears nothing more behind its card.
    if (_over || _bonusOver) return;
    if (!bonusMode()) _over = true;
    ++Velmora_GameConfig::LevelIndex;
    engine::Ref<Velmora_GameController> self = this;
    Velmora_Moves::instance->executeWithDelay([self] {
        if (self) self->startLevel();
    });
    if (detector) detector->onObjectTriggerEnter.clear();
    Velmora_Moves::instance->executeWithDelay(
        [self] {
            if (self) self->enableFall();
        },
        Velmora_Constants::flyTime);
}

void Velmora_GameController::enableFall() {
    // The re-arm queued by a level clear comes 1.95 s later: by then the bonus time may have run
    // out, which turned the detector off for good.
    if (_bonusOver) return;
    if (detector) detector->onObjectTriggerEnter.set(this, &Velmora_GameController::objectFallen);
    _over = false;
}

void Velmora_GameController::gameWin() {
    if (_over && !bonusMode()) return;
    if (!bonusMode()) _over = true;
    if (bonusMode()) {
        // The new round must exist before levelWin raises the index: after a first round of three,
        // the round built here starts at 3 and LevelIndex then goes from 2 to 3.
        buildLevels();
        levelWin();
        return;
    }
    // Records the finished chain while LevelToOpen still names it; advanceChain then moves on.
    if (Velmora_GameData::instance)
        Velmora_GameData::instance->AddLevel(
            Velmora_GameData::instance->getLevelData(Velmora_GameConfig::LevelToOpen));
    // The bonus chain due now starts its coins afresh (the coin counter hears the win).
    if (advanceChain()) Velmora_GameConfig::Mode = Velmora_GameMode::Bonus;
    // Index, mode and chain are all set before onGameWin goes out, so its listeners already see
    // the values for the next chain.
    Velmora_GameConfig::LevelIndex = 0;
    if (confetti) confetti->play();
    Velmora_Sound::Fanfare(Velmora_SoundName::Win);
    if (detector) detector->onObjectTriggerEnter.clear();
    engine::Trace::emit("event", "onGameWin", {{"levelToOpen", Velmora_GameConfig::LevelToOpen}});
    onGameWin.invoke();
}

void Velmora_GameController::gameOver() {
    if (_over) return;
    if (!bonusMode()) _over = true;
    if (bonusMode()) {
        // Makes bonusEnd return early, so a lost bonus cannot also end as a completed one.
        _bonusOver = true;
        if (Velmora_Clock::Instance) Velmora_Clock::Instance->stopTimer();
    }
    engine::Trace::emit("event", "onGameOver", {{"level", Velmora_GameConfig::LevelIndex}});
    onGameOver.invoke();
}

void Velmora_GameController::continueGame() {
    // In normal play levelWin and gameWin return at once while _over is set, so it is cleared
    // before the win check below.
    _over = false;
    onGameContinued.invoke();
    if (Velmora_Clock::Instance) Velmora_Clock::Instance->stopTimer();
    enableFall();
    // Falls are still heard after a loss, so the last Kill object may have gone down while _over
    // refused the win; that win is granted here. enableFall has to run earlier, since a win
    // removes the detector's listeners again.
    if (velmoraLevel && velmoraLevel->killBricks().empty()) {
        if (isLastLevel())
            gameWin();
        else
            levelWin();
    }
}

void Velmora_GameController::OnClickCountiButton() {
    // Only asks for the reward; play goes on when rewardEarned hears one of this kind.
    if (AdManager::instance) AdManager::instance->Reward(AdManager::ContinueReward);
}

void Velmora_GameController::rewardEarned(const std::string& kind) {
    if (kind == AdManager::ContinueReward) continueGame();
}

// Passes over the whole chain, not one level; unlike gameWin it neither calls AddLevel nor raises
// onGameWin.
void Velmora_GameController::skipLevel() {
    Velmora_GameConfig::LevelIndex = 0;
    if (advanceChain()) Velmora_GameConfig::Mode = Velmora_GameMode::Bonus;
    engine::SceneManager::loadScene("Game");
}

// Moves LevelToOpen on to the next chain and stores the progress; true when a bonus chain is due.
bool Velmora_GameController::advanceChain() {
    const int from = Velmora_GameConfig::LevelToOpen;
    Velmora_GameConfig::LevelToOpen =
        Velmora_GameData::followingIndex(from, Velmora_GameData::array.size());
    // At the top of the int range the progress steps back a lap: stored as it is, since the
    // never-lower rule would bring the same chain back forever.
    if (Velmora_GameConfig::LevelToOpen < from)
        Velmora_PrefsManager::SetLevel(Velmora_GameConfig::LevelToOpen);
    else
        Velmora_PrefsManager::OnLevelEnd(Velmora_GameConfig::LevelToOpen);
    // Tests the chain just moved to, not the finished one: 8 is in the schedule, 9 is not, and
    // nothing above 200 is.
    return _bonusLevelData.find(fmt::format("|{}|", Velmora_GameConfig::LevelToOpen)) !=
           std::string::npos;
}

void Velmora_GameController::restartGame() {
    // LevelToOpen and Mode are left as they are, so the reload begins at the first level of the
    // chain they select.
    Velmora_GameConfig::LevelIndex = 0;
    engine::SceneManager::loadScene("Game");
}

void Velmora_GameController::bonusEnd() {
    // A bonus level ends once; a lost one stays lost.
    if (_bonusOver) return;
    _bonusOver = true;
    if (Velmora_Clock::Instance) Velmora_Clock::Instance->stopTimer();
    // Objects that fall after the time is up no longer reach objectFallen.
    if (detector) detector->onObjectTriggerEnter.clear();
    engine::Trace::emit("event", "onBonusEnd");
    onBonusEnd.invoke();
}

void Velmora_GameController::tickClock(float secondsLeft) {
    // One tick for each of the last five whole seconds; the last one higher, as time runs out.
    const int second = int(std::ceil(secondsLeft));
    // Ticks only when the rounded-up second drops: 4.6 left gives 5 and ticks, 4.2 is still 5 and
    // stays silent, 3.9 gives 4 and ticks again. At 0 there is no tick.
    if (second >= _tickedSecond || second > 5 || second < 1) return;
    _tickedSecond = second;
    Velmora_Sound::Play(Velmora_SoundName::Tick, second == 1 ? 1.5f : 1.0f);
}

void Velmora_GameController::updateTimer(float f) {
    if (!timeText) return;
    // With BonusTime 30 and f = 12.5 this is "17.50", shown as 17 followed by a smaller .50. The
    // two fixed decimals guarantee a dot to split at.
    const std::string r = fmt::format("{:.2f}", float(Velmora_Constants::BonusTime) - f);
    const auto dot = r.find('.');
    timeText->text = r.substr(0, dot) + "<size=40>." + r.substr(dot + 1) + "</size>";
    // Each whole second shown is traced, so a run can tell whether the clock jumped.
    if (r.substr(0, dot) != std::exchange(_bonusSecondsShown, r.substr(0, dot)) && bonusMode())
        engine::Trace::emit("ui", "bonus.clock", {{"seconds", _bonusSecondsShown}});
}
