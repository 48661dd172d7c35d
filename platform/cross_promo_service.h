#pragma once
/// The cross-promotion package as the interface sees it: schedule a new promotion of another
/// game, or close the one on screen. One service is current at a time; the stand-in is
/// installed until a real one (or a test fake) replaces it. Main thread only.
#include <memory>

class CrossPromoService {
public:
    virtual ~CrossPromoService() = default;
    /// Schedules a promotion; a request while one is scheduled changes nothing.
    virtual void newPromotion() = 0;
    /// Hides the promotion on screen (if any).
    virtual void closePromotion() = 0;

    static CrossPromoService& current();
    /// Replaces the current service; null puts the stand-in back.
    static void install(std::unique_ptr<CrossPromoService> service);
};
