// The headless runner end to end on the real game and content: every step kind, bad scripts,
// and a recorded session that repeats exactly with the same seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "apps/headless/ScriptRunner.h"
#include "game/services/NotificationLocal.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are, which the comparison of two WAVs needs. A missing file
// gives an empty string.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class Runner : public ::testing::Test {
protected:
    // Clears what an earlier use of the name left behind but does not create the folder. Tests in
    // one process share the parent folder, so two of them must not use the same name.
    fs::path Out(const std::string& name) {
        fs::path p = fs::temp_directory_path() / ("grooble_runner_" + std::to_string(::getpid())) / name;
        fs::remove_all(p);
        return p;
    }
    // Plays a whole script in a fresh game and returns the exit code: 0 when it ran through,
    // another number when it failed.
    int Run(const std::string& script, const fs::path& out, uint64_t seed = 7, std::string* error = nullptr,
            const std::string& prefsFile = "", std::vector<std::string> settingOverrides = {}) {
        RunnerOptions o;
        o.settingOverrides = std::move(settingOverrides);
        o.outDir = out.string();
        o.prefsFile = prefsFile;
        o.assetsDir = GROOBLE_ASSETS_DIR;
        o.seed = seed;
        o.scriptPath = "inline";
        // The runner lives just for this call, so it has been destroyed before the test reads the
        // output, and a second Run starts from a new one.
        ScriptRunner r(o);
        const int code = r.RunText(script);
        // Copied out here because the runner and its error text end with this function.
        if (error) *error = r.error();
        return code;
    }
    // Parsing throws on an empty or broken file, so a dump that was not written fails the test
    // here and not at some later comparison.
    static nlohmann::json State(const fs::path& p) { return nlohmann::json::parse(ReadAll(p)); }
};

// Kept as one constant so that the two runs of the repeat test play exactly the same steps.
// Recording starts before the first placement, so the mix also holds the moment the loops begin.
const char* kSession = R"([
  {"wait": 2.5},
  {"tap": "Canvas/Menu/ModeList/Content/Mode_moon_lofi"},
  {"wait": 1.6},
  {"record": "start"},
  {"tap": "Canvas/StageScreen/Palette/Content/Item_ml_kick"},
  {"wait": 0.5},
  {"drag": {"from": "Canvas/StageScreen/Palette/Content/Item_ml_snare/IconOn", "to": "Canvas/StageScreen/Slots/*/Anchor_3"}},
  {"wait": 3},
  {"record": "stop", "file": "mix.wav"},
  {"state": "end.json"}
])";

// The steps build on one another: the stage must be open before the palette is touched, and the
// network is switched off before the dump that has to show it. The two state steps at the end
// follow each other with no wait, which leaves the second one no new log lines.
TEST_F(Runner, EveryStepKindRuns) {
    fs::path out = Out("steps");
    std::string error;
    ASSERT_EQ(Run(R"([
      {"state": "boot.json"},
      {"wait": 2.5},
      {"focus": false}, {"focus": true},
      {"tap_at": [960, 540]},
      {"tap": "Canvas/Menu/ModeList/Content/Mode_moon_lofi"},
      {"wait": 1.6},
      {"record": "start"},
      {"tap": "Canvas/StageScreen/Palette/Content/Item_ml_kick"},
      {"drag": {"from": "Canvas/StageScreen/Palette/Content/Item_ml_snare/IconOn", "to": "Canvas/StageScreen/Slots/*/Anchor_3"}},
      {"network": false},
      {"wait": 6},
      {"record": "stop", "file": "mix.wav"},
      {"screenshot": "stage.png"},
      {"state": "stage.json"},
      {"state": "again.json"}
    ])",
                  out, 7, &error),
              0)
        << error;
    EXPECT_TRUE(fs::exists(out / "boot.json"));
    // The size is a rough check that a real image was written; the pixels are not compared.
    EXPECT_GT(fs::file_size(out / "stage.png"), 1000u);
    // 48000 frames of 4 bytes are 192000 bytes, one second. The recording spans the 6 s wait, so
    // it passes with plenty to spare.
    EXPECT_GT(fs::file_size(out / "mix.wav"), 48000u * 4);  // seconds of 16-bit stereo
    nlohmann::json s = State(out / "stage.json");
    EXPECT_EQ(s["game"]["screen"], "stage");
    EXPECT_EQ(s["game"]["selectMode"], "moon_lofi");
    EXPECT_EQ(s["game"]["network"]["connected"], false);  // switched off by the script
    // The tap chose no slot and landed in slot 0, the first one.
    EXPECT_EQ(s["game"]["stage"]["slots"][0]["character"], "ml_kick");
    // Slot 1 was free at that moment, so the 3 can come from nothing but the Anchor_3 the drag
    // named.
    EXPECT_EQ(s["game"]["stage"]["slots"][3]["character"], "ml_snare");  // the drop's slot, not the first free
    EXPECT_TRUE(s["game"]["stage"]["loopClock"]["running"]);
    EXPECT_FALSE(s["voices"].empty());
    EXPECT_TRUE(s["prefs"].is_object());
    // The log holds only the lines since the previous dump.
    EXPECT_FALSE(s["log"].empty());
    EXPECT_TRUE(State(out / "again.json")["log"].empty());
    EXPECT_EQ(s["game"]["music"]["playing"], true);
}

