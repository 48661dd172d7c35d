/*
 * Hands each subscription on to one inner client, wrapping its handler so that a call on the
 * client's thread becomes a job on the main-thread queue. Every subscription has a shared flag
 * that the job reads when it runs; unsubscribing or changing the client clears it, so a job
 * already queued does nothing. The mutex guards the client pointer and the flag map, and is
 * released before the client's own subscribe and unsubscribe are called.
 */
#include "platform/push/main_thread_push_service.h"

#include <utility>

#include "engine/core/main_thread_queue.h"
#include "platform/push/loopback_push_service.h"

namespace {
// install swaps only the client inside this object, so a reference from current() stays valid
// across it.
MainThreadPushService& front() {
    static MainThreadPushService service;
    return service;
}
}  // namespace

PushService& PushService::current() {
    return front();
}

void PushService::install(std::unique_ptr<PushService> client) {
    front().setClient(std::move(client));
}

void MainThreadPushService::setClient(std::unique_ptr<PushService> client) {
    std::unique_ptr<PushService> old;
    {
        std::lock_guard lock(_mutex);
        // Silences the jobs the old client has already queued.
        for (auto& [id, alive] : _alive) *alive = false;
        _alive.clear();
        old = std::exchange(_client, std::move(client));
    }
    // Outside the lock: a client that ends joins its thread, which may be subscribing.
    old.reset();
}

// Locks _mutex itself, so a caller must not hold it; unsubscribe ends its locked block before
// calling here.
PushService& MainThreadPushService::client() {
    std::lock_guard lock(_mutex);
    if (!_client) _client = std::make_unique<LoopbackPushService>();
    return *_client;
}

MainThreadPushService::Alive MainThreadPushService::track() {
    return std::make_shared<std::atomic<bool>>(true);
}

void MainThreadPushService::keep(int id, Alive alive) {
    std::lock_guard lock(_mutex);
    _alive[id] = std::move(alive);
}

int MainThreadPushService::subscribeToken(TokenHandler handler) {
    // The flag exists before the client learns of the handler, which may be called before the id
    // comes back.
    Alive alive = track();
    const int id = client().subscribeToken(
        [alive, handler = std::move(handler)](const std::string& sender, const std::string& token) {
            // The job holds copies of the strings, since it runs after the references have ended.
            engine::MainThreadQueue::shared().post([alive, handler, sender, token] {
                if (*alive) handler(sender, token);
            });
        });
    keep(id, std::move(alive));
    return id;
}

int MainThreadPushService::subscribeMessage(MessageHandler handler) {
    Alive alive = track();
    const int id = client().subscribeMessage(
        [alive, handler = std::move(handler)](const std::string& sender, const PushMessage& m) {
            engine::MainThreadQueue::shared().post([alive, handler, sender, m] {
                if (*alive) handler(sender, m);
            });
        });
    keep(id, std::move(alive));
    return id;
}

void MainThreadPushService::unsubscribe(int id) {
    {
        std::lock_guard lock(_mutex);
        if (auto it = _alive.find(id); it != _alive.end()) {
            *it->second = false;
            _alive.erase(it);
        }
    }
    client().unsubscribe(id);
}
