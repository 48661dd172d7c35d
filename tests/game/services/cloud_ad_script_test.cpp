// The cloud loader against real servers on loopback (nginx with a generated tree, and one that
// misbehaves): the bounded draw, records into the package, the ad front's interval, the last
// good values when the database cannot be reached, and nothing left behind.
#include "game/services/cloud_ad_script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/prefs/preferences.h"
#include "game/services/ad_manager.h"
#include "game/services/fake_services.h"
#include "platform/cloud/cloud_settings.h"
#include "platform/promo/promo_package.h"
#include "platform/reachability/reachability_service.h"
#include "tests/platform/cloud_test_servers.h"

namespace {

struct CloudGame {
    engine::Engine engine;
    FakeServices services;
    AdManager* front = nullptr;
    CloudAdScript* script = nullptr;

    explicit CloudGame(const std::string& base) {
        CloudSettings::setCommandLineAddress(base);
        cloudtest::startOnline();
    }

    void start() {
        front = engine.scene().createObject("ads")->addComponent<AdManager>();
        front->intervalTime = 30;
        front->timer = 7;
        script = engine.scene().createObject("cloud")->addComponent<CloudAdScript>();
        script->limits = {.connectTimeoutMs = 800, .totalTimeoutMs = 1200, .maxBytes = 64 * 1024};
    }
    /// Runs frames (the virtual clock) while the network answers in real time.
    bool runUntil(const std::function<bool()>& done, double seconds = 10) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            engine.frame();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    /// Runs frames up to `t` seconds of the virtual clock, or until done(); the clock stands
    /// still while a read is in flight, so the network answers as if at once.
    bool runTo(double t, const std::function<bool()>& done = {}) {
        while (engine::Time::realtimeSinceStartup() < t) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (script->pendingReads() > 0 && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            engine.frame();
            if (done && done()) return true;
        }
        return !done || done();
    }
    /// Until the refresh was asked for and every read has been delivered (a finished transfer's
    /// completion may still wait in the main-thread queue for the next frame).
    bool settle() {
        return runUntil([&] {
            return script->refreshRequested() && script->pendingReads() == 0 &&
                   engine::MainThreadQueue::shared().pending() == 0;
        });
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& r : services.promo.list) out.push_back(r.m_Name);
        return out;
    }
};

int linesWith(const engine::LogCapture& log, const std::string& fragment) {
    return int(std::count_if(log.lines().begin(), log.lines().end(), [&](const std::string& l) {
        return l.find(fragment) != std::string::npos;
    }));
}

TEST(CloudAdScript, ReadsThreeDistinctGamesOfFiveAndTheIntervalFromNginx) {
    REQUIRE_CLOUD_SERVERS();
    CloudGame g(cloudtest::nginxBase());
    g.start();
    ASSERT_TRUE(g.settle());
    EXPECT_EQ(g.script->natives, 5);
    EXPECT_EQ(g.script->numOfAdsValue(), 3);
    ASSERT_EQ(g.script->usedN.size(), 3u);
    const std::set<int> used(g.script->usedN.begin(), g.script->usedN.end());
    EXPECT_EQ(used.size(), 3u);
    EXPECT_GE(*used.begin(), 1);
    EXPECT_LE(*used.rbegin(), 5);
    EXPECT_EQ(g.script->Jsons.size(), 3u);
    EXPECT_EQ(g.services.promo.refreshed, 1);
    std::set<std::string> expected, got;
    for (int n : used) expected.insert("Served Game " + std::to_string(n));
    for (const auto& name : g.names()) got.insert(name);
    EXPECT_EQ(got, expected);
    // Relative image addresses are resolved against the database.
    EXPECT_EQ(g.services.promo.list[0].m_ImageUrls.rfind(cloudtest::nginxBase() + "/images/", 0),
              0u);
    EXPECT_FLOAT_EQ(g.front->intervalTime, 45);
    EXPECT_GT(g.front->timer, 44) << "the pause starts when the value arrives";
    EXPECT_LE(g.front->timer, 45);
    // The last good values are kept.
    EXPECT_EQ(engine::Prefs::getInt(CloudAdScript::LastNativesKey), 5);
    EXPECT_EQ(engine::Prefs::getInt(CloudAdScript::LastNumOfAdsKey), 3);
    EXPECT_EQ(engine::Prefs::getInt(CloudAdScript::LastIntervalKey), 45);
    for (int n : used) {
        // Stored with its image resolved, so another database address cannot misplace it.
        const auto kept = nlohmann::json::parse(engine::Prefs::getString(
            CloudAdScript::LastRecordKeyPrefix + ("native" + std::to_string(n))));
        EXPECT_EQ(kept.at("m_Name"), "Served Game " + std::to_string(n));
        EXPECT_EQ(kept.at("m_ImageUrls"),
                  cloudtest::nginxBase() + "/images/game" + std::to_string(n) + ".png");
    }
}

