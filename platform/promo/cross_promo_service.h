#pragma once
/// The cross-promotion package as the game sees it: a list of promoted-game records, the
/// scheduled showing of one of them, closing it, and a refresh of the games' data. One service
/// is current at a time; the package (PromoPackage) is installed until a test fake replaces it.
/// Main thread only.
#include <memory>
#include <vector>

#include "platform/promo/promo_record.h"

class CrossPromoService {
public:
    virtual ~CrossPromoService() = default;
    /// Schedules the showing of a promoted game after a delay of the package's own; a request
    /// while one is scheduled or on screen changes nothing.
    virtual void newPromotion() = 0;
    /// The player asked for a promotion: shows one at once (one already on screen stays).
    virtual void showPromotionNow() = 0;
    /// Hides the promotion on screen (if any); with automatic showing on, schedules a new one.
    virtual void closePromotion() = 0;
    /// Downloads the promoted games' data that is due (their images), when online.
    virtual void refresh() = 0;

    virtual void clearRecords() = 0;
    /// Appends a record; with `save` its name also goes into the package's own store.
    virtual void addRecord(PromoRecord record, bool save) = 0;
    virtual const std::vector<PromoRecord>& records() const = 0;

    static CrossPromoService& current();
    /// Replaces the current service; null puts the package back.
    static void install(std::unique_ptr<CrossPromoService> service);
};