struct BadCase {
    const char* name;
    const char* script;
    // A part is enough, so a case can pin the step number and the reason without repeating the
    // whole sentence.
    const char* message;  // part of the error
};
// Runner already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring a second Test base.
class BadScript : public Runner, public ::testing::WithParamInterface<BadCase> {};

// Covers scripts that are refused as a whole as well as those that stop at one step. The exit code
// just has to differ from 0 here; ScriptSyntax checks the exact one.
TEST_P(BadScript, StopsNamingTheStepAndKeepsWhatItWrote) {
    const BadCase& c = GetParam();
    fs::path out = Out(c.name);
    std::string error;
    EXPECT_NE(Run(c.script, out, 1, &error), 0);
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    // Scripts that name first.json write it in their first step and fail in a later one, so the
    // file shows that output from before the failure stays.
    if (std::string(c.script).find("first.json") != std::string::npos) {
        EXPECT_TRUE(fs::exists(out / "first.json"));
    }
    // These are the places the bad paths would reach: "../escaped.json" and
    // "shots/../../escaped.png" both resolve to the parent of the output folder. They are looked
    // at after every case, not just those that try to leave.
    for (const fs::path& escaped : {out.parent_path() / "escaped.json", out.parent_path() / "escaped.png",
                                    out.parent_path() / "escaped.wav", fs::path("/tmp/grooble-escaped.json")})
        EXPECT_FALSE(fs::exists(escaped)) << escaped;
}
// Some values sit close to a limit. 3600.5 is just above the 3600 s a wait may last. 1e300 is a
// valid double, so it parses, but it is far beyond a float's largest value of about 3.4e38 and has
// to be refused by the step. The case's name becomes the test's name and its output folder, so it
// must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadScript,
    ::testing::Values(
        BadCase{"UnknownStep", R"([{"state": "first.json"}, {"jump": 1}])", "step 2 (jump): unknown step"},
        BadCase{"NoSuchPath", R"([{"state": "first.json"}, {"tap": "Canvas/Nowhere"}])",
                "step 2 (tap): no active object at path \"Canvas/Nowhere\""},
        BadCase{"BadJson", R"([{"wait": 1},)", "not valid JSON"},
        BadCase{"NotAList", R"({"wait": 1})", "expected a list of steps"},
        BadCase{"NegativeWait", R"([{"wait": -1}])", "step 1 (wait)"},
        BadCase{"StopWithoutFile", R"([{"record": "start"}, {"record": "stop"}])",
                "step 2 (record): \"stop\" needs \"file\""},
        BadCase{"StopWithoutStart", R"([{"record": "stop", "file": "a.wav"}])", "not recording"},
        BadCase{"ExtraKey", R"([{"wait": 1, "tap": "x"}])", "unexpected key"},
        BadCase{"TapAtNotAPair", R"([{"tap_at": [1]}])", "step 1 (tap_at)"},
        BadCase{"TapAtBeyondFloat", R"([{"tap_at": [1e300, 0]}])", "step 1 (tap_at)"},
        BadCase{"HugeWait", R"([{"state": "first.json"}, {"wait": 1e300}])",
                "step 2 (wait): expected seconds (a number from 0 to 3600)"},
        BadCase{"WaitOverAnHour", R"([{"wait": 3600.5}])", "step 1 (wait)"},
        BadCase{"StateLeavesOut", R"([{"state": "first.json"}, {"state": "../escaped.json"}])",
                "step 2 (state): \"../escaped.json\" leaves the output folder"},
        BadCase{"ScreenshotLeavesOut", R"([{"screenshot": "shots/../../escaped.png"}])", "leaves the output folder"},
        BadCase{"AbsoluteState", R"([{"state": "/tmp/grooble-escaped.json"}])",
                "step 1 (state): \"/tmp/grooble-escaped.json\" is an absolute path"},
        BadCase{"UnknownKey", R"([{"state": "first.json"}, {"key": "Jump"}])", "step 2 (key): unknown key \"Jump\""},
        BadCase{"KeyNotAName", R"([{"key": 5}])", "step 1 (key): expected a KeyboardEvent.key name"},
        BadCase{"RecordLeavesOut", R"([{"record": "start"}, {"record": "stop", "file": "../escaped.wav"}])",
                "step 2 (record)"}),
    [](const auto& info) { return std::string(info.param.name); });

