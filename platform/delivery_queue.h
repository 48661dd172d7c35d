#pragma once
/// Calls a stand-in service owes the game, each due at a time of the engine's unscaled clock and
/// run in the order they were queued by pump(), which the service's view calls once a frame.
/// So a service's events come after the request, never inside the call that made it. Main
/// thread only.
#include <cstdint>
#include <functional>
#include <vector>

class DeliveryQueue {
public:
    /// Queues fn to run `seconds` from now (0: at the next pump).
    void after(float seconds, std::function<void()> fn);
    /// Runs every call that is due; calls they queue wait for a later pump.
    void pump();
    bool empty() const { return _due.empty(); }

private:
    struct Delivery {
        double due;
        std::uint64_t order;
        std::function<void()> fn;
    };
    std::vector<Delivery> _due;
    std::uint64_t _order = 0;
};
