/*
 * Completes requests and launches through a delivery queue that the sheet component pumps from its
 * onFrame, so each call first makes sure that a sheet exists. A launch waits in the overlay queue,
 * opens the sheet on its turn, and the closing sheet puts the caller's callback on the delivery
 * queue.
 */
#include "platform/review/stand_in_review_service.h"

#include <memory>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/trace.h"
#include "platform/overlay_queue.h"
#include "platform/reachability/reachability_service.h"
#include "platform/review/stand_in_review_sheet.h"

namespace {
std::unique_ptr<ReviewService>& installed() {
    static std::unique_ptr<ReviewService> service;
    return service;
}
}  // namespace

ReviewService& ReviewService::current() {
    auto& s = installed();
    if (!s) s = std::make_unique<StandInReviewService>();
    return *s;
}

void ReviewService::install(std::unique_ptr<ReviewService> service) {
    installed() = std::move(service);
}

StandInReviewService::~StandInReviewService() {
    // The queued opener captures this, so it must be withdrawn before the service goes.
    if (OverlayQueue* q = OverlayQueue::existing()) q->cancel(OverlayQueue::Kind::Review);
    if (!engine::Engine::hasCurrent()) return;
    if (StandInReviewSheet* s = _sheet.get()) {
        // onFrame also captures this; clearing it before the destroy means no later frame pumps a
        // dead queue.
        s->onFrame = nullptr;
        s->scene().destroy(&s->gameObject());
    }
}

StandInReviewSheet* StandInReviewService::sheet() {
    // The Ref turns null when the sheet is destroyed, and the next call then builds a new one.
    if (StandInReviewSheet* s = _sheet.get()) return s;
    if (!engine::Engine::hasCurrent()) return nullptr;
    engine::GameObject* o = engine::Engine::current().scene().createObject("review service");
    auto* s = o->addComponent<StandInReviewSheet>();
    s->onFrame = [this] { _deliveries.pump(); };
    _sheet = s;
    return s;
}

void StandInReviewService::requestReviewFlow(RequestDone done) {
    sheet();  // its frame delivers
    _deliveries.after(RequestSeconds, [done = std::move(done)] {
        // Asked when the 0.3 s are over, not at the request: a connection lost in between gives
        // NetworkError and an empty flow.
        const bool online = ReachabilityService::current().hasConnection();
        const int code = online ? NoError : NetworkError;
        engine::Trace::emit("review", "request", {{"error", code}});
        if (done) done(code, online ? ReviewInfo{"stand-in review"} : ReviewInfo{});
    });
}

void StandInReviewService::launchReviewFlow(const ReviewInfo&, LaunchDone done) {
    StandInReviewSheet* s = sheet();
    OverlayQueue& queue = OverlayQueue::current();
    // Without an engine, with the sheet up or with a review already waiting, the callback is still
    // owed, so it is delivered with nothing shown.
    if (!s || s->showing() || queue.waiting(OverlayQueue::Kind::Review)) {
        _deliveries.after(0, std::move(done));
        return;
    }
    engine::Ref<StandInReviewSheet> ref = s;
    // The opener has two ways to finish, sheet gone or sheet closed, and both move from this one
    // callback; only one of them happens.
    auto shared = std::make_shared<LaunchDone>(std::move(done));
    queue.request(
        OverlayQueue::Kind::Review,
        [this, ref, shared] {
            StandInReviewSheet* sheet = ref.get();
            if (!sheet) {
                _deliveries.after(0, std::move(*shared));
                return false;
            }
            engine::Trace::emit("review", "launch");
            sheet->open([this, shared] { _deliveries.after(0, std::move(*shared)); });
            return true;
        },
        [ref] { return ref && ref->showing(); });
}