// A script that is not JSON stops before the game boots (exit code 2), naming the line and
// column, and the step where the error stands inside the list.
struct SyntaxCase {
    // Also names the output folder handed to Run.
    const char* name;
    const char* script;
    const char* message;  // the whole error after "script inline: not valid JSON: "
};
class ScriptSyntax : public Runner, public ::testing::WithParamInterface<SyntaxCase> {};

// The whole text is compared, unlike in BadScript, so the JSON library's own wording is part of
// what is expected here and a change to it shows up as a failure.
TEST_P(ScriptSyntax, NamesLineColumnAndStep) {
    const SyntaxCase& c = GetParam();
    std::string error;
    EXPECT_EQ(Run(c.script, Out(c.name), 1, &error), 2);
    EXPECT_EQ(error, std::string("script inline: not valid JSON: ") + c.message);
}
// The column is where the parser stopped. "[{"wait": 1}," has 13 characters, so its missing rest
// is reported at 14; in the second case the stray "y" fills columns 15 to 17 and 17 is named. The
// number overflow points to the first digit instead, column 12. An error between steps says
// "after", one inside a step says "in", and one before or after the list names no step. 1e999
// fails here, in parsing, because it exceeds even a double.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptSyntax,
    ::testing::Values(
        SyntaxCase{"TrailingComma", "[{\"wait\": 1},",
                   "parse error at line 1, column 14: syntax error while parsing value - unexpected end of input; "
                   "expected '[', '{', or a literal (after step 1)"},
        SyntaxCase{"InsideTheSecondStep", "[\n  {\"wait\": 1},\n  {\"tap\": \"x\" \"y\"}\n]",
                   "parse error at line 3, column 17: syntax error while parsing object - unexpected string literal; "
                   "expected '}' (in step 2)"},
        SyntaxCase{"MissingCommaBetweenSteps", "[\n  {\"wait\": 1}\n  {\"tap\": \"x\"}\n]",
                   "parse error at line 3, column 3: syntax error while parsing array - unexpected '{'; expected ']' "
                   "(after step 1)"},
        SyntaxCase{"InTheStepsMember", "{\"steps\": [{\"wait\": 1}, {\"wait\": ]}",
                   "parse error at line 1, column 34: syntax error while parsing value - unexpected ']'; "
                   "expected '[', '{', or a literal (in step 2)"},
        SyntaxCase{"NumberBeyondDouble", "[\n  {\"wait\": 1},\n  {\"wait\": 2},\n  {\"wait\": 1e999}\n]",
                   "number overflow parsing '1e999' at line 4, column 12 (in step 3)"},
        SyntaxCase{"BeforeTheList", "{\"steps\" [{\"wait\": 1}]}",
                   "parse error at line 1, column 10: syntax error while parsing object separator - unexpected '['; "
                   "expected ':'"},
        SyntaxCase{"AfterTheList", "[{\"wait\": 1}] x",
                   "parse error at line 1, column 15: syntax error while parsing value - invalid literal; "
                   "last read: '1}] x'; expected end of input"}),
    [](const auto& info) { return std::string(info.param.name); });

