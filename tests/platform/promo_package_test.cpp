// The cross-promotion package: one scheduled showing at a time, the card with the chosen game,
// closing, opening only safe store addresses, saved names, and images decoded off the main
// thread, capped and cached on disk.
#include "platform/promo/promo_package.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "engine/app/application.h"
#include "engine/assets/assets.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/trace.h"
#include "engine/prefs/preferences.h"
#include "engine/render/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "platform/cloud/cloud_settings.h"
#include "platform/promo/promo_card.h"
#include "tests/engine/engine_context.h"
#include "tests/platform/cloud_test_servers.h"

namespace fs = std::filesystem;

namespace {

/// Reads the back key as the game's back handler does: a release seen through game input.
class GameBackKey : public engine::Component {
public:
    // Stays 0 when the card has used up the release, which is how a test tells that the game
    // behind it saw no back press.
    int presses = 0;

protected:
    void update() override {
        if (engine::Input::keyUp(engine::Key::Escape)) ++presses;
    }
};

// The defaults describe a game that may be shown: a weight above zero, a package that is not this
// app's and a web address. A test overrides just the field it is about.
PromoRecord game(const std::string& name, float weight = 1,
                 const std::string& url = "https://example.org/store/x",
                 const std::string& package = "org.example.x") {
    PromoRecord r;
    r.m_Name = name;
    r.m_Color = "#2bb5c9";
    r.m_Description = "A game.";
    r.m_AndroidUrl = url;
    r.m_PackageID = package;
    r.m_ChanceWeight = weight;
    return r;
}

// Pictures under the embedded address need no loopback server, so the tests using them run without
// the cloud fixture.
std::string embeddedImage(const char* name) {
    return CloudSettings::embeddedAddress() + "/images/" + name + ".png";
}

class PromoPackageTest : public ::testing::Test {
protected:
    // The process id keeps test processes that run side by side out of each other's cache folder.
    fs::path cache =
        fs::temp_directory_path() / ("velmora-promo-cache-" + std::to_string(::getpid()));
    // The engine is declared before the package, so it is built first and destroyed last.
    engine::Engine engine;
    PromoPackage package{cache.string()};

    // Tests in one process share the folder's name, so it is removed after each one and the next
    // starts with an empty cache.
    ~PromoPackageTest() override { fs::remove_all(cache); }