// More games asked for than nodes exist, nodes missing or empty: the draw stops at the node
// count, and only real records reach the package.
TEST(CloudAdScript, CountsLargerThanTheNodesAndEmptyNodesAddNoEmptyRecord) {
    REQUIRE_CLOUD_SERVERS();
    struct Case {
        const char* fault;
        std::size_t draws;
        std::vector<std::string> names;
    };
    for (const Case& c : {Case{"overcount", 9, {"Node 1", "Node 2", "Node 3"}},
                          Case{"empty", 3, {"Loop Lagoon"}}}) {
        SCOPED_TRACE(c.fault);
        CloudGame g(cloudtest::faultBase(c.fault));
        engine::LogCapture log;
        g.start();
        ASSERT_TRUE(g.settle());
        EXPECT_EQ(g.script->usedN.size(), c.draws);
        auto names = g.names();
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.names);
        for (const auto& r : g.services.promo.list) EXPECT_FALSE(r.m_Name.empty());
        EXPECT_EQ(g.services.promo.refreshed, 1);
    }
}

// Values that are not whole numbers change nothing; with nothing to fetch the refresh is asked
// for at once.
TEST(CloudAdScript, NonNumericValuesKeepTheDefaultsAndNothingIsFetched) {
    REQUIRE_CLOUD_SERVERS();
    CloudGame g(cloudtest::faultBase("nonnumeric"));
    engine::LogCapture log;
    g.start();
    ASSERT_TRUE(g.settle());
    // Not whole numbers: the fields keep their defaults and nothing is fetched.
    EXPECT_EQ(g.script->natives, 0);
    EXPECT_EQ(g.script->numOfAdsValue(), 3);
    EXPECT_TRUE(g.script->usedN.empty());
    EXPECT_TRUE(g.services.promo.list.empty());
    EXPECT_EQ(g.services.promo.refreshed, 1);
    EXPECT_LE(g.front->timer, 7) << "no cloud value restarted the pause";
    EXPECT_FLOAT_EQ(g.front->intervalTime, 30);
    EXPECT_EQ(linesWith(log, "addtype/native"), 1);
    EXPECT_EQ(linesWith(log, "addtype/numofads"), 1);
    EXPECT_EQ(linesWith(log, "adconfig/glimvat"), 1);
    EXPECT_FALSE(engine::Prefs::has(CloudAdScript::LastNativesKey));
}

// A database that cannot be reached or answers nonsense: the game keeps playing, each read
// logs once, the last good values stand in, and no read or thread outlives the loader.
TEST(CloudAdScript, UnreachableDatabaseFallsBackToTheLastGoodValues) {
    REQUIRE_CLOUD_SERVERS();
    const std::string cached =
        R"({"m_Name":"Cached Comet","m_Color":"#112233","m_ChanceWeight":2})";
    for (const char* fault : {"stall", "e500", "garbage", "truncated", "huge"}) {
        SCOPED_TRACE(fault);
        {
            CloudGame g(cloudtest::faultBase(fault));
            engine::Prefs::setInt(CloudAdScript::LastNativesKey, 1);
            engine::Prefs::setInt(CloudAdScript::LastNumOfAdsKey, 1);
            engine::Prefs::setInt(CloudAdScript::LastIntervalKey, 33);
            engine::Prefs::setString(std::string(CloudAdScript::LastRecordKeyPrefix) + "native1",
                                     cached);
            engine::LogCapture log;
            g.start();
            const auto framesBefore = engine::Time::frameCount();
            ASSERT_TRUE(g.settle());
            if (std::string(fault) == "stall") {
                EXPECT_GT(engine::Time::frameCount(), framesBefore + 30)
                    << "frames ran on while the reads waited";
            }
            EXPECT_EQ(g.script->natives, 1);
            EXPECT_EQ(g.script->numOfAdsValue(), 1);
            EXPECT_FLOAT_EQ(g.front->intervalTime, 33);
            EXPECT_GT(g.front->timer, 33 - engine::Time::time() - 0.1)
                << "the pause restarted when the last good value stood in";
            EXPECT_EQ(g.names(), std::vector<std::string>{"Cached Comet"});
            for (const char* path :
                 {"'addtype/native'", "'addtype/numofads'", "'adconfig/glimvat'"})
                EXPECT_EQ(linesWith(log, path), 1) << path;
        }
        EXPECT_EQ(HttpClient::liveWorkers(), 0);
    }
}