// The script never reaches a record stop, so no file name was given and the runner uses
// recording.wav.
TEST_F(Runner, UnfinishedRecordingIsKeptWhenAStepFails) {
    fs::path out = Out("unfinished");
    EXPECT_NE(Run(R"([{"record": "start"}, {"wait": 1}, {"tap": "Nope"}])", out), 0);
    // A WAV header takes 44 bytes, so anything larger holds sound from the second before the
    // failing tap.
    EXPECT_GT(fs::file_size(out / "recording.wav"), 44u);
}

// The player's saved store exists but cannot be read (a folder stands where the file should
// be, which stops root too): the game runs on defaults, never replaces it, and shows the
// notice once, over the loading screen, then hides it.
TEST_F(Runner, UnreadableStoreIsKeptAndThePlayerIsToldOnce) {
    fs::path out = Out("unreadable_store");
    const fs::path store = out / "prefs.json";
    // Makes prefs.json itself a folder and puts another one in it. The inner folder is the marker
    // for the last check: were the store replaced by a file, it would be gone.
    fs::create_directories(store / "inside");
    std::string error;
    // The first dump is taken at 0.5 s, while the notice is up. The second comes more than 5 s
    // later and from another screen, when it must have hidden itself.
    ASSERT_EQ(Run(R"([
      {"wait": 0.5}, {"state": "boot.json"},
      {"wait": 2.5},
      {"tap": "Canvas/Menu/ModeList/Content/Mode_moon_lofi"},
      {"wait": 3}, {"state": "later.json"}
    ])",
                  out, 7, &error, store.string()),
              0)
        << error;
    nlohmann::json boot = State(out / "boot.json"), later = State(out / "later.json");
    EXPECT_EQ(boot["game"]["saving"]["status"], "readOnly");
    EXPECT_EQ(boot["game"]["saving"]["notice"]["showing"], true);
    bool bannerText = false;
    // The flag stays false when the banner's object is not in the dump at all, so a missing banner
    // fails just as a wrong text does.
    for (const auto& o : boot["objects"])
        if (o["path"] == "SaveNotice/Banner/Text")
            bannerText = o["text"] == "Progress can't be saved on this device right now.";
    EXPECT_TRUE(bannerText);
    bool logged = false;
    // Searches the lines one by one, as the message's position in the log is not fixed.
    for (const auto& line : boot["log"])
        logged = logged || line.get<std::string>().find("cannot be read") != std::string::npos;
    EXPECT_TRUE(logged);
    EXPECT_EQ(later["game"]["saving"]["status"], "readOnly");
    EXPECT_EQ(later["game"]["saving"]["notice"]["showing"], false);
    // Together with showing being false this means it came up once and went away: a notice that
    // returned on the stage would have raised the count to 2.
    EXPECT_EQ(later["game"]["saving"]["notice"]["shown"], 1);
    EXPECT_TRUE(fs::is_directory(store / "inside"));
}