    // Advances game time without sleeping. The sums below count 60 frames to a second.
    void frames(int n) { engine.runFrames(std::uint64_t(n)); }
    /// Frames until cond holds, letting the network thread work in real time.
    bool framesUntil(const std::function<bool()>& cond, double seconds = 10) {
        // The deadline is real time because loading and decoding happen on other threads, which
        // game time does not wait for.
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!cond() && std::chrono::steady_clock::now() < end) {
            engine.frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Asked once more, so a condition met by the last frame still counts when the deadline has
        // passed. The condition runs many times and must bear that.
        return cond();
    }
    // Finds an object by its path below the card. The result is null when there is no card or no
    // such path, so tests can also check that something has gone.
    engine::Transform* part(const std::string& path) {
        PromoCard* c = package.card();
        return c ? c->gameObject().transform().find(path) : nullptr;
    }
    // Gives an empty string while no card is up, so a comparison with a name fails cleanly instead
    // of reading through null.
    std::string shownName() {
        engine::Transform* t = part("promotion/card/name");
        return t ? t->gameObject().getComponent<engine::Label>()->text : "";
    }
};

// Follows one showing from schedule to close, then repeats it with autoShow on. A second
// newPromotion must neither add a showing nor restart the delay.
TEST_F(PromoPackageTest, OneShowingIsScheduledAfterTheDelayAndClosingHidesIt) {
    package.addRecord(game("Tidal Tiles"), false);
    package.newPromotion();
    package.newPromotion();  // changes nothing
    EXPECT_TRUE(package.scheduled());
    // With a delay of d seconds the card is due at frame 60d. This stops five frames short and the
    // next step ends five frames past, so rounding in the frame time cannot decide the result.
    frames(int(package.showDelay * 60) - 5);
    EXPECT_EQ(package.showing(), nullptr) << "not before its delay";
    frames(10);
    ASSERT_NE(package.showing(), nullptr);
    EXPECT_EQ(shownName(), "Tidal Tiles");
    EXPECT_FALSE(package.scheduled());
    package.newPromotion();  // while one is on screen: nothing more
    EXPECT_FALSE(package.scheduled());

    package.closePromotion();
    // The frame is for the card's objects, which are looked up by path below. showing() is already
    // null straight after a close, as the close button test checks.
    frames(1);
    EXPECT_EQ(package.showing(), nullptr);
    EXPECT_EQ(part("promotion"), nullptr);
    EXPECT_FALSE(package.scheduled()) << "automatic showing is off";
    package.autoShow = true;
    package.newPromotion();
    frames(int(package.showDelay * 60) + 2);
    package.closePromotion();
    // No frame runs between the close and this check, so closing itself has to schedule the next
    // showing.
    EXPECT_TRUE(package.scheduled()) << "with automatic showing, closing schedules the next";
}

// The card's white body takes a press (it opens the store) but is no button face: a finger held
// or dragged across it leaves it white.
TEST_F(PromoPackageTest, TheCardsBodyDoesNotGreyUnderAFinger) {
    package.addRecord(game("Tidal Tiles"), false);
    package.showPromotionNow();
    frames(10);
    engine::Transform* body = part("promotion/card/body");
    ASSERT_NE(body, nullptr);
    auto* canvas = body->gameObject().getComponentInParent<engine::Canvas>();
    // The box is in canvas units and the pointer works in screen pixels, so its centre is
    // converted before it is pressed.
    const engine::Vec2 at = canvas->canvasToScreenPoint(
        body->gameObject().getComponent<engine::RectTransform>()->canvasBox().center());
    // Makes sure the press will reach the body's button. If another control lay on top, the body
    // would stay white for the wrong reason.
    ASSERT_EQ(engine::UiEventSystem::handlerAt(engine.scene(), at),
              body->gameObject().getComponent<engine::Button>());
    // The queue is reached through a reference taken before the source moves into the engine. The
    // source itself stays where it is on the heap, so the reference still holds afterwards.
    auto input = std::make_unique<testutil::QueuedInput>();
    auto& next = input->next;
    engine.addInputSource(std::move(input));
    next.push_back([at](engine::InputState& s) { s.pointerPress(at); });
    for (int i = 1; i <= 4; ++i)
        next.push_back([at, i](engine::InputState& s) {
            // The moves go 40, 80, 120 and 160 pixels to the right of the press.
            s.pointerMove(at + engine::Vec2(40.0f * float(i), 0));
        });
    // Five frames take the press and the four moves, one a frame. No release is queued, so the
    // finger is still down when the tint is read.
    frames(5);
    EXPECT_EQ(body->gameObject().getComponent<engine::Image>()->tint(), engine::Color::white());
}

// A showing the player asks for skips the delay and takes the place of the waiting automatic one.
// The back key then closes it, and a later automatic showing must wait its full delay again.
TEST_F(PromoPackageTest, APromotionThePlayerAskedForShowsAtOnceAndTheBackKeyClosesIt) {
    package.addRecord(game("Tidal Tiles"), false);
    package.newPromotion();  // the automatic one, still waiting for its delay
    package.showPromotionNow();
    ASSERT_NE(package.showing(), nullptr) << "no delay for a tap";
    EXPECT_FALSE(package.scheduled()) << "the waiting one is not shown on top";
    frames(1);
    EXPECT_EQ(shownName(), "Tidal Tiles");
    package.showPromotionNow();  // a second tap keeps the card on screen
    EXPECT_NE(part("promotion"), nullptr);

    auto keys = std::make_unique<testutil::QueuedInput>();
    auto& next = keys->next;
    engine.addInputSource(std::move(keys));
    next.push_back([](engine::InputState& s) { s.keyPress(engine::Key::Escape); });
    frames(1);
    EXPECT_NE(package.showing(), nullptr) << "the back key acts on release";
    // The listener is added after the press and before the release, since the release is what it
    // counts and what closes the card.
    auto* back = engine.scene().createObject("back")->addComponent<GameBackKey>();
    next.push_back([](engine::InputState& s) { s.keyRelease(engine::Key::Escape); });
    // The release arrives in the first frame. The second gives a release handed on late the chance
    // to reach the listener, and lets the card's objects go.
    frames(2);
    EXPECT_EQ(package.showing(), nullptr);
    EXPECT_EQ(back->presses, 0) << "the card's back press does not run the game's back action";
    EXPECT_EQ(part("promotion"), nullptr);

    package.newPromotion();  // the automatic showing keeps its delay
    frames(int(package.showDelay * 60) - 5);
    EXPECT_EQ(package.showing(), nullptr);
    frames(10);
    EXPECT_NE(package.showing(), nullptr);
}

TEST_F(PromoPackageTest, ClosingBeforeTheCardAppearsCancelsIt) {
    package.addRecord(game("Paper Peaks"), false);
    package.newPromotion();
    package.closePromotion();  // play started
    // Ten frames past the time the card was due, so a showing that was merely hidden or put off by
    // the close would be seen.
    frames(int(package.showDelay * 60) + 10);
    EXPECT_EQ(package.showing(), nullptr);
}

// What waits on a showing (the browser test does) reads it from the trace: "due" when it is
// scheduled, then one outcome.
TEST_F(PromoPackageTest, EachScheduledShowingIsTracedWithItsOutcome) {
    // One run of the package: whether it has a game to show, whether it is closed before the delay
    // ends, and the trace events expected in order.
    struct Case {
        bool records;
        bool closedEarly;
        std::vector<std::string> traced;
    };
    const Case cases[] = {
        {true, false, {"due", "shown"}},
        {false, false, {"due", "none due"}},
        {true, true, {"due", "cancelled"}},
    };
    const std::string path = ::testing::TempDir() + "promo_outcome_trace.jsonl";
    // The cases share one package and one trace path. Each expects only its own events, so opening
    // the trace has to start the file afresh.
    for (const Case& c : cases) {
        package.clearRecords();
        if (c.records) package.addRecord(game("Tidal Tiles"), false);
        // Opened before the showing is scheduled, because "due" is written at that moment.
        ASSERT_TRUE(engine::Trace::open(path));
        package.newPromotion();
        if (c.closedEarly) package.closePromotion();
        frames(int(package.showDelay * 60) + 10);
        // Closed before the file is read, so that every line has been written out.
        EXPECT_TRUE(engine::Trace::close());
        std::vector<std::string> traced;
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);) {
            const auto e = nlohmann::json::parse(line);
            // Refresh events carry the same kind but say nothing about a showing, so they are left
            // out of the comparison.
            if (e["kind"] == "promo" && e["name"] != "refresh") traced.push_back(e["name"]);
        }
        EXPECT_EQ(traced, c.traced)
            << "records " << c.records << ", closed early " << c.closedEarly;
        package.closePromotion();
        // Takes down the card the first case leaves up; with it still on screen the next
        // newPromotion would do nothing.
        frames(1);
    }
}