// Forced offline, an http database is not even asked: the last good values come at once.
TEST(CloudAdScript, OfflineUsesTheLastGoodValuesWithoutARequest) {
    REQUIRE_CLOUD_SERVERS();
    CloudGame g(cloudtest::faultBase("stall"));
    ReachabilityService::current().setForcedOffline(true);
    engine::Prefs::setInt(CloudAdScript::LastNativesKey, 4);
    engine::Prefs::setInt(CloudAdScript::LastNumOfAdsKey, 0);
    engine::Prefs::setInt(CloudAdScript::LastIntervalKey, 12);
    g.start();
    ASSERT_TRUE(g.runUntil([&] { return g.script->refreshRequested(); }, 2));
    EXPECT_LT(engine::Time::frameCount(), 10u);
    EXPECT_EQ(g.script->natives, 4);
    EXPECT_EQ(g.script->numOfAdsValue(), 0);
    EXPECT_FLOAT_EQ(g.front->intervalTime, 12);
    EXPECT_TRUE(g.services.promo.list.empty());
}

TEST(CloudAdScript, WithoutLastGoodValuesAFailedDatabaseKeepsTheDefaults) {
    REQUIRE_CLOUD_SERVERS();
    CloudGame g(cloudtest::faultBase("e500"));
    g.start();
    ASSERT_TRUE(g.settle());
    EXPECT_EQ(g.script->natives, 0);
    EXPECT_EQ(g.script->numOfAdsValue(), 3);
    EXPECT_LE(g.front->timer, 7) << "no cloud value restarted the pause";
    EXPECT_FLOAT_EQ(g.front->intervalTime, 30);
    EXPECT_TRUE(g.services.promo.list.empty());
}

// The loader gone (the run ends) with every read stalled: nothing is left running and no late
// completion touches anything.
TEST(CloudAdScript, EndingTheRunWithReadsStalledLeavesNothingBehind) {
    REQUIRE_CLOUD_SERVERS();
    {
        CloudGame g(cloudtest::faultBase("stall"));
        g.start();
        g.script->limits.totalTimeoutMs = 60000;
        g.runUntil([] { return false; }, 0.2);
        EXPECT_EQ(g.script->pendingReads(), 3u);
        EXPECT_FALSE(g.script->refreshRequested());
    }
    EXPECT_EQ(HttpClient::liveWorkers(), 0);
    EXPECT_EQ(engine::MainThreadQueue::shared().pending(), 0u);
}

// Every node nested 100,000 levels: the reads fail (no crash), and the defaults stand.
TEST(CloudAdScript, DeeplyNestedRepliesFailAndTheGamePlaysOn) {
    REQUIRE_CLOUD_SERVERS();
    CloudGame g(cloudtest::faultBase("deep"));
    engine::LogCapture log;
    g.start();
    g.script->limits.maxBytes = 256 * 1024;  // the 200 KB replies arrive whole
    ASSERT_TRUE(g.settle());
    EXPECT_EQ(g.script->natives, 0);
    EXPECT_FLOAT_EQ(g.front->intervalTime, 30);
    EXPECT_TRUE(log.contains("nested deeper"));
}