// Saving fails (here: the folder of the store is gone, which stops root too): the player is
// told once, and the game keeps going.
TEST_F(Runner, FailingSavesTellThePlayer) {
    // Out has just removed the folder, and the test does not create "gone". Unlike the unreadable
    // store above, nothing exists at this path, so the status is saveFailing and not readOnly.
    fs::path out = Out("failing_saves");
    std::string error;
    ASSERT_EQ(Run(R"([{"wait": 3}, {"state": "s.json"}])", out, 7, &error, (out / "gone" / "prefs.json").string()), 0)
        << error;
    nlohmann::json s = State(out / "s.json");
    EXPECT_EQ(s["game"]["saving"]["status"], "saveFailing");
    EXPECT_EQ(s["game"]["saving"]["notice"]["shown"], 1);
}

// The counterpart of the two tests before it: the same 3 s script as the failing one, with the
// store directly in the output folder. It shows that the notice depends on the failure and does
// not simply appear at every start.
TEST_F(Runner, SavingStoreShowsNoNotice) {
    fs::path out = Out("saving_store");
    std::string error;
    ASSERT_EQ(Run(R"([{"wait": 3}, {"state": "s.json"}])", out, 7, &error, (out / "prefs.json").string()), 0) << error;
    nlohmann::json s = State(out / "s.json");
    EXPECT_EQ(s["game"]["saving"]["status"], "ok");
    EXPECT_EQ(s["game"]["saving"]["notice"]["shown"], 0);
    // The game must also have written its store within those 3 s; a status of "ok" alone would not
    // show that.
    EXPECT_TRUE(fs::is_regular_file(out / "prefs.json"));
}

TEST_F(Runner, SameSeedSameStateAndSameMix) {
    // Two separate folders, so the second run neither finds nor overwrites what the first one
    // wrote.
    fs::path a = Out("repeat_a"), b = Out("repeat_b");
    std::string error;
    ASSERT_EQ(Run(kSession, a, 42, &error), 0) << error;
    ASSERT_EQ(Run(kSession, b, 42, &error), 0) << error;
    const std::string wavA = ReadAll(a / "mix.wav"), wavB = ReadAll(b / "mix.wav");
    // Two missing or empty files would be equal too, so the length is checked before the
    // comparison.
    ASSERT_GT(wavA.size(), 48000u);
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both recordings when they differ.
    EXPECT_TRUE(wavA == wavB) << "the recorded mixes differ";
    nlohmann::json sa = State(a / "end.json"), sb = State(b / "end.json");
    // Compares the complete dumps, so a value that depends on the output folder would break this
    // test, as the two runs write to different ones.
    EXPECT_EQ(sa, sb);
}

}  // namespace

