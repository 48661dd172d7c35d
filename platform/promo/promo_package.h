#pragma once
/// The cross-promotion package: keeps the promoted-game records, shows one of them (picked by
/// chance weight, never the running app itself) on a card after a delay of its own, closes it,
/// and refreshes the games' images. The card (PromoCard) lives on an object that survives scene
/// loads and is created in the current scene on first need. A tap opens the game's store
/// address only when it is http(s) or a store scheme, through the application's openURL (SDL,
/// never a shell). A card that falls due while another screen is up (a hint, an advertisement,
/// the review sheet) waits its turn in the overlay queue. Trace: "promo" due (a showing was
/// scheduled), then its outcome: shown, "none due" (no game to show) or cancelled; closed /
/// opened / refresh. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "platform/promo/cross_promo_service.h"
#include "platform/promo/promo_images.h"

class PromoCard;

class PromoPackage : public CrossPromoService {
public:
    static constexpr const char* SavedNamesKey = "crosspromo_names";
    /// The saved names are the newest this many.
    static constexpr std::size_t MaxSavedNames = 64;

    explicit PromoPackage(std::string imageCacheDirectory = PromoImages::defaultCacheDirectory(),
                          PromoImages::Budget imageBudget = {});
    ~PromoPackage() override;

    /// Seconds of real time between a request and the card.
    float showDelay = 2.5f;
    /// Off: closing does not schedule the next card (a card never pops up during play by itself).
    bool autoShow = false;

    void newPromotion() override;
    void showPromotionNow() override;
    void closePromotion() override;
    void refresh() override;
    void clearRecords() override { _records.clear(); }
    void addRecord(PromoRecord record, bool save) override;
    const std::vector<PromoRecord>& records() const override { return _records; }

    /// A showing is on its way: its delay runs, or it is due and waits its turn.
    bool scheduled() const;
    /// The record on screen, or null.
    const PromoRecord* showing() const;
    PromoImages& images() { return *_images; }
    /// The card's host in the current scene, or null before the first request.
    PromoCard* card() const;

    /// Not this app, and of some chance weight.
    static bool mayShow(const PromoRecord& record);
    /// Called by the card each frame: shows the scheduled promotion when its time has come.
    void tick();
    /// The card was tapped: opens the store address when it is safe, then closes.
    void open();

private:
    PromoCard& ensureCard();
    void show();
    /// Asks the overlay queue for the card's turn.
    void queueShow();

    std::vector<PromoRecord> _records;
    std::optional<float> _showAt;
    std::optional<PromoRecord> _shown;
    std::unique_ptr<PromoImages> _images;
    engine::Ref<PromoCard> _card;
};
