/*
 * Imitates a store's review flow locally and lets tests release recorded answers by hand. A
 * request issues a ticket and a launch spends it; both queue their answer with a due time, and an
 * input-phase hook delivers it from a later Tick. The hook holds the shared state weakly, so it
 * does nothing once the client is gone. Mode and delay are read from the settings at call time,
 * not at construction.
 */
#include "engine/services/StoreReview.h"

#include <deque>
#include <set>

#include "engine/core/Log.h"
#include "engine/services/Services.h"
#include "engine/services/Settings.h"

namespace grooble {

namespace {
constexpr double kDefaultAnswerSeconds = 0.5;  // a store answers within a moment
}

struct LocalStoreReview::State {
    Engine* engine = nullptr;
    // Starts at 1, so a default ReviewInfo with ticket 0 is not valid.
    uint64_t nextTicket = 1;
    std::set<uint64_t> issued;                                     // tickets not used yet
    std::deque<std::pair<double, std::function<void()>>> answers;  // unscaled time, delivery

    LocalReviewMode Mode() const {
        const std::string text = Settings::Of(*engine).GetString(kModeSetting, "answer");
        if (auto m = ParseMode(text)) return *m;
        Log::Error(std::string("settings.json: ") + kModeSetting + ": unknown mode \"" + text +
                   "\" (answer, fail_request, fail_launch); using answer");
        return LocalReviewMode::Answer;
    }
    // Answers leave in call order, since Tick looks only at the front: one due at 10.5 behind one
    // due at 12 goes out at 12.
    void Later(std::function<void()> fn) {
        double delay = Settings::Of(*engine).GetNumber(kAnswerSecondsSetting, kDefaultAnswerSeconds);
        // Written as a negation so that NaN, which fails every comparison, gets the default too.
        // Zero is allowed and means the next Tick.
        if (!(delay >= 0)) delay = kDefaultAnswerSeconds;
        answers.emplace_back(engine->time().unscaledTime + delay, std::move(fn));
    }
    void Tick() {
        const double now = engine->time().unscaledTime;
        // Only what is due now; an answer may queue the next call, which waits its own delay.
        for (size_t n = answers.size(); n > 0 && !answers.empty() && answers.front().first <= now; --n) {
            // Moved out and removed before the call, because the callback may queue another answer
            // and so change the deque.
            auto fn = std::move(answers.front().second);
            answers.pop_front();
            fn();
        }
    }
};

LocalStoreReview::LocalStoreReview(Engine& engine) : state_(std::make_shared<State>()) {
    state_->engine = &engine;
    std::weak_ptr<State> weak = state_;
    engine.AddPhaseHook(FramePhase::Input, "LocalStoreReview", [weak] {
        // The locked pointer keeps the state alive through the whole Tick, even if a callback
        // destroys the client.
        if (auto s = weak.lock()) s->Tick();
    });
}

LocalStoreReview::~LocalStoreReview() = default;

std::optional<LocalReviewMode> LocalStoreReview::ParseMode(const std::string& text) {
    if (text == "answer") return LocalReviewMode::Answer;
    if (text == "fail_request") return LocalReviewMode::FailRequest;
    if (text == "fail_launch") return LocalReviewMode::FailLaunch;
    return std::nullopt;
}

std::string LocalStoreReview::StorePageUrl(Engine& engine) {
    const Settings& s = Settings::Of(engine);
    // No separator is added between the two, and a missing setting contributes an empty string.
    return s.GetString(kStorePrefixSetting) + s.GetString(kPackageSetting);
}

void LocalStoreReview::RequestReviewFlow(Done done) {
    State& s = *state_;
    ReviewAnswer answer;
    if (s.Mode() == LocalReviewMode::FailRequest) {
        answer.error = true;
    } else {
        answer.info = ReviewInfo{s.nextTicket++};
        s.issued.insert(answer.info->ticket);
    }
    Log::Info(answer.error ? "store review: request refused"
                           : "store review: ticket " + std::to_string(answer.info->ticket));
    s.Later([done = std::move(done), answer] {
        if (done) done(answer);
    });
}

void LocalStoreReview::LaunchReviewFlow(std::optional<ReviewInfo> info, Done done) {
    State& s = *state_;
    // Erasing returns 1 for an open ticket and 0 for an unknown or used one. The ticket is spent
    // before the mode is looked at, so a launch that fails by mode uses it up as well.
    const bool valid = info && s.issued.erase(info->ticket) == 1;
    ReviewAnswer answer;
    answer.error = !valid || s.Mode() == LocalReviewMode::FailLaunch;
    if (answer.error) {
        Log::Info(valid ? "store review: launch failed" : "store review: launch without a valid ticket");
    } else {
        // What the player sees of the store's review sheet here: the game's store page.
        const std::string url = StorePageUrl(*s.engine);
        Log::Info("store review: launched with ticket " + std::to_string(info->ticket) + ", opening " + url);
        // The page opens inside this call; only the answer waits for the delay.
        Services::Of(*s.engine).urlOpener().Open(url);
    }
    s.Later([done = std::move(done), answer] {
        if (done) done(answer);
    });
}

bool RecordingStoreReview::AnswerRequest(ReviewAnswer answer) {
    if (requests.empty()) return false;
    // Taken off the list before it runs, so a callback may safely add a new request, which then
    // stays open for the next answer.
    Done done = std::move(requests.front());
    requests.erase(requests.begin());
    if (done) done(answer);
    return true;
}

bool RecordingStoreReview::AnswerLaunch(bool error) {
    if (launches.empty()) return false;
    Done done = std::move(launches.front().done);
    launches.erase(launches.begin());
    if (done) done(ReviewAnswer{error, std::nullopt});
    return true;
}

}  // namespace grooble