// First neither record may be shown, and the log says so. Then one eligible game joins them and
// has to be the choice every time.
TEST_F(PromoPackageTest, NeverPromotesThisAppOrAGameOfNoWeight) {
    package.addRecord(
        game("Ourselves", 5, "https://example.org/us", engine::Application::identifier()), false);
    package.addRecord(game("Weightless", 0), false);
    engine::LogCapture log;
    package.newPromotion();
    frames(int(package.showDelay * 60) + 2);
    EXPECT_EQ(package.showing(), nullptr);
    EXPECT_TRUE(log.contains("no promoted game to show"));
    package.addRecord(game("Neon Noodle", 1), false);
    // The choice depends on weight, so one round proves little. If this app's record with weight 5
    // could be drawn against weight 1, it would be missed with a chance of 1 in 6 a round, and
    // hardly ever twenty times running.
    for (int i = 0; i < 20; ++i) {
        package.newPromotion();
        frames(int(package.showDelay * 60) + 2);
        ASSERT_NE(package.showing(), nullptr);
        EXPECT_EQ(package.showing()->m_Name, "Neon Noodle");
        package.closePromotion();
    }
}

// Runs one tap on the play button for each address. Web and store schemes open; other schemes, an
// address with a space, an empty one and one with no host are refused.
TEST_F(PromoPackageTest, TapsOpenOnlyWebOrStoreAddresses) {
    struct Case {
        const char* address;
        bool opens;
    };
    for (const Case c :
         {Case{"https://example.org/store/apps/details?id=a", true},
          Case{"http://example.org/a", true}, Case{"market://details?id=a", true},
          Case{"itms-apps://apps.example/a", true}, Case{"file:///etc/passwd", false},
          Case{"javascript:alert(1)", false}, Case{"intent://x#Intent;end", false},
          Case{"https://x/a b", false}, Case{"", false}, Case{"https://", false}}) {
        SCOPED_TRACE(c.address);
        package.clearRecords();
        package.addRecord(game("Lantern Drift", 1, c.address), false);
        package.newPromotion();
        frames(int(package.showDelay * 60) + 2);
        // A game whose address will be refused still gets its card. The address matters only at
        // the tap.
        ASSERT_NE(package.showing(), nullptr);
        // Capturing starts once the card is up, so only what the tap logs is searched.
        engine::LogCapture log;
        engine::Transform* play = part("promotion/card/play/face");
        ASSERT_NE(play, nullptr);
        play->gameObject().getComponent<engine::Button>()->click();
        // For the empty address the text searched for is just the prefix, which would match any
        // opened address. The second operand makes that case count as not opened.
        EXPECT_EQ(log.contains(std::string("open url: ") + c.address) && *c.address, c.opens);
        EXPECT_EQ(log.contains("refused"), !c.opens);
        EXPECT_EQ(package.showing(), nullptr) << "a tap closes the card";
    }
}

