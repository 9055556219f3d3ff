// Reminders: the schedule over timePan and numberRepeatDays from the current local hour, the
// cancel-all on every focus loss (and nothing on regaining it), the channel and the texts, the
// player's switch, and the JSON lines the headless and desktop client writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/PrefsBackend.h"
#include "engine/services/Notifications.h"
#include "engine/services/Services.h"
#include "engine/setup/Subsystems.h"
#include "game/services/NotificationAndroid.h"
#include "game/services/NotificationLocal.h"

namespace {

using namespace grooble;

// Checks reminders on three levels: the bare hour arithmetic, the two notification components in a
// running engine, and the JSON lines written by the file client. In the engine tests a change of
// application focus is the only trigger, and a recording client keeps the calls and the series
// left after them. The hour comes from a fixture field through a callback, so a test can move it
// between two focus losses.
struct ScheduleCase {
    const char* label;
    std::vector<int> timePan;
    int days;
    // The local hour of day the delays are counted from.
    int hour;
    std::vector<int> delays;  // hours, in scheduling order
};
class Schedule : public ::testing::TestWithParam<ScheduleCase> {};

TEST_P(Schedule, DelaysFollowTheHoursInOrderDayByDay) {
    const ScheduleCase& c = GetParam();
    EXPECT_EQ(NotificationLocal::ScheduleHours(c.timePan, c.days, c.hour), c.delays);
}

// Each delay is 24 times the day index plus the listed hour minus the current hour, and results of
// zero or less are dropped. At 14 with {12, 20}, today gives -2 (dropped) and 6, tomorrow 22 and
// 30, the day after 46 and 54. Nothing is sorted or wrapped: 25 at hour 10 gives 15, then 39.
INSTANTIATE_TEST_SUITE_P(Hours, Schedule,
                         ::testing::Values(ScheduleCase{"three_days_at_14", {12, 20}, 3, 14, {6, 22, 30, 46, 54}},
                                           ScheduleCase{"equal_hour_skipped_today", {12, 20}, 3, 20, {16, 24, 40, 48}},
                                           ScheduleCase{"morning_today_only", {12, 20}, 1, 9, {3, 11}},
                                           ScheduleCase{"late_evening_one_day", {12, 20}, 1, 23, {}},
                                           ScheduleCase{"zero_days", {12, 20}, 0, 9, {}},
                                           ScheduleCase{"order_kept_as_given", {20, 12}, 3, 9, {11, 3, 35, 27, 59, 51}},
                                           ScheduleCase{"midnight", {0, 23}, 2, 0, {23, 24, 47}},
                                           ScheduleCase{"hour_past_23_used_unchanged", {25}, 2, 10, {15, 39}}),
                         [](const auto& info) { return std::string(info.param.label); });

class Reminders : public ::testing::Test {
protected:
    static constexpr double kStart = 1767225600;  // 2026-01-01 00:00 UTC
    // The fixed seed and clock start make each run repeat the same way.
    Reminders() : engine(EngineConfig{.seed = 3, .wallClockStart = kStart}) {
        // Preferences live in memory, so a switch turned off in one test does not reach the next.
        PlayerPrefs::Install(engine, std::make_unique<MemoryPrefsBackend>());
        auto fake = std::make_unique<RecordingNotifications>();
        // Taken before the move below, which leaves fake empty. Services owns the client from then
        // on and this pointer only borrows it.
        client = fake.get();
        Services::Of(engine).SetNotifications(std::move(fake));
        GameObject& g = engine.CreateObject({.name = "Notifications"});
        android = &g.AddComponent<NotificationAndroid>();
        local = &g.AddComponent<NotificationLocal>();
        local->timePan = {12, 20};
        local->numberRepeatDays = 3;
        // Reads the field at the time of the call, so assigning hour in a test takes effect at the
        // next focus loss.
        local->currentHour = [this] { return hour; };
        // Runs one frame so the components start with the values set above. A step of 1/64 second
        // is exact in binary, so clock differences come out as whole hours and can be compared
        // with ==.
        engine.Advance(1.0 / 64);
    }
    // Turns fire times back into hours from now, in scheduling order; 21600 seconds ahead becomes
    // 6. Call it before advancing the engine again, or the delays shrink.
    std::vector<double> DelaysHours() const {
        std::vector<double> out;
        const double now = engine.time().WallClockNow();
        for (const auto& n : client->scheduled) out.push_back((n.fireTime - now) / 3600);
        return out;
    }
    StandardEngine engine;
    RecordingNotifications* client = nullptr;
    NotificationAndroid* android = nullptr;
    NotificationLocal* local = nullptr;
    int hour = 14;
};

TEST_F(Reminders, StartAsksForThePermissionAndRegistersTheChannel) {
    EXPECT_EQ(client->requests, std::vector<PermissionRequest>{PermissionRequest::AtStartUp});
    ASSERT_EQ(client->channels.size(), 1u);
    // The id is spelled "default_chanel" here and in each reminder. The two must match, because a
    // reminder finds its channel by this id.
    EXPECT_EQ(client->channels[0], (NotificationChannel{"default_chanel", "Default Chanel", "Full Lives", 3}));
    EXPECT_TRUE(client->calls.empty()) << "nothing is scheduled while the game is in use";
}

TEST_F(Reminders, EveryFocusLossReplacesTheSeriesAndRegainingDoesNothing) {
    engine.SetApplicationFocus(false);
    EXPECT_EQ(DelaysHours(), (std::vector<double>{6, 22, 30, 46, 54}));
    // The cancel has to come first, or it would wipe out the series just scheduled.
    EXPECT_EQ(client->calls.front(), "cancel_all");
    engine.SetApplicationFocus(true);
    // One cancel and five schedules make six calls, and the number is the same after the focus
    // returns.
    EXPECT_EQ(client->calls.size(), 6u) << "regaining the focus neither cancels nor schedules";
    EXPECT_EQ(client->scheduled.size(), 5u) << "reminders stay scheduled during play";

    hour = 20;
    engine.SetApplicationFocus(false);
    EXPECT_EQ(client->cancels, 2);
    // Five reminders from the first series would still be listed here if the second loss had only
    // added its four.
    EXPECT_EQ(DelaysHours(), (std::vector<double>{16, 24, 40, 48})) << "only the second series is left";
    for (const auto& n : client->scheduled) {
        EXPECT_EQ(n.title, "Hey Hey");
        EXPECT_EQ(n.channelId, "default_chanel");
        EXPECT_EQ(n.smallIcon, "icon_1");
        EXPECT_EQ(n.largeIcon, "icon_2");
    }
}

struct DaysCase {
    int days;
    size_t reminders;
};
class ReminderDays : public Reminders, public ::testing::WithParamInterface<DaysCase> {};

TEST_P(ReminderDays, CountTodayAndOnlyCancelForNone) {
    // Changed after the components have started, so this also shows that the value is read at the
    // focus loss.
    local->numberRepeatDays = GetParam().days;
    engine.SetApplicationFocus(false);
    EXPECT_EQ(client->cancels, 1);
    EXPECT_EQ(client->scheduled.size(), GetParam().reminders);
}

// At hour 14 today offers only 20:00 and each later day two reminders: 1 day gives 1, 3 days give
// 1 + 2 + 2 = 5. Zero and negative counts give none, yet still cancel.
INSTANTIATE_TEST_SUITE_P(Days, ReminderDays,
                         ::testing::Values(DaysCase{0, 0}, DaysCase{1, 1}, DaysCase{3, 5}, DaysCase{-2, 0}));

TEST_F(Reminders, TheSixTextsAreExactAndEachGetsUsed) {
    EXPECT_EQ(android->notifications[4], "Rhythm calling, don\xE2\x80\x99t miss out!")
        << "typographic apostrophe U+2019";
    EXPECT_EQ(android->notifications[5], "New levels are available, Let's play!");
    std::set<std::string> used;
    // 60 losses with five reminders each make 300 picks from six texts. The focus must return in
    // between for the next loss to be a change, and the texts are collected each round because the
    // next series replaces them.
    for (int i = 0; i < 60; ++i) {
        engine.SetApplicationFocus(false);
        engine.SetApplicationFocus(true);
        for (const auto& n : client->scheduled) used.insert(n.text);
    }
    // Equality works both ways: each text turns up, and no other does.
    EXPECT_EQ(used, std::set<std::string>(android->notifications.begin(), android->notifications.end()));
}

TEST_F(Reminders, ThePlayersSwitchOffOnlyCancels) {
    local->SetRemindersOn(false);
    engine.SetApplicationFocus(false);
    // The cancel still happens with the switch off, so reminders scheduled earlier do not outlive
    // it.
    EXPECT_EQ(client->cancels, 1);
    EXPECT_TRUE(client->scheduled.empty());
    local->SetRemindersOn(true);
    engine.SetApplicationFocus(true);
    engine.SetApplicationFocus(false);
    EXPECT_EQ(client->scheduled.size(), 5u);
}

TEST_F(Reminders, AskingFromTheSettingsSwitchIsAPlayersGesture) {
    android->RequestAuthorizationFromGesture();
    EXPECT_EQ(client->requests.back(), PermissionRequest::FromPlayerGesture);
    client->permission = NotificationPermission::Granted;
    android->RequestAuthorizationFromGesture();
    // The two requests are the one at start-up and the first gesture; the second gesture finds the
    // permission granted.
    EXPECT_EQ(client->requests.size(), 2u) << "nothing asked once granted";
}

TEST(FileNotificationLines, RecordEveryScheduledAndCancelledReminder) {
    const auto path = std::filesystem::temp_directory_path() / "grooble_notifications_test.jsonl";
    // The lines are counted exactly below, so a file left by an earlier run must not be there.
    std::filesystem::remove(path);
    {
        // The clock stands at 100, which puts the reminder at 3700 in the future and the one at 50
        // in the past. The client's scope ends before the file is read back.
        FileNotifications file(path.string(), [] { return 100.0; });
        file.RequestPermission(PermissionRequest::AtStartUp);
        EXPECT_EQ(file.Permission(), NotificationPermission::Granted);
        file.Schedule({"Hey Hey", "Feel \"the\" beat!", "icon_1", "icon_2", 3700, "default_chanel"});
        file.Schedule({"Hey Hey", "past", "icon_1", "icon_2", 50, "default_chanel"});  // already shown
        file.CancelAll();
        EXPECT_TRUE(file.pending().empty());
    }
    std::ifstream in(path);
    std::vector<nlohmann::json> lines;
    // parse throws on a malformed line, so each line has to be a complete JSON value by itself.
    for (std::string l; std::getline(in, l);) lines.push_back(nlohmann::json::parse(l));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]["op"], "request_permission");
    EXPECT_EQ(lines[1]["op"], "schedule");
    EXPECT_EQ(lines[1]["text"], "Feel \"the\" beat!");
    EXPECT_EQ(lines[1]["fireTime"], 3700);
    EXPECT_EQ(lines[1]["channel"], "default_chanel");
    EXPECT_EQ(lines[3]["op"], "cancel_all");
    // The reminder at 50 keeps its schedule line but is absent here, since 50 lies before the
    // clock's 100.
    ASSERT_EQ(lines[3]["cancelled"].size(), 1u) << "only what was not due yet is withdrawn";
    EXPECT_EQ(lines[3]["cancelled"][0]["text"], "Feel \"the\" beat!");
    std::filesystem::remove(path);
}

}  // namespace