namespace {

// Parses line by line and throws at the first that is not valid JSON, a blank one included, which
// is how the tests notice a badly escaped name. A missing file gives an empty list, so callers
// check the size before they index.
std::vector<nlohmann::json> JsonLines(const fs::path& p) {
    std::ifstream in(p);
    std::vector<nlohmann::json> out;
    for (std::string l; std::getline(in, l);) out.push_back(nlohmann::json::parse(l));
    return out;
}

// A network name that a careless writer would break every JSON record with.
constexpr const char* kOddName = "Quo\"te \\ Back\tTab";

// A player opens a level, watches a locked character's rewarded ad to the end, goes back to the
// menu and switches away: the run's folder holds every outside record of it, each valid JSON.
TEST_F(Runner, ARewardedAdWatchedToTheEndLeavesEveryOutsideRecordInTheRunsFolder) {
    fs::path out = Out("services");
    std::string error;
    // The waits carry the script: 6 s let the ad reach its end before Close is tapped, and 10.5 s
    // on the menu go just past the 10 s the rating prompt takes. The focus loss comes last, so the
    // reminders are written after everything else.
    ASSERT_EQ(Run(R"([
      {"wait": 2.5},
      {"tap": "Canvas/Menu/ModeList/Content/Mode_sunny_park"},
      {"wait": 2},
      {"tap": "Canvas/StageScreen/Palette/Content/Item_sp_conga/BtnAds"},
      {"wait": 6},
      {"tap": "AdBreak/Screen/Close"},
      {"wait": 0.5},
      {"tap": "Canvas/StageScreen/TopBar/BtnClose"},
      {"wait": 10.5},
      {"state": "rating.json"},
      {"focus": false}, {"focus": true}
    ])",
                  out, 7, &error, "", {std::string("adLocalNetworkName=") + kOddName}),
              0)
        << error;

    const auto first = JsonLines(out / "analytics.jsonl");
    const auto impression =
        std::find_if(first.begin(), first.end(), [](auto& e) { return e["name"] == "ad_impression"; });
    // Stops here if the event is missing, as the lines below dereference the iterator.
    ASSERT_NE(impression, first.end());
    // Checked before the numbered accesses below, since indexing a const JSON array beyond its end
    // is undefined.
    ASSERT_EQ((*impression)["parameters"].size(), 6u);
    EXPECT_EQ((*impression)["parameters"][5]["name"], "currency");
    EXPECT_EQ((*impression)["parameters"][1]["value"], kOddName);
    EXPECT_TRUE(
        std::any_of(first.begin(), first.end(), [](auto& e) { return e["name"] == "complete_reward_sp_conga"; }));

    const auto second = JsonLines(out / "analytics2.jsonl");
    // The exact count also catches a record that was sent twice. The order is fixed as well: the
    // click on the level comes before the ad's revenue.
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0]["kind"], "event");
    EXPECT_EQ(second[0]["name"], "click_mode_fun");
    // Compared as parsed JSON, so the order of the keys and the spacing do not matter.
    EXPECT_EQ(second[0]["payload"], nlohmann::json::parse(R"({"type":"click","mode":"sunny_park"})"));
    EXPECT_EQ(second[1]["kind"], "revenue");
    EXPECT_EQ(second[1]["adPlacementName"], "reward_ads");
    EXPECT_EQ(second[1]["currency"], "USD");
    EXPECT_EQ(second[1]["adNetwork"], kOddName);

    const auto partner = JsonLines(out / "partner_revenue.jsonl");
    ASSERT_EQ(partner.size(), 1u);
    EXPECT_EQ(partner[0].size(), 8u);
    // The partner's revenue must equal the value in the analytics event, so both records tell of
    // the same sum for this one ad.
    EXPECT_EQ(partner[0]["revenue"], (*impression)["parameters"][4]["value"]);
    EXPECT_EQ(partner[0]["placement"], "reward_ads");
    EXPECT_EQ(partner[0]["network_name"], kOddName);

    // Back on the menu the rating prompt came up after its 10 s.
    EXPECT_EQ(State(out / "rating.json")["game"]["popups"], nlohmann::json::array({"NativeAppRatingPopup"}));

    // One focus loss: a cancel, then 12:00 and 20:00 on three days from this machine's local hour.
    const auto reminders = JsonLines(out / "notifications.jsonl");
    // Sorted by kind, because the number of reminders varies with the time of day while the number
    // of cancels does not.
    std::vector<nlohmann::json> scheduled, cancels;
    for (const auto& r : reminders) {
        if (r["op"] == "schedule") scheduled.push_back(r);
        if (r["op"] == "cancel_all") cancels.push_back(r);
    }
    ASSERT_EQ(cancels.size(), 1u);
    // The hour is taken from the cancel's own time stamp and not from the clock now, which may
    // have passed into the next hour since the run.
    const std::time_t lost = static_cast<std::time_t>(cancels[0]["time"].get<double>());
    std::tm tm{};
    ASSERT_TRUE(localtime_r(&lost, &tm));
    // How many reminders fit depends on the hour at which the test runs, so the expected number is
    // worked out with the game's own function and not written down.
    EXPECT_EQ(scheduled.size(), NotificationLocal::ScheduleHours({12, 20}, 3, tm.tm_hour).size());
    for (const auto& r : scheduled) {
        EXPECT_EQ(r["title"], "Hey Hey");
        EXPECT_EQ(r["channel"], "default_chanel");
    }
}

}  // namespace
