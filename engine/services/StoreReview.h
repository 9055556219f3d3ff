// The store's in-app review flow: a request answers later with an error flag and, on success,
// a review ticket; a launch with a ticket (or none) answers later with an error flag. Answers
// are delivered on the main thread from the engine's frame, never from inside a call.
// LocalStoreReview answers like a store would and, for a launch with a valid ticket, opens the
// store's web page of the game (settings "storePageUrlPrefix" + "appPackageId") through the
// engine's URL opener; RecordingStoreReview lets a test answer by hand. Main thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"

namespace grooble {

struct ReviewInfo {
    uint64_t ticket = 0;
    bool operator==(const ReviewInfo&) const = default;
};

struct ReviewAnswer {
    bool error = false;
    std::optional<ReviewInfo> info;  // set on a successful request
};

class IStoreReview {
public:
    using Done = std::function<void(const ReviewAnswer&)>;
    virtual ~IStoreReview() = default;
    virtual void RequestReviewFlow(Done done) = 0;
    virtual void LaunchReviewFlow(std::optional<ReviewInfo> info, Done done) = 0;
};

enum class LocalReviewMode { Answer, FailRequest, FailLaunch };

class LocalStoreReview final : public IStoreReview {
public:
    static constexpr const char* kModeSetting = "reviewLocalMode";  // answer, fail_request, fail_launch
    static constexpr const char* kAnswerSecondsSetting = "reviewLocalAnswerSeconds";
    static constexpr const char* kStorePrefixSetting = "storePageUrlPrefix";
    static constexpr const char* kPackageSetting = "appPackageId";

    explicit LocalStoreReview(Engine& engine);
    ~LocalStoreReview() override;
    void RequestReviewFlow(Done done) override;
    // A ticket is good for one launch; a launch without one, or with a used one, answers an error.
    void LaunchReviewFlow(std::optional<ReviewInfo> info, Done done) override;

    static std::optional<LocalReviewMode> ParseMode(const std::string& text);
    // The store page of the game: the prefix setting followed by the package identifier.
    static std::string StorePageUrl(Engine& engine);

private:
    struct State;
    std::shared_ptr<State> state_;  // the engine hook holds it weakly
};

class RecordingStoreReview final : public IStoreReview {
public:
    void RequestReviewFlow(Done done) override {
        ++requestCount;
        requests.push_back(std::move(done));
    }
    void LaunchReviewFlow(std::optional<ReviewInfo> info, Done done) override {
        launched.push_back(info);
        launches.push_back({info, std::move(done)});
    }
    struct Launch {
        std::optional<ReviewInfo> info;
        Done done;
    };
    // Answers the oldest open request or launch; false when there is none.
    bool AnswerRequest(ReviewAnswer answer);
    bool AnswerLaunch(bool error);

    std::vector<Done> requests;                       // unanswered, oldest first
    std::vector<Launch> launches;                     // unanswered, oldest first
    std::vector<std::optional<ReviewInfo>> launched;  // every launch's ticket, in order
    int requestCount = 0;
};

}  // namespace grooble
