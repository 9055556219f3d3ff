// The latency test: taps along with the claps set the stored latency, the nudges move it, and
// the flash is drawn behind it.
#include <gtest/gtest.h>

#include "engine/prefs/PlayerPrefs.h"
#include "game/foundation/AudioLatency.h"
#include "game/menus/LatencyPopup.h"
#include "game/menus/SettingPopup.h"
#include "tests/popups/PopupFixture.h"

namespace {

using namespace grooble;

// Each test runs in steps of 1/128 s, so that a press can be placed close to a chosen moment.
class Latency : public PopupFixture {
protected:
    LatencyPopup& Open() {
        auto* p = popups->ShowPopup<LatencyPopup>();
        engine.Advance(0.1, 1.0 / 128);  // Start binds the buttons
        return *p;
    }
    // Takes an absolute engine time and advances by what is left until then. A time already
    // reached does nothing, so the step is never negative.
    void AdvanceTo(double t) {
        if (t > engine.time().time) engine.Advance(t - engine.time().time, 1.0 / 128);
    }
    // The default of -1 tells "nothing stored" apart from a stored latency of 0 ms.
    int Stored() { return PlayerPrefs::Of(engine).GetInt(AudioLatency::KEY_LATENCY, -1); }
};

TEST_F(Latency, SettingsOpenIt) {
    auto* settings = popups->ShowPopup<SettingPopup>();
    engine.Advance(0.5);
    PressAndWait(settings->btnLatency);
    engine.Advance(1);  // the settings popup closes, then the test opens
    EXPECT_FALSE(settings->gameObject().activeSelf());
    bool shown = false;
    // The pool holds popups of several classes, so the cast picks out the latency popup and gives
    // null for the others.
    for (const auto& ref : popups->_popupPoolList) {
        const auto* p = dynamic_cast<const LatencyPopup*>(ref.Get());
        shown |= p && p->gameObject().activeSelf();
    }
    EXPECT_TRUE(shown);
}

TEST_F(Latency, TapsAlongSetTheMedianOnceThereAreEnough) {
    LatencyPopup& p = Open();
    const LatencyCalibration* cal = p.calibration();
    ASSERT_NE(cal, nullptr);
    // Sorted, these are 0.19, 0.2, 0.2, 0.21 and 0.45, so the median is 200 ms. The mean would be
    // 250 ms and would fail the check below, which is how the test tells the two apart.
    const double late[] = {0.21, 0.19, 0.2, 0.45, 0.2};  // one tap far behind
    for (int k = 0; k < 5; ++k) {
        AdvanceTo(cal->ClapTime(k + 1) + late[k]);
        Press(*p.btnTap);
        // The first four taps must store nothing; the fifth is the one that writes the setting.
        if (k < 4) {
            EXPECT_EQ(Stored(), -1) << "after " << k + 1 << " taps";
        }
    }
    EXPECT_NEAR(Stored(), 200, 8);  // taps land on whole engine frames of 1/128 s
    EXPECT_NEAR(engine.time().pictureDelay, Stored() / 1000.0, 1e-9);
}

TEST_F(Latency, NudgesMoveTheSettingAndReportedForgetsIt) {
    LatencyPopup& p = Open();
    AudioLatency::SetMs(engine, 100);
    PressAndWait(p.btnLater);
    // Each nudge is 10 ms: 100 becomes 110, then two steps back give 90.
    EXPECT_EQ(Stored(), 110);
    PressAndWait(p.btnEarlier);
    PressAndWait(p.btnEarlier);
    EXPECT_EQ(Stored(), 90);
    PressAndWait(p.btnReported);
    EXPECT_FALSE(AudioLatency::IsStored(engine));
    EXPECT_EQ(p.txtLatency->text, "Latency: 0 ms (reported)");
}

struct FlashCase {
    int latencyMs;
    double after;  // seconds after a clap's stamp
    bool lit;
};
class LatencyFlash : public Latency, public ::testing::WithParamInterface<FlashCase> {};
// The lit cases all fall 50 ms after the clap's stamp plus the latency, for example 0.2 s at 150
// ms. At 0 ms the flash is over by 0.2 s, while at 300 ms the same 0.2 s is still 100 ms too
// early.
TEST_P(LatencyFlash, LightsWhenTheClapIsHeard) {
    const FlashCase& c = GetParam();
    AudioLatency::SetMs(engine, c.latencyMs);
    LatencyPopup& p = Open();
    AdvanceTo(p.calibration()->ClapTime(2) + c.after);
    EXPECT_EQ(p.flash->activeSelf(), c.lit) << c.latencyMs << " ms, " << c.after << " s after the clap";
}
INSTANTIATE_TEST_SUITE_P(Latencies, LatencyFlash,
                         ::testing::Values(FlashCase{0, 0.05, true}, FlashCase{0, 0.2, false},
                                           FlashCase{150, 0.05, false}, FlashCase{150, 0.2, true},
                                           FlashCase{300, 0.2, false}, FlashCase{300, 0.35, true}));

}  // namespace
