// The rating prompt: the stars that only go up, what a submit leads to, the stored key that
// keeps the popup closed for good, the countdown and its host on the menu's player bar, and the
// review flow's ticket handling against a store that answers by hand.
#include <gtest/gtest.h>

#include "engine/services/OpenUrl.h"
#include "engine/services/Settings.h"
#include "engine/services/StoreReview.h"
#include "game/menus/SettingPopup.h"
#include "game/services/AppRating.h"
#include "game/services/NativeAppRatingPopup.h"
#include "game/services/TimeToOpenRating.h"
#include "tests/popups/PopupFixture.h"

namespace {

using namespace grooble;

// Common ground for the rating tests: an engine whose store review and URL opener are recorders,
// so a test decides when and how the store answers. The constructor ends with the advance request
// already sent and unanswered, and the tests start from that state.
class Rating : public PopupFixture {
protected:
    Rating() {
        // The raw pointer is taken before the move: ownership passes to Services, the local
        // unique_ptr is null afterwards, and the fixture keeps a non-owning pointer for answering
        // and inspecting.
        auto client = std::make_unique<RecordingStoreReview>();
        review = client.get();
        Services::Of(engine).SetStoreReview(std::move(client));
        auto urls = std::make_unique<RecordingUrlOpener>();
        opener = urls.get();
        Services::Of(engine).SetUrlOpener(std::move(urls));
        // Joined in this order, the two values make the address ReviewFlow expects: the prefix,
        // which ends in "id=", followed by "com.grooble.mix".
        Settings::Of(engine).Set("storePageUrlPrefix", "https://store.example/details?id=");
        Settings::Of(engine).Set("appPackageId", "com.grooble.mix");
        rating = &engine.CreateObject({.name = "AppRating"}).AddComponent<AppRating>();
        engine.Advance(1.0 / 64);  // Start: the advance request goes out
    }
    NativeAppRatingPopup& Open() {
        auto* p = popups->ShowPopup<NativeAppRatingPopup>();
        EXPECT_NE(p, nullptr);
        engine.Advance(0.5);  // Start binds the buttons; the show sequence ends
        return *p;
    }
    // Stars count from 1 and the list from 0, so 3 presses starRatings[2]. A 0 would wrap to a
    // huge index, which is why Submit skips the call when no star is picked.
    void Pick(NativeAppRatingPopup& p, int stars) { PressAndWait(p.starRatings[size_t(stars - 1)]->btnChoice); }
    static int Lit(const NativeAppRatingPopup& p) {
        int n = 0;
        for (const auto& s : p.starRatings) n += s->isLit() ? 1 : 0;
        return n;
    }
    // Looks the popup up in the engine instead of keeping a pointer, because the countdown may
    // have opened it or it may never have been created. A hidden popup stays alive for reuse, so
    // finding one is not enough: it must also be active.
    bool RatingOpen() const {
        auto* p = engine.FindObjectOfType<NativeAppRatingPopup>();
        return p && p->gameObject().activeInHierarchy();
    }
    // Needs a request waiting for its answer, otherwise the assertion fails. The 0.1 s gives the
    // waiting coroutine time to pick the answer up. A failed ASSERT leaves only this helper, and
    // the calling test carries on.
    void Answer(ReviewAnswer a) {
        ASSERT_TRUE(review->AnswerRequest(a));
        engine.Advance(0.1);
    }
    void AnswerLaunch(bool error) {
        ASSERT_TRUE(review->AnswerLaunch(error));
        engine.Advance(0.1);
    }
    // The first field is the error flag and the second the optional ticket. The number only tells
    // tickets apart, so that a test can see which one was launched.
    static ReviewAnswer Ticket(uint64_t t) { return {false, ReviewInfo{t}}; }
    static ReviewAnswer Refused() { return {true, std::nullopt}; }

