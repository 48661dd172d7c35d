// Hand-over from other threads to the main thread: the queue the engine drains each frame.
#include "engine/core/main_thread_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/core/engine.h"

namespace {

TEST(MainThreadQueue, TasksFromManyThreadsRunOnTheMainThreadInPostingOrderPerThread) {
    engine::MainThreadQueue queue;
    const auto mainId = std::this_thread::get_id();
    std::vector<std::vector<int>> seen(4);  // touched on the main thread only
    int offMain = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i)
                queue.post([&, t, i] {
                    if (std::this_thread::get_id() != mainId) ++offMain;
                    seen[t].push_back(i);
                });
        });
    std::size_t ran = 0;
    while (ran < 2000) ran += queue.drain();  // drains while the threads still post
    for (auto& th : threads) th.join();
    ran += queue.drain();
    EXPECT_EQ(ran, 2000u);
    EXPECT_EQ(offMain, 0);
    for (const auto& s : seen) {
        ASSERT_EQ(s.size(), 500u);
        EXPECT_TRUE(std::is_sorted(s.begin(), s.end()));
    }
}

TEST(MainThreadQueue, TaskPostedWhileDrainingWaitsForTheNextDrainAndAThrowIsContained) {
    engine::MainThreadQueue queue;
    int order = 0, second = 0, after = 0;
    queue.post([&] { queue.post([&] { second = ++order; }); });
    queue.post([] { throw std::runtime_error("bad step"); });
    queue.post([&] { after = ++order; });
    EXPECT_EQ(queue.drain(), 3u);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(queue.drain(), 1u);
    EXPECT_EQ(second, 2);
}

// The engine runs posted work at the start of a frame, before update, and drops what is left
// when it ends.
TEST(MainThreadQueue, EngineDrainsBeforeUpdateAndDiscardsAtTheEnd) {
    std::atomic<int> ran{0};
    {
        engine::Engine e;
        std::thread([&] { engine::MainThreadQueue::shared().post([&] { ++ran; }); }).join();
        EXPECT_EQ(ran, 0);
        e.frame();
        EXPECT_EQ(ran, 1);
        engine::MainThreadQueue::shared().post([&] { ++ran; });
    }
    EXPECT_EQ(engine::MainThreadQueue::shared().pending(), 0u);
    EXPECT_EQ(ran, 1);
}

}  // namespace