// An http database's records may not point their images at the device's own files.
TEST(CloudAdScript, ARemoteRecordCannotNameALocalFileAsItsImage) {
    REQUIRE_CLOUD_SERVERS();
    CloudGame g(cloudtest::faultBase("localfile"));
    g.start();
    ASSERT_TRUE(g.settle());
    ASSERT_EQ(g.services.promo.list.size(), 3u);
    for (const PromoRecord& r : g.services.promo.list) {
        SCOPED_TRACE(r.m_Name);
        EXPECT_EQ(r.m_ImageUrls, "");
        const auto kept = nlohmann::json::parse(engine::Prefs::getString(
            CloudAdScript::LastRecordKeyPrefix + ("native" + r.m_Name.substr(6))));
        EXPECT_EQ(kept.at("m_ImageUrls"), "");
    }
}

// A burst of records, half of them 200 KB, over a store that already keeps 40 last good
// records: the large ones are refused, the others' fields are bounded, no frame takes more than
// a few records, and the store keeps at most its bound of last good ones, the oldest out first.
TEST(CloudAdScript, ARecordBurstIsBoundedAndTakenAFewAFrame) {
    REQUIRE_CLOUD_SERVERS();
    CloudGame g(cloudtest::faultBase("burst"));
    const std::string prefix = CloudAdScript::LastRecordKeyPrefix;
    nlohmann::json earlier = nlohmann::json::array();
    for (int i = 1; i <= 40; ++i) {
        const std::string node = "earlier" + std::to_string(i);
        engine::Prefs::setString(prefix + node, R"({"m_Name":"Earlier"})");
        earlier.push_back(node);
    }
    engine::Prefs::setString(CloudAdScript::KeptRecordsKey, earlier.dump());
    g.start();
    g.script->limits.maxBytes = 256 * 1024;
    std::size_t most = 0, before = 0;
    ASSERT_TRUE(g.runUntil(
        [&] {
            const std::size_t now = g.services.promo.list.size();
            most = std::max(most, now > before ? now - before : 0);
            before = now;
            return g.script->refreshRequested();
        },
        60));
    ASSERT_EQ(std::min(g.script->numOfAdsValue(), g.script->natives), CloudAdScript::MaxOffered);
    std::set<std::string> taken;
    for (int n : g.script->usedN)
        if (n % 2 == 0) taken.insert("native" + std::to_string(n));
    EXPECT_EQ(g.services.promo.list.size(), taken.size()) << "only the records within size";
    EXPECT_LE(most, std::size_t(CloudAdScript::MaxRecordsPerFrame));
    for (const PromoRecord& r : g.services.promo.list) {
        EXPECT_EQ(r.m_Name.rfind("Long ", 0), 0u) << r.m_Name.substr(0, 40);
        EXPECT_LE(r.m_Name.size(), PromoRecord::MaxNameBytes);
        EXPECT_LE(r.m_Description.size(), PromoRecord::MaxDescriptionBytes);
        EXPECT_EQ(r.m_AndroidUrl, "");
        EXPECT_EQ(r.m_Color, "");
    }
    std::set<std::string> keptKeys;
    std::size_t keptBytes = 0;
    for (const auto& e : engine::Prefs::store().entries())
        if (e.key.rfind(prefix, 0) == 0) {
            keptKeys.insert(e.key.substr(prefix.size()));
            keptBytes += std::get<std::string>(e.value).size();
        }
    EXPECT_EQ(keptKeys.size(), CloudAdScript::MaxKeptRecords);
    EXPECT_LE(keptBytes, CloudAdScript::MaxKeptRecords * PromoRecord::MaxJsonBytes);
    for (const auto& node : taken) EXPECT_TRUE(keptKeys.count(node)) << node;
    EXPECT_FALSE(keptKeys.count("earlier1")) << "the oldest goes first";
    const auto index =
        nlohmann::json::parse(engine::Prefs::getString(CloudAdScript::KeptRecordsKey));
    EXPECT_EQ(std::set<std::string>(index.begin(), index.end()), keptKeys);
}