TEST_F(PromoPackageTest, CloseButtonAndBackdropClose) {
    package.addRecord(game("Orbit Orchard"), false);
    // The second round also shows that the package can schedule again after a close made by a
    // control.
    for (const char* control : {"promotion/card/close", "promotion/backdrop"}) {
        SCOPED_TRACE(control);
        package.newPromotion();
        frames(int(package.showDelay * 60) + 2);
        engine::LogCapture log;
        part(control)->gameObject().getComponent<engine::Button>()->click();
        EXPECT_EQ(package.showing(), nullptr);
        EXPECT_FALSE(log.contains("open url"));
    }
}

// Saving touches only the stored list of names. The package's own records keep duplicates and the
// unsaved game, hence four records but two names.
TEST_F(PromoPackageTest, SavingKeepsEachNameOnceInThePackagesStore) {
    package.addRecord(game("Tidal Tiles"), true);
    package.addRecord(game("Tidal Tiles"), true);
    package.addRecord(game("Paper Peaks"), true);
    package.addRecord(game("Unsaved"), false);
    EXPECT_EQ(engine::Prefs::getString(PromoPackage::SavedNamesKey),
              R"(["Tidal Tiles","Paper Peaks"])");
    EXPECT_EQ(package.records().size(), 4u);
    // A stored value that does not parse is replaced, not added to, so the next save leaves just
    // the new name.
    engine::Prefs::setString(PromoPackage::SavedNamesKey, "{broken");
    package.addRecord(game("Neon Noodle"), true);
    EXPECT_EQ(engine::Prefs::getString(PromoPackage::SavedNamesKey), R"(["Neon Noodle"])");
}

TEST_F(PromoPackageTest, TheCardGetsItsImageDecodedOffTheMainThread) {
    PromoRecord r = game("Orbit Orchard");
    r.m_ImageUrls = embeddedImage("orbit_orchard");
    package.addRecord(r, false);
    package.refresh();
    package.newPromotion();
    // Runs at once: it waits for the card's picture object, and t keeps the transform found by the
    // last call of the condition. The texture may still be missing then, so it is waited for
    // separately.
    auto* picture = [&]() -> engine::Image* {
        engine::Transform* t = nullptr;
        framesUntil([&] { return (t = part("promotion/card/picture")) != nullptr; });
        return t ? t->gameObject().getComponent<engine::Image>() : nullptr;
    }();
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(framesUntil([&] { return picture->texture != nullptr; }));
    EXPECT_EQ(picture->texture->width(), 256);
    // The decoding thread must differ from this one and also from the default id, which names no
    // thread and so would mean that no decode was recorded.
    EXPECT_NE(PromoImages::lastDecodeThread(), std::this_thread::get_id());
    EXPECT_NE(PromoImages::lastDecodeThread(), std::thread::id());
}

