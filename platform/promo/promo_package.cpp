/*
 * Takes a promotion through up to three stages: a delay held in _showAt, a wait in the overlay
 * queue, and a card on screen whose record is copied into _shown. newPromotion() starts the delay,
 * the card's per-frame tick() ends it and queues show(), and closePromotion() clears whichever
 * stage is active. showPromotionNow() skips both waits but still tells the queue that the card is
 * open. Records and their images come in separately, through addRecord() and refresh().
 */
#include "platform/promo/promo_package.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>

#include "engine/app/application.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/trace.h"
#include "engine/prefs/preferences.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "platform/bounded_json.h"
#include "platform/overlay_queue.h"
#include "platform/promo/promo_card.h"
#include "platform/reachability/reachability_service.h"

namespace {
std::unique_ptr<CrossPromoService>& installed() {
    static std::unique_ptr<CrossPromoService> service;
    return service;
}
}  // namespace

CrossPromoService& CrossPromoService::current() {
    auto& s = installed();
    if (!s) s = std::make_unique<PromoPackage>();
    return *s;
}

// The service held before is destroyed here, so a reference taken earlier from current() must not
// be used afterwards. Installing null makes the next current() build a PromoPackage.
void CrossPromoService::install(std::unique_ptr<CrossPromoService> service) {
    installed() = std::move(service);
}

PromoPackage::PromoPackage(std::string imageCacheDirectory, PromoImages::Budget imageBudget)
    : _images(std::make_unique<PromoImages>(std::move(imageCacheDirectory), imageBudget)) {}

// The card sits on a scene object that can outlive the package, so its back pointer is cleared.
// The queued request captures this, so it is withdrawn as well.
PromoPackage::~PromoPackage() {
    if (PromoCard* c = card()) c->package = nullptr;
    if (OverlayQueue* q = OverlayQueue::existing()) q->cancel(OverlayQueue::Kind::Promotion);
}

bool PromoPackage::scheduled() const {
    const OverlayQueue* q = OverlayQueue::existing();
    // tick() clears _showAt before it asks for a turn, so either the delay or the queue holds a
    // coming showing and both have to be checked.
    return _showAt.has_value() || (q && q->waiting(OverlayQueue::Kind::Promotion));
}

PromoCard* PromoPackage::card() const {
    return _card.get();
}

const PromoRecord* PromoPackage::showing() const {
    return _shown ? &*_shown : nullptr;
}

PromoCard& PromoPackage::ensureCard() {
    if (PromoCard* c = card()) return *c;
    engine::Scene& scene = engine::Engine::current().scene();
    engine::GameObject* host = scene.createObject("cross promotion");
    host->addComponent<engine::RectTransform>();
    auto* canvas = host->addComponent<engine::Canvas>();
    canvas->referenceResolution = {1080, 1920};
    canvas->matchWidthOrHeight = 0.5f;
    canvas->sortingOrder = PromoCard::SortingOrder;
    // The card drives tick(), so a host lost in a scene load would leave a running delay with
    // nothing to end it.
    scene.dontDestroyOnLoad(host);
    auto* c = host->addComponent<PromoCard>();
    c->package = this;
    _card = c;
    return *c;
}

void PromoPackage::newPromotion() {
    // One promotion at a time: a second call while the delay runs does not restart it.
    if (scheduled() || _shown) return;
    // Created before the delay starts, because without a card nobody calls tick().
    ensureCard();
    // With the default delay, a call at 10.0 s falls due on the first tick at or after 12.5 s.
    _showAt = engine::Time::realtimeSinceStartup() + showDelay;
    // Whoever waits on the decision (a test, a player's report) knows one is coming.
    engine::Trace::emit("promo", "due", {{"in", showDelay}});
}

void PromoPackage::showPromotionNow() {
    if (_shown) return;
    // The delay and any queued turn are dropped first, or a second showing would follow this one.
    _showAt.reset();
    OverlayQueue& queue = OverlayQueue::current();
    queue.cancel(OverlayQueue::Kind::Promotion);
    ensureCard();
    show();  // the player asked: at once, and the other screens wait for it
    engine::Ref<PromoCard> card = _card;
    // show() leaves _shown empty when no record may be shown; the queue is then not told of a
    // card.
    if (_shown)
        queue.opened(OverlayQueue::Kind::Promotion, [card] { return card && card->visible(); });
}

void PromoPackage::tick() {
    if (_showAt && engine::Time::realtimeSinceStartup() >= *_showAt) {
        // Cleared before queueing, so the following frames do not ask for a turn again.
        _showAt.reset();
        queueShow();
    }
}

void PromoPackage::queueShow() {
    engine::Ref<PromoCard> card = _card;
    // The first callback shows the card and reports whether one came up; the second reports
    // whether it is still up.
    OverlayQueue::current().request(
        OverlayQueue::Kind::Promotion,
        [this] {
            show();
            return _shown.has_value();
        },
        [card] { return card && card->visible(); });
}