// A tampered store: a kept record far larger than any record is dropped, not taken.
TEST(CloudAdScript, AnOversizedKeptRecordIsDroppedNotTaken) {
    REQUIRE_CLOUD_SERVERS();
    CloudGame g(cloudtest::faultBase("e500"));
    engine::Prefs::setInt(CloudAdScript::LastNativesKey, 1);
    engine::Prefs::setInt(CloudAdScript::LastNumOfAdsKey, 1);
    const std::string key = std::string(CloudAdScript::LastRecordKeyPrefix) + "native1";
    engine::Prefs::setString(
        key, R"({"m_Name":"Big","m_Description":")" + std::string(1 << 20, 'x') + R"("})");
    engine::LogCapture log;
    g.start();
    ASSERT_TRUE(g.settle());
    EXPECT_TRUE(g.services.promo.list.empty());
    EXPECT_FALSE(engine::Prefs::has(key));
    EXPECT_TRUE(log.contains("too large"));
}

TEST(CloudAdScript, ASecondLoaderRemovesItselfAndTheFirstSurvivesSceneLoads) {
    CloudGame g(CloudSettings::embeddedAddress());
    g.start();
    CloudAdScript* second =
        g.engine.scene().createObject("cloud again")->addComponent<CloudAdScript>();
    (void)second;
    g.engine.frame();
    EXPECT_EQ(g.engine.scene().findObjectsOfType<CloudAdScript>().size(), 1u);
    EXPECT_EQ(CloudAdScript::Instance, g.script);
    ASSERT_TRUE(g.settle());
    EXPECT_EQ(g.services.promo.list.size(), 3u)
        << "the embedded tree offers three of its five games";
}

// The cloud host is down at start and comes up 60 s later: the device stays online, so
// interstitials still show; the failed reads are made again 30 s, then 60 s later, and the
// values are taken when they come: the interval paces the next interstitial and the promoted
// games replace what stood in for them.
TEST(CloudAdScript, AHostDownAtStartIsReadAgainAndItsValuesAreTakenWhenItComesUp) {
    REQUIRE_CLOUD_SERVERS();
    for (const bool lastGood : {false, true}) {
        SCOPED_TRACE(lastGood ? "with last good values" : "first run");
        cloudtest::LateHost host;
        ASSERT_FALSE(host.port.empty());
        CloudGame g(host.base("late"));
        if (lastGood) {
            engine::Prefs::setInt(CloudAdScript::LastNativesKey, 1);
            engine::Prefs::setInt(CloudAdScript::LastNumOfAdsKey, 1);
            engine::Prefs::setInt(CloudAdScript::LastIntervalKey, 33);
            engine::Prefs::setString(std::string(CloudAdScript::LastRecordKeyPrefix) + "native1",
                                     R"({"m_Name":"Cached Comet","m_ChanceWeight":2})");
        }
        engine::LogCapture log;
        g.start();
        g.runTo(59);
        EXPECT_EQ(linesWith(log, "'addtype/native' failed"), 2) << "read at 0 s and 30 s";
        EXPECT_EQ(linesWith(log, "'native1' failed"), lastGood ? 2 : 0);
        EXPECT_TRUE(ReachabilityService::current().hasConnection());
        EXPECT_EQ(g.names(),
                  lastGood ? std::vector<std::string>{"Cached Comet"} : std::vector<std::string>{});
        EXPECT_FLOAT_EQ(g.front->intervalTime, lastGood ? 33 : 30);
        const int shownWhileDown = g.services.ads.interstitials;
        g.front->Inter();
        EXPECT_EQ(g.services.ads.interstitials, shownWhileDown + 1)
            << "a host that is down does not turn advertisements off";

        ASSERT_TRUE(host.up());
        // The third read, 60 s after the second, finds the host up.
        ASSERT_TRUE(g.runTo(100, [&] { return g.names().size() == 2; }));
        EXPECT_NEAR(engine::Time::realtimeSinceStartup(), 90, 1.5);
        auto names = g.names();
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"Late 1", "Late 2"}));
        EXPECT_FLOAT_EQ(g.front->intervalTime, 20);
        EXPECT_EQ(engine::Prefs::getInt(CloudAdScript::LastNativesKey), 2);

        // The interval that came paces the next interstitial.
        const double arrived = engine::Time::realtimeSinceStartup();
        const int shown = g.services.ads.interstitials;
        g.runTo(arrived + 18);
        const int refreshes = g.services.promo.refreshed;
        EXPECT_GE(refreshes, 2) << "the package refreshed with the games that came";
        g.front->Inter();
        EXPECT_EQ(g.services.ads.interstitials, shown) << "not before the 20 s interval";
        g.runTo(arrived + 21);
        g.front->Inter();
        EXPECT_EQ(g.services.ads.interstitials, shown + 1) << "shown once due";

        // Nothing is read again once everything came.
        g.runTo(arrived + 200);
        EXPECT_EQ(linesWith(log, "cloud read '"), lastGood ? 8 : 6) << "no read failed after";
        EXPECT_EQ(g.services.promo.refreshed, refreshes);
        EXPECT_EQ(g.script->pendingReads(), 0u);
    }
}

