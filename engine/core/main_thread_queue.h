#pragma once
/// Work handed to the main thread by other threads (network completions, push messages). Any
/// thread may post; the engine drains the queue on the main thread once a frame, after input and
/// before the fixed steps and update, so game code never runs on a worker thread and never takes
/// a lock. A task that throws is logged and the rest still run.
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainThreadQueue {
public:
    using Task = std::function<void()>;

    /// The process's queue, which every engine drains.
    static MainThreadQueue& shared();

    /// Any thread.
    void post(Task task);
    /// Main thread: runs the tasks posted before the call, in posting order; returns how many.
    /// Tasks they post run at the next drain.
    std::size_t drain();
    /// Main thread: drops every waiting task (an engine that ends takes its work with it).
    void discard();
    /// Any thread.
    std::size_t pending() const;

private:
    mutable std::mutex _mutex;
    std::vector<Task> _tasks;
};

}  // namespace engine
