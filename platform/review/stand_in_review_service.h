#pragma once
/// The store review without a store: a request completes a moment later with NoError, or with
/// NetworkError when the device is offline; launching shows the in-game review sheet
/// (StandInReviewSheet) and completes when the player submits or dismisses it. A launch while
/// the sheet is up completes at once and shows nothing more; one while another screen is up (a
/// hint, an advertisement, a promotion) waits its turn in the overlay queue.
#include "engine/core/object.h"
#include "platform/delivery_queue.h"
#include "platform/review/review_service.h"

class StandInReviewSheet;

class StandInReviewService : public ReviewService {
public:
    static constexpr float RequestSeconds = 0.3f;

    StandInReviewService() = default;
    ~StandInReviewService() override;
    StandInReviewService(const StandInReviewService&) = delete;
    StandInReviewService& operator=(const StandInReviewService&) = delete;

    void requestReviewFlow(RequestDone done) override;
    void launchReviewFlow(const ReviewInfo& info, LaunchDone done) override;

    /// The sheet (created on first need in the current scene); null without an engine.
    StandInReviewSheet* sheet();

private:
    DeliveryQueue _deliveries;
    engine::Ref<StandInReviewSheet> _sheet;
};