TEST_F(PromoPackageTest, DownloadedImagesAreCachedOnDiskAndReadFromThereAfter) {
    REQUIRE_CLOUD_SERVERS();
    const std::string url = cloudtest::nginxBase() + "/images/game1.png";
    package.images().request(url);
    // Waits for either outcome, so a failed download ends the wait at once and the next check
    // reports it.
    ASSERT_TRUE(
        framesUntil([&] { return package.images().texture(url) || package.images().failed(url); }));
    ASSERT_NE(package.images().texture(url), nullptr);
    ASSERT_TRUE(fs::exists(package.images().cachePath(url)));

    // The same address later, with its server gone: the disk answers.
    const std::string gone = "http://127.0.0.1:9/images/game1.png";
    // A second loader on the same folder starts with no decoded textures, so the picture can come
    // only from the disk or the network.
    PromoImages second(cache.string());
    // The cached file goes under the name that belongs to the other address. It has to be there
    // before the request, which would otherwise find nothing on disk.
    fs::copy_file(package.images().cachePath(url), second.cachePath(gone));
    second.request(gone);
    ASSERT_TRUE(framesUntil([&] { return second.texture(gone) || second.failed(gone); }));
    EXPECT_NE(second.texture(gone), nullptr);
}

// Three bad answers from the server, then the decoder alone with bad and good bytes.
TEST_F(PromoPackageTest, ImagesThatAreNotImagesOrTooLargeAreRefused) {
    REQUIRE_CLOUD_SERVERS();
    for (const std::string& url :
         {cloudtest::faultBase("huge") + "/x.png", cloudtest::faultBase("garbage") + "/x.png",
          cloudtest::faultBase("e500") + "/x.png"}) {
        SCOPED_TRACE(url);
        engine::LogCapture log;
        package.images().request(url);
        ASSERT_TRUE(framesUntil([&] { return package.images().failed(url); }));
        EXPECT_EQ(package.images().texture(url), nullptr);
        // A refused body must not reach the cache, or a later request would read it back from disk
        // as if it had been a picture.
        EXPECT_FALSE(fs::exists(package.images().cachePath(url)));
        EXPECT_TRUE(log.contains("not loaded"));
    }
    // A PNG header that claims 5000 x 5000 pixels is refused before any pixel is decoded.
    std::string header(
        "\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x13\x88\0\0\x13\x88\x08\x06\0\0\0\0\0\0\0", 33);
    // The header is built with an explicit length because it contains zero bytes, at which a plain
    // C string would end.
    EXPECT_FALSE(PromoImages::decode(header));
    EXPECT_FALSE(PromoImages::decode("not an image"));
    std::ifstream png(fs::path(engine::Assets::root()) / "cloud/images/tidal_tiles.png",
                      std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(png)), {});
    // A real picture has to decode, which shows that the refusals above are not a decoder that
    // refuses everything. Its size is 256 x 256 pixels at 4 bytes, 262,144 bytes.
    auto decoded = PromoImages::decode(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->rgba.size(), 256u * 256u * 4u);
}

// A FIFO named as an image fails at once, and the images' client still ends at once.
TEST_F(PromoPackageTest, AnImageThatIsAFifoFailsAndDoesNotHoldUpTheEnd) {
    // The suffix makes this a neighbour of the cache folder, not a file in it, so the fixture's
    // clean-up does not cover it and the test removes it itself.
    const fs::path fifo = cache.string() + "-fifo.png";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto start = std::chrono::steady_clock::now();
    {
        // The inner block ends the loader before the clock is read, so the time checked includes
        // its destruction. A FIFO without a writer blocks a plain open for reading, which would
        // hold up both the queue and the end.
        PromoImages images(cache.string());
        images.request("file://" + fifo.string());
        // Asked for after the FIFO, so it loads only if the queue gets past it.
        images.request(embeddedImage("paper_peaks"));
        ASSERT_TRUE(framesUntil([&] { return images.pending() == 0; }, 5))
            << "the FIFO held up the images after it";
        EXPECT_TRUE(images.failed("file://" + fifo.string()));
        EXPECT_NE(images.texture(embeddedImage("paper_peaks")), nullptr);
    }
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5);
    fs::remove(fifo);
}

// Builds a record listing its own pictures, joined by commas. For "b3" with three images they are
// b3-0.png, b3-1.png and b3-2.png, so records with different names never share an address.
PromoRecord pictured(const std::string& name, int images, float weight = 1,
                     const std::string& package = "org.example.x") {
    PromoRecord r = game(name, weight, "https://example.org/store/x", package);
    for (int k = 0; k < images; ++k)
        r.m_ImageUrls += (k ? "," : "") + cloudtest::faultBase("images") + "/images/" + name + "-" +
                         std::to_string(k) + ".png";
    return r;
}