bool PromoPackage::mayShow(const PromoRecord& record) {
    // A weight of zero switches a record off without removing it from the list.
    return record.m_ChanceWeight > 0 && record.m_PackageID != engine::Application::identifier();
}

void PromoPackage::show() {
    // Weighted pick among the games that are not this app.
    float total = 0;
    for (const PromoRecord& r : _records)
        if (mayShow(r)) total += r.m_ChanceWeight;
    if (total <= 0) {
        engine::Log::info("cross-promotion: no promoted game to show");
        engine::Trace::emit("promo", "none due");
        return;
    }
    // Each record owns a stretch of the range as long as its weight. With weights 1, 3 and 2 the
    // total is 6; a pick of 4.5 drops to 3.5, then to 0.5, which is below 2, so the third is
    // chosen.
    float pick = engine::Random::range(0.0f, total);
    const PromoRecord* chosen = nullptr;
    for (const PromoRecord& r : _records) {
        if (!mayShow(r)) continue;
        // Set before the test, so a pick equal to the total, or rounding in the subtractions, ends
        // on the last eligible record. It cannot stay null, since a positive total needs at least
        // one.
        chosen = &r;
        if (pick < r.m_ChanceWeight) break;
        pick -= r.m_ChanceWeight;
    }
    // A copy, so clearRecords() may run while the card is up.
    _shown = *chosen;
    _images->request(_shown->imageUrl(), PromoImages::Priority::Now);
    ensureCard().present(*_shown);
    engine::Trace::emit("promo", "shown", {{"name", _shown->m_Name}});
    engine::Log::info(fmt::format("cross-promotion: showing {}", _shown->m_Name));
}

void PromoPackage::closePromotion() {
    // Must come before the resets below, since scheduled() reads what they clear. A card already
    // on screen is reported as closed instead.
    if (!_shown && scheduled()) engine::Trace::emit("promo", "cancelled");
    _showAt.reset();
    if (OverlayQueue* q = OverlayQueue::existing()) q->cancel(OverlayQueue::Kind::Promotion);
    if (_shown) {
        engine::Trace::emit("promo", "closed", {{"name", _shown->m_Name}});
        _shown.reset();
    }
    // Hidden before the queue is pumped, because the check given to the queue asks whether the
    // card is visible.
    if (PromoCard* c = card()) c->hide();
    if (OverlayQueue* q = OverlayQueue::existing()) q->pump();  // the next screen's turn
    if (autoShow) newPromotion();
}

void PromoPackage::open() {
    if (!_shown) return;
    const std::string address = _shown->m_AndroidUrl;
    if (PromoRecord::isOpenableAddress(address)) {
        engine::Trace::emit("promo", "opened", {{"name", _shown->m_Name}, {"address", address}});
        engine::Application::openURL(address);
    } else {
        engine::Log::warning(
            fmt::format("cross-promotion: store address of {} refused (not http(s) or a store)",
                        _shown->m_Name));
    }
    // The card closes even when the address was refused.
    closePromotion();
}

void PromoPackage::addRecord(PromoRecord record, bool save) {
    // Only the name is saved to the preferences; the full record lives in memory. Without a
    // running engine the saving step is skipped and the record is still added.
    if (save && engine::Engine::hasCurrent()) {
        // The store's copy may be anything: one that is not a short list of names starts afresh.
        const std::string saved = engine::Prefs::getString(SavedNamesKey, "[]");
        // Parsed only up to 64 * (80 + 8) = 5632 bytes. Longer text gives a null value, which the
        // next check turns into an empty list.
        auto names = saved.size() <= MaxSavedNames * (PromoRecord::MaxNameBytes + 8)
                         ? BoundedJson::parse(saved)
                         : nlohmann::json();
        if (!names.is_array()) names = nlohmann::json::array();
        // A name already listed keeps its place, and nothing is written.
        if (std::find(names.begin(), names.end(), record.m_Name) == names.end()) {
            names.push_back(record.m_Name);
            // The newest names are kept.
            while (names.size() > MaxSavedNames) names.erase(names.begin());
            engine::Prefs::setString(SavedNamesKey, names.dump());
        }
    }
    // Moved last, because the saving step above still reads the name.
    _records.push_back(std::move(record));
}

void PromoPackage::refresh() {
    const bool online = ReachabilityService::current().hasConnection();
    int started = 0, waiting = 0;
    // One image per record, and only for the records that may be shown.
    for (const PromoRecord& r : _records) {
        const std::string url = r.imageUrl();
        // Known includes failed, so a repeated refresh neither loads an image twice nor retries a
        // failed one.
        if (!mayShow(r) || url.empty() || _images->known(url)) continue;
        const bool local = url.rfind("file://", 0) == 0;
        std::error_code ec;
        // Offline, an image with no disk copy is not requested at all: a failed request would make
        // it known and a later refresh would skip it. The error code keeps exists() from throwing.
        if (!local && !online && !std::filesystem::exists(_images->cachePath(url), ec)) {
            ++waiting;
            continue;
        }
        _images->request(url);
        ++started;
    }
    engine::Trace::emit("promo", "refresh", {{"images", started}, {"offline", waiting}});
}
