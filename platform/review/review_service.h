#pragma once
/// The store's in-app review service: request a review flow, then launch it with the
/// information the request returned. Both complete later on the main thread, never inside the
/// call. One service is current at a time; the stand-in is installed until a real one (or a
/// test fake) replaces it.
#include <functional>
#include <memory>
#include <string>

/// What a successful request returns, handed back to launch the flow.
struct ReviewInfo {
    std::string flow;
};

class ReviewService {
public:
    /// Error codes of a request; 0 means no error.
    static constexpr int NoError = 0;
    static constexpr int NetworkError = -100;
    static constexpr int FlowBusy = -2;

    using RequestDone = std::function<void(int errorCode, const ReviewInfo& info)>;
    using LaunchDone = std::function<void()>;

    virtual ~ReviewService() = default;
    virtual void requestReviewFlow(RequestDone done) = 0;
    virtual void launchReviewFlow(const ReviewInfo& info, LaunchDone done) = 0;

    static ReviewService& current();
    /// Replaces the current service; null puts the stand-in back.
    static void install(std::unique_ptr<ReviewService> service);
};