// Records listing many distinct 1024 x 1024 pictures: one image is fetched per record that may
// be shown, and no other.
TEST_F(PromoPackageTest, ImagesAreFetchedOncePerShowableRecord) {
    REQUIRE_CLOUD_SERVERS();
    constexpr int records = 10;
    // Ten decoded pictures of 1024 x 1024 x 4 bytes take 40 MiB. With 64 MiB allowed, the budget
    // is not what limits the count here.
    PromoPackage roomy(cache.string(), {.decodedBytes = 64 * 1024 * 1024});
    for (int i = 0; i < records; ++i) roomy.addRecord(pictured("r" + std::to_string(i), 20), false);
    roomy.addRecord(pictured("unweighted", 20, 0), false);
    roomy.addRecord(pictured("self", 20, 1, engine::Application::identifier()), false);
    roomy.refresh();
    ASSERT_TRUE(framesUntil([&] { return roomy.images().pending() == 0; }, 30));
    // The ten records list 200 addresses between them, yet only ten loads may start.
    EXPECT_EQ(roomy.images().loadsStarted(), std::size_t(records));
    for (int i = 0; i < records; ++i)
        EXPECT_NE(roomy.images().texture(roomy.records()[i].imageUrl()), nullptr) << i;
    // The two records added after the loop sit at indexes 10 and 11. Neither may be shown, so
    // their pictures must not even have been asked for.
    EXPECT_FALSE(roomy.images().known(roomy.records()[records].imageUrl()));
    EXPECT_FALSE(roomy.images().known(roomy.records()[records + 1].imageUrl()));
    roomy.refresh();  // nothing new to fetch
    EXPECT_EQ(roomy.images().loadsStarted(), std::size_t(records));
}

// However many records there are, the decoded images kept stay within the budget at every
// frame: images fetched in advance stop when it is full, and the one to be shown still comes.
TEST_F(PromoPackageTest, DecodedImagesStayWithinTheBudget) {
    REQUIRE_CLOUD_SERVERS();
    constexpr int records = 12;
    for (int i = 0; i < records; ++i)
        package.addRecord(pictured("b" + std::to_string(i), 3), false);
    package.refresh();
    // Read from a default Budget, as the fixture's package is given none of its own, so the test
    // follows a change of the default.
    const std::size_t budget = PromoImages::Budget{}.decodedBytes;
    std::size_t most = 0;
    // Notes the peak each time it is asked. As the condition of framesUntil it runs around every
    // frame, so a short overshoot between frames is caught as well.
    const auto watch = [&] {
        most = std::max(most, package.images().decodedBytes());
        return package.images().pending() == 0;
    };
    ASSERT_TRUE(framesUntil(watch, 30));
    EXPECT_LE(most, budget);
    EXPECT_GT(most, budget / 2) << "the budget is used, not left empty";
    EXPECT_LT(package.images().loadsStarted(), std::size_t(records))
        << "fetched in advance beyond the budget";
    const std::string last = package.records()[records - 1].imageUrl();
    // The last record must be one that fetching in advance left out; otherwise the urgent request
    // below would have nothing to prove.
    ASSERT_EQ(package.images().texture(last), nullptr);
    package.images().request(last, PromoImages::Priority::Now);
    ASSERT_TRUE(framesUntil([&] {
        // Called only to go on noting the peak; its result does not matter here.
        watch();
        return package.images().texture(last) != nullptr;
    }));
    EXPECT_LE(most, budget);
}

// The least recently shown image goes first, not merely the oldest loaded.
TEST_F(PromoPackageTest, TheLeastRecentlyShownImageIsDroppedFirst) {
    REQUIRE_CLOUD_SERVERS();
    // The decoded budget is 8 MiB, exactly two of these 4 MiB pictures, so a third can come in
    // only when one goes.
    PromoImages images(cache.string(),
                       {.decodedBytes = 2 * 1024 * 1024 * 4, .cacheBytes = 1 << 20});
    const auto url = [](const char* n) {
        return cloudtest::faultBase("images") + "/images/lru-" + n + ".png";
    };
    for (const char* n : {"a", "b"}) {
        images.request(url(n));
        // Loading one at a time fixes the order. Asking for a texture counts as showing it, so
        // this wait also marks a first and b after it.
        ASSERT_TRUE(framesUntil([&] { return images.texture(url(n)) != nullptr; }));
    }
    ASSERT_NE(images.texture(url("a")), nullptr);  // shown again: now b is the oldest shown
    // The budget is full by now, and fetching in advance stops there, so c is asked for as the one
    // to be shown.
    images.request(url("c"), PromoImages::Priority::Now);
    ASSERT_TRUE(framesUntil([&] { return images.pending() == 0; }));
    EXPECT_NE(images.texture(url("a")), nullptr);
    EXPECT_EQ(images.texture(url("b")), nullptr);
    EXPECT_NE(images.texture(url("c")), nullptr);
    // Two pictures of 4 MiB again: b's memory was given back, not just its entry.
    EXPECT_EQ(images.decodedBytes(), 2u * 1024 * 1024 * 4);
}