// Reads refused while the device had no connection are made within a second of its return,
// not after the whole wait.
TEST(CloudAdScript, ReadsRefusedOfflineAreMadeSoonAfterTheDeviceIsBack) {
    REQUIRE_CLOUD_SERVERS();
    CloudGame g(cloudtest::nginxBase());
    bool deviceUp = false;
    ReachabilityService::install(
        std::make_unique<StandInReachabilityService>([&] { return deviceUp; }));
    g.start();
    g.runTo(10);
    EXPECT_EQ(g.script->natives, 0);
    deviceUp = true;
    ASSERT_TRUE(g.runTo(20, [&] { return g.names().size() == 3; }));
    EXPECT_LT(engine::Time::realtimeSinceStartup(), 11.5);
    EXPECT_EQ(g.script->natives, 5);
    EXPECT_FLOAT_EQ(g.front->intervalTime, 45);
}

// A million nodes and a million games offered: the counts are bounded, the draw stays quick
// and never repeats, and only the bounded number of records is read.
TEST(CloudAdScript, HugeCountsAreBoundedAndDrawnWithoutRepeats) {
    REQUIRE_CLOUD_SERVERS();
    CloudGame g(cloudtest::faultBase("hugecount"));
    engine::LogCapture log;
    g.start();
    ASSERT_TRUE(g.settle());
    EXPECT_EQ(g.script->natives, CloudAdScript::MaxNatives);
    EXPECT_EQ(g.script->numOfAdsValue(), CloudAdScript::MaxOffered);
    const std::set<int> used(g.script->usedN.begin(), g.script->usedN.end());
    EXPECT_EQ(g.script->usedN.size(), std::size_t(CloudAdScript::MaxOffered));
    EXPECT_EQ(used.size(), g.script->usedN.size()) << "no number drawn twice";
    EXPECT_GE(*used.begin(), 1);
    EXPECT_LE(*used.rbegin(), CloudAdScript::MaxNatives);
    EXPECT_EQ(g.names().size(), std::size_t(CloudAdScript::MaxOffered));
    EXPECT_TRUE(log.contains("'addtype/native' is 1000000; 10000 is the most taken"));
    EXPECT_TRUE(log.contains("'addtype/numofads' is 1000000; 20 is the most taken"));
}

// A record's name made to clear the terminal and forge a line reaches the log escaped, as one
// line, when the package shows it.
TEST(CloudAdScript, AForgedRecordNameReachesTheLogEscaped) {
    REQUIRE_CLOUD_SERVERS();
    CloudGame g(cloudtest::faultBase("forged"));
    const auto cache = std::filesystem::temp_directory_path() / "velmora-forged-images";
    CrossPromoService::install(std::make_unique<PromoPackage>(cache.string()));
    engine::LogCapture log;
    g.start();
    ASSERT_TRUE(g.settle());
    CrossPromoService::current().showPromotionNow();
    g.engine.frame();
    EXPECT_TRUE(log.contains("showing \\x1b[2J\\x1b[31mRED\\nwarning: forged line"));
    for (const auto& line : log.lines())
        for (unsigned char c : line) EXPECT_TRUE(c >= 0x20 && c != 0x7f) << line;
    CrossPromoService::current().closePromotion();
}

}  // namespace
