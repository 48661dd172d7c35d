// The preference store: typed values and defaults, kill safety, damaged files, SQL-safe keys.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/core/log.h"
#include "engine/prefs/preferences.h"

using engine::PreferenceStore;
namespace fs = std::filesystem;

namespace {

class PreferencesTest : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("velmora-prefs-" + std::to_string(::getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::string path = (dir / "prefs.sqlite").string();
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(PreferencesTest, TypedValuesDefaultsAndDeletion) {
    PreferenceStore store(path);
    EXPECT_EQ(store.getInt("level", 7), 7);
    EXPECT_EQ(store.getString("order", "|1,2"), "|1,2");
    store.setInt("level", 3);
    store.setString("order", "a'; DROP TABLE prefs; --");
    store.setString("key with 'quotes' and \"more\"", "x");
    EXPECT_EQ(store.getInt("level"), 3);
    EXPECT_EQ(store.getString("order"), "a'; DROP TABLE prefs; --");
    EXPECT_EQ(store.getString("key with 'quotes' and \"more\""), "x");
    EXPECT_EQ(store.getString("level", "none"), "none") << "an int does not read as a string";
    EXPECT_EQ(store.getInt("order", -1), -1);
    store.deleteKey("level");
    EXPECT_FALSE(store.has("level"));
    EXPECT_EQ(store.entries().size(), 2u);
    store.deleteAll();
    EXPECT_TRUE(store.entries().empty());
}

TEST_F(PreferencesTest, WriteListenerHearsEveryWriteAfterItReachedTheFile) {
    PreferenceStore store(path);
    std::vector<int> seen;  // the stored level, read back from a second connection, at each call
    store.setWriteListener([&] { seen.push_back(PreferenceStore(path).getInt("level", -1)); });
    store.setInt("level", 4);
    store.setString("order", "|1,2");
    (void)store.getInt("level");  // reads are not writes
    store.deleteKey("level");
    store.setInt("level", 9);
    store.deleteAll();
    EXPECT_EQ(seen, (std::vector<int>{4, 4, -1, 9, -1}));
}

TEST_F(PreferencesTest, ValuesSurviveReopening) {
    { PreferenceStore(path).setInt("coins", 42); }
    EXPECT_EQ(PreferenceStore(path).getInt("coins"), 42);
}

TEST_F(PreferencesTest, EveryReturnedWriteSurvivesSigkill) {
    int pipeFd[2];
    ASSERT_EQ(::pipe(pipeFd), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeFd[0]);
        PreferenceStore store(path);
        for (int i = 1;; ++i) {
            store.setInt("counter", i);
            store.setString("text", std::to_string(i));
            // Tell the parent which write has returned.
            if (::write(pipeFd[1], &i, sizeof i) != sizeof i) ::_exit(1);
        }
    }
    ::close(pipeFd[1]);
    int lastAcked = 0, value = 0;
    while (lastAcked < 300 && ::read(pipeFd[0], &value, sizeof value) == sizeof value) lastAcked = value;
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    while (::read(pipeFd[0], &value, sizeof value) == sizeof value) lastAcked = value;
    ::close(pipeFd[0]);
    ASSERT_GE(lastAcked, 300);
    PreferenceStore reopened(path);
    EXPECT_GE(reopened.getInt("counter"), lastAcked);
    EXPECT_GE(std::stoi(reopened.getString("text", "0")), lastAcked);
}

TEST_F(PreferencesTest, DamagedFileIsSetAsideAndDefaultsComeBack) {
    {
        std::ofstream junk(path, std::ios::binary);
        junk << std::string(4096, '\x5a') << "definitely not a database";
    }
    engine::LogCapture log;
    PreferenceStore store(path);
    EXPECT_TRUE(log.contains("damaged"));
    EXPECT_EQ(store.getInt("level", 0), 0);
    store.setInt("level", 5);
    EXPECT_EQ(PreferenceStore(path).getInt("level"), 5);
    int asides = 0;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".damaged-") != std::string::npos) ++asides;
    EXPECT_EQ(asides, 1);
}

TEST_F(PreferencesTest, UnwritableLocationFallsBackToMemory) {
    engine::LogCapture log;
    PreferenceStore store("/proc/velmora-cannot-be-here/prefs.sqlite");
    store.setInt("level", 2);
    EXPECT_EQ(store.getInt("level"), 2);
    EXPECT_TRUE(log.contains("in memory"));
}

}  // namespace