// Adds up the files directly in the folder, without going into subfolders. The folder has to
// exist, since the iterator throws otherwise.
std::uintmax_t folderBytes(const fs::path& dir) {
    std::uintmax_t total = 0;
    for (const auto& f : fs::directory_iterator(dir)) total += f.file_size();
    return total;
}

// The disk cache keeps within its size, the least recently used file out first.
TEST_F(PromoPackageTest, TheDiskCacheStaysWithinItsSize) {
    REQUIRE_CLOUD_SERVERS();
    const auto url = [](int n) {
        return cloudtest::faultBase("images") + "/images/disk-" + std::to_string(n) + ".png";
    };
    // Twenty pictures come to about three times this limit, so files have to be dropped well
    // before the loop ends.
    const std::size_t limit = 40 * 1024;  // about six of these pictures
    // Only the disk limit is set; the budget for decoded images keeps its default.
    PromoImages images(cache.string(), {.cacheBytes = limit});
    for (int n = 0; n < 20; ++n) {
        // The urgent priority gets each picture loaded even once the decoded budget is full, so
        // each one reaches the disk cache.
        images.request(url(n), PromoImages::Priority::Now);
        ASSERT_TRUE(framesUntil([&] { return images.pending() == 0; }));
        ASSERT_NE(images.texture(url(n)), nullptr);
        EXPECT_LE(folderBytes(cache), limit) << n;
    }
    EXPECT_TRUE(fs::exists(images.cachePath(url(19))));
    EXPECT_FALSE(fs::exists(images.cachePath(url(0))));
    // Keeping within the limit must not mean emptying the folder.
    EXPECT_GT(folderBytes(cache), limit / 2);

    // Files left by an earlier run count too.
    std::ofstream(cache / "left-over.img") << std::string(limit, 'x');
    // The left-over file alone is as large as the limit, so together with the cached pictures
    // something has to go.
    PromoImages::trimCache(cache.string(), limit);
    EXPECT_LE(folderBytes(cache), limit);
}

TEST_F(PromoPackageTest, SavedNamesAreTheNewestFewAndATamperedListStartsAfresh) {
    // More names than are kept. The oldest fall out, so the list runs from number 100 -
    // MaxSavedNames up to 99.
    for (int i = 0; i < 100; ++i) package.addRecord(game("Game " + std::to_string(i)), true);
    auto names = nlohmann::json::parse(engine::Prefs::getString(PromoPackage::SavedNamesKey));
    ASSERT_EQ(names.size(), PromoPackage::MaxSavedNames);
    EXPECT_EQ(names.back(), "Game 99");
    EXPECT_EQ(names.front(), "Game " + std::to_string(100 - PromoPackage::MaxSavedNames));
    // One list is nested 100,000 deep and the other holds a single name of 1 MiB. Both are dropped
    // whole, and the fresh name is all that remains.
    for (const std::string& tampered : {std::string(100000, '[') + std::string(100000, ']'),
                                        "[\"" + std::string(1 << 20, 'n') + "\"]"}) {
        engine::Prefs::setString(PromoPackage::SavedNamesKey, tampered);
        package.addRecord(game("Fresh"), true);
        EXPECT_EQ(engine::Prefs::getString(PromoPackage::SavedNamesKey), R"(["Fresh"])");
    }
}