    RecordingStoreReview* review = nullptr;
    RecordingUrlOpener* opener = nullptr;
    AppRating* rating = nullptr;
};

// The expected value is the highest pick so far, not the last: {5, 2} gives 5 and {3, 5} gives 5.
// It serves for both valueSubmit and the number of lit stars.
struct StarCase {
    const char* label;
    std::vector<int> picks;
    int value;
};
class StarChoice : public Rating, public ::testing::WithParamInterface<StarCase> {};

TEST_P(StarChoice, OnlyGoesUpAndLightsStarsOneToTheChoice) {
    NativeAppRatingPopup& p = Open();
    EXPECT_EQ(Lit(p), 0) << "every star dark when it opens";
    for (int v : GetParam().picks) Pick(p, v);
    EXPECT_EQ(p.valueSubmit, GetParam().value);
    EXPECT_EQ(Lit(p), GetParam().value);
    // A pick that does not raise the value is logged all the same: for {5, 2} the log must hold
    // "submit 2" although valueSubmit stays 5.
    for (int v : GetParam().picks) EXPECT_TRUE(log.Contains("submit " + std::to_string(v)));
}

INSTANTIATE_TEST_SUITE_P(Picks, StarChoice,
                         ::testing::Values(StarCase{"none", {}, 0}, StarCase{"three", {3}, 3},
                                           StarCase{"three_then_five", {3, 5}, 5}, StarCase{"five_then_two", {5, 2}, 5},
                                           StarCase{"one", {1}, 1}, StarCase{"four_twice", {4, 4}, 4}),
                         [](const auto& info) { return std::string(info.param.label); });

// Since picks only go up within one opening, a 3 left over from the first would swallow the 2
// picked in the second. The last check therefore shows that the stored value was reset, not just
// the look of the stars.
TEST_F(Rating, ReopeningResetsTheStars) {
    NativeAppRatingPopup& p = Open();
    Pick(p, 3);
    p.HidePopup({}, false);
    engine.Advance(0.5);
    NativeAppRatingPopup& again = Open();
    EXPECT_EQ(&again, &p) << "the hidden instance is reused";
    EXPECT_EQ(again.valueSubmit, 0);
    EXPECT_EQ(Lit(again), 0);
    Pick(again, 2);
    EXPECT_EQ(again.valueSubmit, 2) << "a lower choice than last time counts after a reopen";
}

struct SubmitCase {
    const char* label;
    int stars;  // 0: none picked
    // One flag for two outcomes that go together: the key is written and the review is launched,
    // or neither happens. The cases 3 and 4 sit on either side of the threshold.
    bool review;
};
class Submit : public Rating, public ::testing::WithParamInterface<SubmitCase> {};

TEST_P(Submit, ClosesAndOnlyFourOrFiveStarsLeadToTheReviewAndTheKey) {
    // Answered before the popup opens, so the launch finds a ticket ready and needs no second
    // request. Without it the launch would still be waiting when the launched list is checked.
    Answer(Ticket(7));
    NativeAppRatingPopup& p = Open();
    if (GetParam().stars) Pick(p, GetParam().stars);
    PressAndWait(p.submitButton);
    EXPECT_FALSE(RatingOpen());
    EXPECT_EQ(PlayerPrefs::Of(engine).HasKey("TimeToOpenRating"), GetParam().review);
    if (GetParam().review) {
        EXPECT_EQ(PlayerPrefs::Of(engine).GetString("TimeToOpenRating"), "1");
        // The text that reached the backend is checked as well as PlayerPrefs, since a value held
        // only in memory would be lost on exit. The ASSERTs here also guard the dereference and
        // the index that follow them.
        ASSERT_TRUE(store->stored.has_value());
        EXPECT_NE(store->stored->find("TimeToOpenRating"), std::string::npos) << "saved at once";
        ASSERT_EQ(review->launched.size(), 1u);
        EXPECT_EQ(review->launched[0], ReviewInfo{7}) << "the ticket obtained in advance";
    } else {
        EXPECT_TRUE(review->launched.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Outcomes, Submit,
                         ::testing::Values(SubmitCase{"no_star", 0, false}, SubmitCase{"one", 1, false},
                                           SubmitCase{"three", 3, false}, SubmitCase{"four", 4, true},
                                           SubmitCase{"five", 5, true}),
                         [](const auto& info) { return std::string(info.param.label); });

// ---- the countdown

class Countdown : public Rating {
protected:
    // Makes a new object and component on each call, so a second call stands for a new start of
    // the countdown. The single 1/64 s step lets the component's Start run.
    TimeToOpenRating& StartCountdown() {
        auto& t = engine.CreateObject({.name = "Countdown"}).AddComponent<TimeToOpenRating>();
        engine.Advance(1.0 / 64);
        return t;
    }
};

// The count reaches about 4 s, stands still for the 20 s under the settings, then goes on to about
// 9.8 s, still short of 10. The last second takes it past 10 with room for the settings' hide. Had
// the count restarted, only 6.8 s would have passed by then and the popup would stay closed.
TEST_F(Countdown, OpensAfterTenSecondsOfNoOtherPopup) {
    StartCountdown();
    engine.Advance(4);
    auto* settings = popups->ShowPopup<SettingPopup>();
    engine.Advance(20);
    EXPECT_FALSE(RatingOpen()) << "never over a popup the player has open";
    EXPECT_TRUE(settings->gameObject().activeInHierarchy());
    popups->HideAllPopup();
    engine.Advance(5.8);
    EXPECT_FALSE(RatingOpen()) << "the count went on from where it waited";
    engine.Advance(1.0);  // and the settings' hide
    EXPECT_TRUE(RatingOpen());
}

TEST_F(Countdown, RunsOncePerStart) {
    StartCountdown();
    engine.Advance(10.2);
    ASSERT_TRUE(RatingOpen());
    popups->HideAllPopup();
    // Long enough for two full counts of 10 s, so a countdown that started over would have
    // reopened the popup.
    engine.Advance(25);
    EXPECT_FALSE(RatingOpen()) << "not restarted after it completed";
}

struct AfterSubmitCase {
    const char* label;
    int stars;
    bool reopens;
};
class AfterSubmit : public Countdown, public ::testing::WithParamInterface<AfterSubmitCase> {};

TEST_P(AfterSubmit, TheNextCountdownOpensItOnlyWhileTheKeyIsAbsent) {
    Answer(Ticket(1));
    StartCountdown();
    engine.Advance(10.2);
    ASSERT_TRUE(RatingOpen());
    auto* p = engine.FindObjectOfType<NativeAppRatingPopup>();
    // The countdown opened this popup, not Open(), so the wait for Start to bind the buttons has
    // to be made here before a star can be pressed.
    engine.Advance(0.5);
    Pick(*p, GetParam().stars);
    PressAndWait(p->submitButton);
    ASSERT_FALSE(RatingOpen());
    StartCountdown();
    engine.Advance(10.2);
    EXPECT_EQ(RatingOpen(), GetParam().reopens);
}

INSTANTIATE_TEST_SUITE_P(Stars, AfterSubmit,
                         ::testing::Values(AfterSubmitCase{"three_stars", 3, true},
                                           AfterSubmitCase{"four_stars", 4, false},
                                           AfterSubmitCase{"five_stars", 5, false}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(Countdown, HostStartsOneOnEveryReturnAndDropsItWhenAModeOpens) {
    GameObject& bar = engine.CreateObject({.name = "MusicPlayerBar"});
    auto& host = bar.AddComponent<RatingCountdownHost>();
    engine.Advance(1.0 / 64);
    EXPECT_EQ(host.countdown(), nullptr) << "the game's first menu is not a return";
    // No engine time passes between the two calls, so switching the bar off and on must itself
    // count as a return, without a frame in between.
    bar.SetActive(false);  // a mode opens
    bar.SetActive(true);   // and the player comes back
    engine.Advance(5);
    ASSERT_NE(host.countdown(), nullptr);
    bar.SetActive(false);  // another mode before the 10 s are up
    // The dropped countdown had run for 5 s, so another 10 would have taken it to 15 and opened
    // the popup. After the next return, 9.8 s is too early and 10.2 s is enough, which shows that
    // nothing of the old 5 s was kept.
    engine.Advance(10);
    EXPECT_FALSE(RatingOpen()) << "a mix is never interrupted";
    bar.SetActive(true);
    engine.Advance(9.8);
    EXPECT_FALSE(RatingOpen()) << "a fresh 10 s from the return";
    engine.Advance(0.4);
    EXPECT_TRUE(RatingOpen());
}

// ---- the review flow

TEST_F(Rating, ALaunchBeforeTheAdvanceRequestAnsweredMakesItsOwnForcedRequest) {
    ASSERT_TRUE(rating->advanceRequestRunning());
    // Nothing advances before the next two checks, so the coroutine must stop the advance request
    // and send its own within StartCoroutine. That makes two requests: answers go out in the order
    // of asking, so 7 meets the stopped one and 8 the forced one.
    rating->StartCoroutine(rating->LaunchReview());
    EXPECT_FALSE(rating->advanceRequestRunning()) << "the advance request is stopped";
    EXPECT_EQ(review->requestCount, 2);
    Answer(Ticket(7));  // the stopped request's late answer is not taken
    EXPECT_FALSE(rating->_playReviewInfo.has_value());
    EXPECT_TRUE(review->launched.empty());
    Answer(Ticket(8));
    ASSERT_EQ(review->launched.size(), 1u);
    EXPECT_EQ(review->launched[0], ReviewInfo{8});
    AnswerLaunch(false);
    EXPECT_FALSE(rating->_playReviewInfo.has_value()) << "dropped after one launch";
    EXPECT_TRUE(opener->opened.empty());
}

TEST_F(Rating, TheTicketIsUsedOnceAndTheNextLaunchAsksAgain) {
    Answer(Ticket(3));
    rating->StartCoroutine(rating->LaunchReview());
    engine.Advance(0.1);
    EXPECT_EQ(review->requestCount, 1) << "the advance ticket is used";
    AnswerLaunch(false);
    rating->StartCoroutine(rating->LaunchReview());
    EXPECT_EQ(review->requestCount, 2);
    Answer(Ticket(4));
    ASSERT_EQ(review->launched.size(), 2u);
    EXPECT_EQ(review->launched[1], ReviewInfo{4});
}

// Each failure the player would notice opens one store page: a refused forced request gives 1, a
// launch error gives 1, and both together give 2. A refused advance request adds none, because
// nobody has asked for a review yet.
struct FlowCase {
    const char* label;
    bool advanceOk;
    bool forcedOk;  // asked only when the advance request failed
    bool launchError;
    size_t storePagesOpened;
};
class ReviewFlow : public Rating, public ::testing::WithParamInterface<FlowCase> {};

TEST_P(ReviewFlow, FallsBackToTheStorePage) {
    const FlowCase& c = GetParam();
    Answer(c.advanceOk ? Ticket(1) : Refused());
    EXPECT_TRUE(opener->opened.empty()) << "a failed advance request opens nothing";
    rating->StartCoroutine(rating->LaunchReview());
    engine.Advance(0.1);
    // After a good advance request nothing is left to answer, and Answer would fail its assertion,
    // so the second answer is given only in the cases where a forced request was made.
    if (!c.advanceOk) Answer(c.forcedOk ? Ticket(2) : Refused());
    ASSERT_EQ(review->launched.size(), 1u) << "the launch runs, with or without a ticket";
    EXPECT_EQ(review->launched[0].has_value(), c.advanceOk || c.forcedOk);
    AnswerLaunch(c.launchError);
    EXPECT_EQ(opener->opened.size(), c.storePagesOpened);
    for (const std::string& url : opener->opened) EXPECT_EQ(url, "https://store.example/details?id=com.grooble.mix");
}

INSTANTIATE_TEST_SUITE_P(Answers, ReviewFlow,
                         ::testing::Values(FlowCase{"all_fine", true, true, false, 0},
                                           FlowCase{"launch_error", true, true, true, 1},
                                           FlowCase{"forced_request_fine", false, true, false, 0},
                                           FlowCase{"forced_request_fails", false, false, false, 1},
                                           FlowCase{"everything_fails", false, false, true, 2}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
