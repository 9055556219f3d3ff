/*
 * Asks the store's review client for a ticket at start and spends it when RateAndReview is called.
 * InitReview fetches the ticket into _playReviewInfo, and LaunchReview uses it, fetching one first
 * if none is held. When the client answers with an error, the rating path opens the store page
 * instead.
 */
#include "game/services/AppRating.h"

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/services/Services.h"
#include "engine/services/Settings.h"

using namespace grooble;

namespace {
struct Pending {
    bool done = false;
    ReviewAnswer answer;
};
}  // namespace

void AppRating::Awake() { engine().DontDestroyOnLoad(gameObject()); }

void AppRating::Start() { _requestRoutine = StartCoroutine(InitReview(false)); }

void AppRating::RateAndReview() { StartCoroutine(LaunchReview()); }

std::string AppRating::StorePageUrl() {
    const Settings& s = Settings::Of(engine());
    return s.GetString(LocalStoreReview::kStorePrefixSetting) + s.GetString(LocalStoreReview::kPackageSetting);
}

void AppRating::DirectlyOpen() {
    const std::string url = StorePageUrl();
    Log::Info("open store page " + url);
    Services::Of(engine()).urlOpener().Open(url);
}

// `force` marks a request made because the player is waiting. If it brings no ticket the store
// page opens; the request at start fails silently, so no page pops up unasked.
Routine AppRating::InitReview(bool force) {
    if (!force) requestRunning_ = true;
    if (!_reviewManager) _reviewManager = &Services::Of(engine()).storeReview();
    // Shared with the client's callback, which may come after this routine was stopped.
    auto pending = std::make_shared<Pending>();
    _reviewManager->RequestReviewFlow([pending](const ReviewAnswer& a) {
        pending->answer = a;
        pending->done = true;
    });
    const Pending* state = pending.get();  // GCC 12: no shared_ptr inside the awaiter
    co_await WaitUntil([state] { return state->done; });
    if (!force) requestRunning_ = false;
    if (!pending->answer.error && pending->answer.info) _playReviewInfo = pending->answer.info;
    else if (force) DirectlyOpen();
}

Routine AppRating::LaunchReview() {
    if (!_playReviewInfo) {
        // Stops the start request before making a new one, so the two do not both write the
        // ticket. A late answer to the stopped one reaches only its own Pending.
        if (requestRunning_) {
            StopCoroutine(_requestRoutine);
            requestRunning_ = false;
        }
        co_await InitReview(true);
    }
    if (!_reviewManager) _reviewManager = &Services::Of(engine()).storeReview();
    auto pending = std::make_shared<Pending>();
    _reviewManager->LaunchReviewFlow(_playReviewInfo, [pending](const ReviewAnswer& a) {
        pending->answer = a;
        pending->done = true;
    });
    const Pending* state = pending.get();
    co_await WaitUntil([state] { return state->done; });
    _playReviewInfo.reset();  // a ticket is good for one launch
    if (pending->answer.error) DirectlyOpen();
}