// Fields over their limit go one of two ways. Name, description and picture list are shortened,
// since a part is still of use; colour, store address and package are emptied, since a part of one
// would mean something else.
TEST(PromoRecord, FieldsFromOutsideAreBounded) {
    using nlohmann::json;
    // "é" is two bytes: a cut never splits it.
    std::string name;
    while (name.size() < PromoRecord::MaxNameBytes + 20) name += "é";
    std::string images;
    // The list runs past its limit, so the cut falls inside it and has to be moved back to the end
    // of a whole address.
    for (int i = 0; images.size() < PromoRecord::MaxImageUrlsBytes + 100; ++i)
        images += "images/picture-" + std::to_string(i) + ".png,";
    auto r = PromoRecord::fromJson(
        json{{"m_Name", name},
             {"m_Description", std::string(5000, 'd')},
             {"m_Color", "#" + std::string(100, 'f')},
             {"m_AndroidUrl", "https://example.org/" + std::string(3000, 'u')},
             {"m_PackageID", std::string(3000, 'p')},
             {"m_ImageUrls", images}});
    ASSERT_TRUE(r);
    EXPECT_LE(r->m_Name.size(), PromoRecord::MaxNameBytes);
    // With two-byte characters the cut may leave one byte of the limit unused, but not more.
    EXPECT_GE(r->m_Name.size(), PromoRecord::MaxNameBytes - 1);
    EXPECT_EQ(r->m_Name.size() % 2, 0u) << "a character was split";
    EXPECT_EQ(r->m_Description.size(), PromoRecord::MaxDescriptionBytes);
    EXPECT_EQ(r->m_Color, "");
    EXPECT_EQ(r->m_AndroidUrl, "");
    EXPECT_EQ(r->m_PackageID, "");
    EXPECT_LE(r->m_ImageUrls.size(), PromoRecord::MaxImageUrlsBytes);
    const auto urls = r->imageUrls();
    ASSERT_FALSE(urls.empty());
    // Comparing with the numbered names shows that the last address kept is complete and that none
    // before it was lost or reordered.
    for (std::size_t i = 0; i < urls.size(); ++i)
        EXPECT_EQ(urls[i], "images/picture-" + std::to_string(i) + ".png") << "cut mid-address";
    EXPECT_EQ(r->imageUrl(), "images/picture-0.png");
    EXPECT_LE(r->toJson().dump().size(), PromoRecord::MaxJsonBytes);

    // A weight of 1e300 does not fit a float, whose largest value is about 3.4e38, and is capped
    // at a million. A negative weight becomes 0 and an ordinary one passes unchanged.
    for (const auto& [weight, expected] :
         std::initializer_list<std::pair<json, float>>{{1e300, 1e6f}, {-1, 0}, {2.5, 2.5f}})
        EXPECT_EQ(
            PromoRecord::fromJson({{"m_Name", "w"}, {"m_ChanceWeight", weight}})->m_ChanceWeight,
            expected)
            << weight;

    // A list of nothing but separators holds no address, so the first one is an empty string.
    PromoRecord blank;
    blank.m_ImageUrls = " ,, ";
    EXPECT_EQ(blank.imageUrl(), "");
}

// A record needs an object with a name that is a non-empty string; anything else gives no record
// at all.
TEST(PromoRecord, FromJsonTakesOnlyObjectsWithAName) {
    using nlohmann::json;
    EXPECT_FALSE(PromoRecord::fromJson(json()));
    EXPECT_FALSE(PromoRecord::fromJson(json("")));
    EXPECT_FALSE(PromoRecord::fromJson(json::object()));
    EXPECT_FALSE(PromoRecord::fromJson(json::array({1, 2})));
    EXPECT_FALSE(PromoRecord::fromJson(json{{"m_Name", ""}}));
    EXPECT_FALSE(PromoRecord::fromJson(json{{"m_Name", 7}}));
    auto r = PromoRecord::fromJson(json{{"m_Name", "Paper Peaks"},
                                        {"m_Color", 12},
                                        {"m_ChanceWeight", -4},
                                        {"m_ImageUrls", "a.png, b.png c.png"}});
    ASSERT_TRUE(r);
    // Apart from the name, a bad field costs only itself: a colour of the wrong type becomes empty
    // and a negative weight 0, which also keeps the game from being promoted.
    EXPECT_EQ(r->m_Color, "");
    EXPECT_EQ(r->m_ChanceWeight, 0);
    // Commas and spaces both separate addresses, and the two together count as one break, so no
    // empty entry appears between a.png and b.png.
    EXPECT_EQ(r->imageUrls(), (std::vector<std::string>{"a.png", "b.png", "c.png"}));
    // What toJson writes must be accepted by fromJson, even for a record whose fields were
    // corrected on the way in.
    auto back = PromoRecord::fromJson(r->toJson());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->m_Name, "Paper Peaks");
}

}  // namespace
