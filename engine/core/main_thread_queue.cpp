/*
 * Collects tasks under a mutex and runs them in batches outside it.
 */
#include "engine/core/main_thread_queue.h"

#include <fmt/format.h>

#include <exception>

#include "engine/core/log.h"

namespace engine {

MainThreadQueue& MainThreadQueue::shared() {
    static MainThreadQueue queue;
    return queue;
}

void MainThreadQueue::post(Task task) {
    std::lock_guard lock(_mutex);
    _tasks.push_back(std::move(task));
}

std::size_t MainThreadQueue::drain() {
    std::vector<Task> ready;
    {
        std::lock_guard lock(_mutex);
        // Taking the whole batch frees the mutex while tasks run, so a task can post without
        // deadlocking; its new task lands in the emptied _tasks.
        ready.swap(_tasks);
    }
    for (Task& task : ready) {
        try {
            task();
        } catch (const std::exception& e) {
            Log::error(fmt::format("main-thread task failed: {}", e.what()));
        }
    }
    return ready.size();
}

void MainThreadQueue::discard() {
    // Declared before the lock, so the tasks are destroyed after unlocking and a captured object's
    // destructor may use the queue.
    std::vector<Task> dropped;
    std::lock_guard lock(_mutex);
    dropped.swap(_tasks);
}

std::size_t MainThreadQueue::pending() const {
    std::lock_guard lock(_mutex);
    return _tasks.size();
}

}  // namespace engine
