// The music stage's mixes through the real engine: round trips, refusals that leave the stage
// alone, the ad lock rule and the kept last mix with its offer.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Log.h"
#include "engine/services/Services.h"
#include "game/scenes/PopupTemplates.h"
#include "game/session/MixPopup.h"
#include "game/session/MixShare.h"
#include "game/stage_core/SlotAdLock.h"
#include "game/ui/PopupUI.h"
#include "tests/stage/StageFixture.h"

namespace {

using namespace stage_testing;
using mix_code::Mix;
using mix_code::MixSlot;
using mix_code::StageKind;

// Runs the music stage in a real engine and checks how mixes pass between the stage and their
// codes. The fixture joins stage, popups and share component, and puts in a recording share sheet
// so that sent and copied text can be read back. Tests place characters by tapping, open codes or
// close the stage, and compare View() snapshots and Code() from before and after. Deferred work
// shows only once Run has moved engine time, so the waits matter. Subclasses reuse this set-up for
// tables of refusals and copies; line breaking is checked without an engine.
class MixShareStage : public StageFixture {
protected:
    MixShareStage() {
        RegisterPopupTemplates(engine);
        GameObject& layer = BuildRootCanvas(engine, "PopupUI", 50);
        popups = &layer.AddComponent<PopupUI>();
        share = &canvas->AddComponent<MixShare>();
        share->stage = stage;
        // Levels are looked up when a code is opened, so the ones made further down are found too.
        // An unknown id gives null, which the refusal for a missing level depends on.
        share->findLevel = [this](const std::string& id) -> const LevelAsset* {
            for (auto& l : levels)
                if (l->modeId == id) return l.get();
            return nullptr;
        };
        auto sheet = std::make_unique<RecordingShareSheet>();
        // The raw pointer has to be taken before the move below empties the local owner. From then
        // on Services owns the sheet and the fixture only looks into it.
        this->sheet = sheet.get();
        Services::Of(engine).SetShareSheet(std::move(sheet));
        park = MakeLevel("park", 8);
        lofi = MakeLevel("lofi", 8, 1.0f, true);
        Run(kFrame);
    }

    void TapEntry(int entry) {
        Tap(Icon(entry));
        Run(0.3);
    }
    // What a test compares: per slot, the character's id (or "" / "locked:<id>") with its flags.
    struct SlotView {
        std::string who;
        bool muted = false, preview = false;
        // Member-wise equality lets whole snapshots be compared at once: a moved character, a lost
        // mute or a closed gap makes the vectors differ.
        bool operator==(const SlotView&) const = default;
    };
    // Adds one entry per slot, empty ones included, so the index in the result is the slot number.
    std::vector<SlotView> View() {
        std::vector<SlotView> out;
        for (SoundGameplayItem* s : manager->Slots()) {
            SlotView v;
            if (SlotAdLock* lock = s->HeldLock()) v.who = "locked:" + lock->characterId;
            // Comes after the lock, so a performer in the slot replaces whatever the lock wrote.
            if (CharacterItemController* c = s->CurrentCharacterItemController())
                v = {c->Config()->id, c->IsMuted(), c->IsPreview()};
            out.push_back(v);
        }
        return out;
    }
    // The mix is dereferenced unchecked, so call this only while CurrentMix() has one to give.
    std::string Code() { return mix_code::Encode(*share->CurrentMix()); }
    // Opens a code and waits for the stage to be built.
    void OpenCode(const std::string& code) {
        // The result of Open is dropped here; tests that expect a refusal call share->Open
        // themselves. The wait comes to 0.2 * 8 + 0.2 = 1.8 s.
        share->Open(code);
        Run(0.2 * 8 + 0.2);
    }
    MixPopup* ShownPopup() {
        for (MixPopup* p : engine.FindObjectsOfType<MixPopup>()) return p;
        return nullptr;
    }
    // Leaves through the stage's own back handler, so whatever leaving does to the kept mix or to
    // a running rebuild happens here too.
    void CloseStage() {
        stage->OnBackMenuHandler();
        Run(0.3);
    }

    // Borrowed pointers, set in the constructor: the engine's objects hold the components,
    // Services holds the sheet and the levels list holds the two levels.
    PopupUI* popups = nullptr;
    MixShare* share = nullptr;
    RecordingShareSheet* sheet = nullptr;
    LevelAsset* park = nullptr;
    LevelAsset* lofi = nullptr;
};

// Taps on 3, 0, 6 and 5 fill slots 0 to 3; then slot 1 is muted, slot 2 emptied and slot 3
// previewed. The code must bring back the gap as well, so character 5 may not move up into slot 2.
TEST_F(MixShareStage, ShareRebuildsTheSameStageWithGapsMutesAndPreview) {
    Open(*lofi);
    TapEntry(3);
    TapEntry(0);
    TapEntry(6);
    TapEntry(5);
    Performer(1)->OnClickMuteButton();
    Entry(6).OnClickItem();  // the greyed entry's tap takes it back: a gap at slot 2
    Run(0.3);
    // A preview silences the other performers, so the snapshot also holds mutes that come from it,
    // not only the one pressed by hand.
    Performer(3)->OnClickPreviewButton();
    const auto before = View();
    ASSERT_EQ(before[2].who, "");
    ASSERT_TRUE(before[3].preview);
    Tap(stage->btnShare->gameObject());
    Run(0.3);
    ASSERT_EQ(sheet->shared.size(), 1u);
    const std::string code = share->lastShared()->code;
    EXPECT_EQ(sheet->shared[0].text, code) << "off the web the code itself is passed on";
    EXPECT_EQ(ShownPopup() ? ShownPopup()->shown().detail : "", code);

    CloseStage();
    // Another level with its own performer is open when the code arrives, so the rebuild has to
    // switch from park to lofi and drop what was placed.
    Open(*park);
    TapEntry(1);
    OpenCode(code);
    EXPECT_EQ(View(), before);
    EXPECT_EQ(manager->_levelData, lofi);
    EXPECT_EQ(Code(), code);
    EXPECT_TRUE(manager->timeConditionReset->isRunning());
}

TEST_F(MixShareStage, RebuiltPerformersJoinOnTheLoopClockLikeTaps) {
    const std::string code = mix_code::Encode(Mix{
        StageKind::Music, "park", {MixSlot{.filled = true, .character = 2}, MixSlot{.filled = true, .character = 4}}});
    Open(*park);
    OpenCode(code);
    CharacterItemController* first = Performer(0);
    CharacterItemController* second = Performer(1);
    ASSERT_TRUE(first && second);
    // Read before more time passes, because the restart one loop later replaces it. Both
    // performers then report start + kRate, kRate being the audio frames in one second.
    const int64_t start = first->audioSource->startFrame();
    // The first placement starts the clock at once; the second waits for the next tick, one
    // loop (1 s) later, and starts on the same frame as the first's restart.
    EXPECT_FALSE(second->audioSource->isPlaying());
    Run(1.0);
    EXPECT_EQ(second->audioSource->startFrame(), start + kRate);
    EXPECT_EQ(first->audioSource->startFrame(), start + kRate);
}

struct RefusedOnStageCase {
    // Also becomes the last part of the test's name, so it has to be unique and made of letters,
    // digits or underscores.
    const char* what;
    Mix mix;
    const char* message;
};
class MixShareRefusal : public MixShareStage, public ::testing::WithParamInterface<RefusedOnStageCase> {};

// The whole mix must be judged before the stage is touched: in several cases the first character
// is valid, yet not even that one may appear.
TEST_P(MixShareRefusal, ShowsWhyAndLeavesTheStageAlone) {
    Open(*park);
    TapEntry(0);
    TapEntry(3);
    const auto before = View();
    const std::string beforeCode = Code();
    EXPECT_FALSE(share->Open(mix_code::Encode(GetParam().mix)));
    // The second of waiting gives a wrongly started rebuild time to show itself; comparing at once
    // would miss it.
    Run(1.0);
    EXPECT_EQ(View(), before);
    EXPECT_EQ(Code(), beforeCode);
    EXPECT_EQ(manager->_levelData, park);
    EXPECT_EQ(share->lastRefusal(), GetParam().message);
    ASSERT_TRUE(ShownPopup());
    EXPECT_EQ(ShownPopup()->shown().message, GetParam().message);
    EXPECT_EQ(ShownPopup()->shown().title, "Oops!");
}

// Characters count from 0 here and in ids such as lofi_c2, while the refusal text counts from 1:
// C(8) on a level of eight, whose last is C(7), is reported as character 9.
MixSlot C(uint8_t c, bool preview = false) { return {.filled = true, .preview = preview, .character = c}; }

// The seven slots of MoreSlotsThanTheLevel are all empty, so their number alone, 7 against 6, is
// refused. The lofi mixes are opened while park is up, so a refusal must not switch levels either.
INSTANTIATE_TEST_SUITE_P(
    Content, MixShareRefusal,
    ::testing::Values(RefusedOnStageCase{"UnknownLevel", Mix{StageKind::Music, "no_such_level", {C(0)}},
                                         "This mix needs the level \"no_such_level\", which this game does not have."},
                      RefusedOnStageCase{"UnknownCharacter", Mix{StageKind::Music, "lofi", {C(1), C(8)}},
                                         "This mix names character 9 of lofi, which this game does not have."},
                      RefusedOnStageCase{"MoreSlotsThanTheLevel",
                                         Mix{StageKind::Music, "park", std::vector<MixSlot>(7, MixSlot{})},
                                         "This mix uses 7 slots, but park has 6."},
                      RefusedOnStageCase{"SameCharacterTwice", Mix{StageKind::Music, "lofi", {C(2), C(2)}},
                                         "This mix puts lofi_c2 on the stage twice."},
                      RefusedOnStageCase{"TwoOnSolo", Mix{StageKind::Music, "lofi", {C(2, true), C(3, true)}},
                                         "This mix has more than one performer on solo."}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(MixShareStage, ALayoutRefusalLeavesTheStageAloneToo) {
    Open(*park);
    TapEntry(2);
    const auto before = View();
    std::string code = mix_code::Encode(Mix{StageKind::Music, "park", {C(1)}});
    // Changes one character for certain: 'A' becomes 'B' and anything else becomes 'A'. The link
    // keeps its form, so the damage has to be noticed when the code is decoded.
    code[3] = code[3] == 'A' ? 'B' : 'A';
    EXPECT_FALSE(share->Open("http://127.0.0.1:8080/#mix=" + code));
    Run(1.0);
    EXPECT_EQ(View(), before);
    EXPECT_EQ(share->lastRefusal(), "This link is damaged — ask for it again");
}

TEST_F(MixShareStage, ALockedCharacterHoldsItsSlotBehindTheAdUntilTheReward) {
    // Puts character 2 behind an ad before the level opens, with no key in the prefs to unlock it.
    // It stands between two free characters, so a skipped slot would show as park_c3 moving up.
    park->levelItems[2]->isAds = true;
    const std::string code = mix_code::Encode(Mix{StageKind::Music, "park", {C(1), C(2), C(3)}});
    Open(*park);
    OpenCode(code);
    EXPECT_EQ(View()[0].who, "park_c1");
    EXPECT_EQ(View()[1].who, "locked:park_c2") << "nothing bypasses the lock";
    EXPECT_EQ(View()[2].who, "park_c3") << "the next character keeps its own slot";
    EXPECT_FALSE(PlayerPrefs::Of(engine).HasKey("park_c2"));
    EXPECT_TRUE(Entry(2).isLocked());
    // This pointer serves only until the reward fires; after that the slot holds no lock, so the
    // last checks ask the slot again.
    SlotAdLock* lock = Slot(1).HeldLock();
    ASSERT_TRUE(lock);
    EXPECT_TRUE(lock->btnAds->gameObject().activeInHierarchy());
    EXPECT_EQ(Code(), code) << "sharing again keeps the locked character";

    // A tap passes over the held slot.
    TapEntry(5);
    EXPECT_EQ(View()[3].who, "park_c5");
    EXPECT_TRUE(Slot(1).HeldLock());

    // The rewarded ad's callback: unlocked the palette's way, placed in the held slot.
    lock->onRewarded();
    Run(0.3);
    EXPECT_EQ(View()[1].who, "park_c2");
    EXPECT_FALSE(Slot(1).HeldLock());
    // The reward writes the key that the next test sets by hand. The entry is now unlocked but
    // still not available, because its character stands on the stage.
    EXPECT_TRUE(PlayerPrefs::Of(engine).HasKey("park_c2"));
    EXPECT_FALSE(Entry(2).isLocked());
    EXPECT_FALSE(Entry(2).isAvailable());
}

TEST_F(MixShareStage, AnUnlockedCharacterOfASharedMixIsPlacedAtOnce) {
    park->levelItems[2]->isAds = true;
    // The key alone lifts the lock, although the level still marks the character as needing an ad.
    PlayerPrefs::Of(engine).SetInt("park_c2", 1);
    Open(*park);
    OpenCode(mix_code::Encode(Mix{StageKind::Music, "park", {C(2)}}));
    EXPECT_EQ(View()[0].who, "park_c2");
}

TEST_F(MixShareStage, EveryChangeIsKeptAndOfferedWhenTheLevelOpensAgain) {
    PlayerPrefs& prefs = PlayerPrefs::Of(engine);
    Open(*park);
    EXPECT_FALSE(prefs.HasKey("LastMix_park")) << "an empty stage keeps nothing";
    TapEntry(4);
    TapEntry(1);
    Performer(1)->OnClickMuteButton();
    Run(kFrame);
    ASSERT_TRUE(prefs.HasKey("LastMix_park"));
    EXPECT_EQ(prefs.GetString("LastMix_park"), Code());
    const auto kept = View();

    CloseStage();
    // If closing counted as a change, the mix would be lost with the performers. The expected code
    // is written out because the stage is already closed.
    EXPECT_EQ(
        prefs.GetString("LastMix_park"),
        mix_code::Encode(Mix{StageKind::Music, "park", {C(4), MixSlot{.filled = true, .muted = true, .character = 1}}}))
        << "leaving keeps the mix as it was";
    Open(*lofi);
    EXPECT_FALSE(share->offering()) << "another level has its own key";
    CloseStage();

    Open(*park);
    ASSERT_TRUE(share->offering());
    ASSERT_TRUE(ShownPopup());
    EXPECT_EQ(ShownPopup()->shown().message, "Continue your mix?");
    EXPECT_EQ(manager->GetCharacterCount(), 0);
    // Capture starts after the level is open, so the message looked for below could come only from
    // a second opening.
    LogCapture log;
    ShownPopup()->OnYes();
    Run(0.2 * 8 + 0.2);
    EXPECT_EQ(View(), kept);
    EXPECT_FALSE(log.Contains("OnSetTimeResetPlay1")) << "the open level is not opened a second time";
}

TEST_F(MixShareStage, LeavingDuringARebuildEndsItAndTheNextOpeningOffersAgain) {
    Open(*park);
    TapEntry(1);
    Run(kFrame);
    CloseStage();
    // No stage is open here, so the code itself has to open lofi. Closing after 0.3 s then falls
    // in the middle of the rebuild.
    share->Open(mix_code::Encode(Mix{StageKind::Music, "lofi", {C(3)}}));
    Run(0.3);  // two of seven slots are up
    ASSERT_TRUE(share->rebuilding());
    CloseStage();
    Run(kFrame);
    EXPECT_FALSE(share->rebuilding());
    // This offer comes from the tap on entry 1, kept under park's own key before lofi was opened.
    Open(*park);
    EXPECT_TRUE(share->offering());
}

TEST_F(MixShareStage, SayingNoStartsEmptyAndKeepsTheOldMixUntilTheStageChanges) {
    PlayerPrefs& prefs = PlayerPrefs::Of(engine);
    Open(*park);
    TapEntry(0);
    Run(kFrame);
    const std::string kept = prefs.GetString("LastMix_park");
    CloseStage();
    Open(*park);
    ASSERT_TRUE(ShownPopup());
    ShownPopup()->OnNo();
    Run(1.0);
    EXPECT_EQ(manager->GetCharacterCount(), 0);
    EXPECT_EQ(prefs.GetString("LastMix_park"), kept);
    // Declining left the old code in place; the first change afterwards replaces it, since the
    // level's key holds a single mix.
    TapEntry(3);
    Run(kFrame);
    EXPECT_EQ(prefs.GetString("LastMix_park"), Code());
    // A reset empties the stage: nothing is left to offer.
    Tap(manager->resetButton->gameObject());
    Run(2.0);
    EXPECT_EQ(manager->GetCharacterCount(), 0);
    EXPECT_FALSE(prefs.HasKey("LastMix_park"));
}

TEST_F(MixShareStage, AKeptMixThatNoLongerReadsIsNotOffered) {
    // Planted before the level opens. Text that cannot be decoded counts as no mix at all: no
    // offer, and no popup to complain about it.
    PlayerPrefs::Of(engine).SetString("LastMix_park", "not a code");
    Open(*park);
    EXPECT_FALSE(share->offering());
    EXPECT_FALSE(ShownPopup());
}

TEST_F(MixShareStage, SharingAnEmptyStageSaysSoAndPassesNothingOn) {
    Open(*park);
    share->Share();
    EXPECT_TRUE(sheet->shared.empty());
    ASSERT_TRUE(ShownPopup());
    EXPECT_EQ(ShownPopup()->shown().message, "Nothing to share yet: put a character on the stage first.");
}

TEST_F(MixShareStage, OnTheWebTheLinkCarriesTheCodeInItsFragment) {
    // With a page address the link is that address plus #mix= and the code; without one the bare
    // code is sent as text.
    sheet->pageAddress = "http://127.0.0.1:8080/index.html";
    sheet->outcome = ShareOutcome::SheetOpened;
    Open(*park);
    TapEntry(2);
    share->Share();
    ASSERT_EQ(sheet->shared.size(), 1u);
    EXPECT_EQ(sheet->shared[0].url, "http://127.0.0.1:8080/index.html#mix=" + Code());
    EXPECT_EQ(share->lastShared()->link, sheet->shared[0].url);
    EXPECT_EQ(ShownPopup()->shown().detail, sheet->shared[0].url);
}

// The share popup's field holds what the player sends, and its copy button puts exactly that
// on the clipboard; a refused clipboard says so instead of claiming a copy.
struct CopyCase {
    const char* name;
    std::string pageAddress;  // empty: off the web, the code is what is sent
    bool clipboardWorks;
    const char* label;  // the button's label after the press
    bool refusedMessage;
};
// GoogleTest finds this by argument type and prints the case's name in its messages instead of the
// struct's bytes.
void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.name; }

class MixShareCopy : public MixShareStage, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(MixShareCopy, TheFieldShowsWhatIsSentAndCopyPutsItOnTheClipboard) {
    const CopyCase& c = GetParam();
    sheet->pageAddress = c.pageAddress;
    sheet->outcome = ShareOutcome::NotShared;
    sheet->copyWorks = c.clipboardWorks;
    Open(*park);
    TapEntry(2);
    share->Share();
    Run(0.5);
    MixPopup* popup = ShownPopup();
    ASSERT_TRUE(popup);
    const std::string sent = c.pageAddress.empty() ? Code() : c.pageAddress + "#mix=" + Code();
    // The field shows the text broken into lines, but the clipboard must get it whole, so the
    // check after the tap compares with the unbroken text.
    EXPECT_EQ(popup->txtDetail->text, MixPopup::FieldLines(sent));
    ASSERT_TRUE(popup->field->activeInHierarchy());
    ASSERT_TRUE(popup->btnCopy->gameObject().activeInHierarchy());
    EXPECT_EQ(popup->txtCopy->text, MixPopup::kCopyLabel);

    Tap(popup->btnCopy->gameObject());
    Run(0.1);
    // The sheet records the attempt even when the clipboard refuses, so this holds in all three
    // cases; copied() and the label tell whether it worked.
    EXPECT_EQ(sheet->copied, std::vector<std::string>{sent});
    EXPECT_EQ(popup->copied(), c.clipboardWorks);
    EXPECT_EQ(popup->txtCopy->text, c.label);
    // Comparing two booleans checks both directions: the refusal text appears when copying fails
    // and stays away when it works.
    EXPECT_EQ(popup->txtMessage->text == MixPopup::kCopyRefused, c.refusedMessage);
    EXPECT_TRUE(ShownPopup()) << "copying leaves the popup open";
}

INSTANTIATE_TEST_SUITE_P(
    Clipboard, MixShareCopy,
    ::testing::Values(CopyCase{"LinkOnTheWeb", "http://127.0.0.1:8080/", true, MixPopup::kCopiedLabel, false},
                      CopyCase{"CodeOnTheDesktop", "", true, MixPopup::kCopiedLabel, false},
                      CopyCase{"ClipboardRefused", "http://127.0.0.1:8080/", false, MixPopup::kCopyLabel, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct FieldLinesCase {
    size_t chars, lines;
};
class MixPopupFieldLines : public ::testing::TestWithParam<FieldLinesCase> {};

TEST_P(MixPopupFieldLines, BreaksALongCodeIntoEvenLinesThatReadBackWhole) {
    const auto [chars, lines] = GetParam();
    std::string detail;
    // Only letters go in, so a newline in the result must come from the breaking.
    for (size_t i = 0; i < chars; ++i) detail += static_cast<char>('A' + i % 26);
    const std::string shown = MixPopup::FieldLines(detail);
    std::string whole;
    // The count starts at 1 because n newlines separate n + 1 lines.
    size_t count = 1, longest = 0, line = 0;
    for (char c : shown) {
        if (c == '\n') {
            ++count, line = 0;
            continue;
        }
        whole += c;
        longest = std::max(longest, ++line);
    }
    EXPECT_EQ(whole, detail);
    EXPECT_EQ(count, lines);
    EXPECT_LE(longest, MixPopup::kFieldLineChars);
}

// The lengths sit at the edges of a 44-character line: 44 fits in one, 45 needs two, and 132 = 3 *
// 44 just fills three. A text of 100 also needs three, as two lines hold 88.
INSTANTIATE_TEST_SUITE_P(Lengths, MixPopupFieldLines,
                         ::testing::Values(FieldLinesCase{30, 1}, FieldLinesCase{44, 1}, FieldLinesCase{45, 2},
                                           FieldLinesCase{100, 3}, FieldLinesCase{132, 3}));

TEST_F(MixShareStage, NoticesWithoutALinkShowNoFieldAndNoCopyButton) {
    Open(*park);
    share->Share();  // nothing on stage: a notice only
    Run(0.5);
    MixPopup* popup = ShownPopup();
    ASSERT_TRUE(popup);
    EXPECT_FALSE(popup->field->activeInHierarchy());
    EXPECT_FALSE(popup->btnCopy->gameObject().activeInHierarchy());
    // Dismisses the first notice so that the popup found next is the refusal's.
    popup->OnYes();
    Run(0.5);
    EXPECT_FALSE(share->Open("not a code"));
    Run(0.5);
    ASSERT_TRUE(ShownPopup());
    EXPECT_FALSE(ShownPopup()->btnCopy->gameObject().activeInHierarchy()) << "a refusal has nothing to copy";
    EXPECT_TRUE(sheet->copied.empty());
}

}  // namespace

namespace {

// Each step's change is kept at once, from the stage's own word: no frame runs in between.
TEST_F(MixShareStage, TheKeptMixFollowsEachChangeWithoutAFrame) {
    PlayerPrefs& prefs = PlayerPrefs::Of(engine);
    Open(*park);
    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<MixSlot> kept;  // empty: nothing is kept
    };
    const MixSlot muted4{.filled = true, .muted = true, .character = 4};
    // The steps build on one another, and each list is the whole stage after its step. Handlers
    // are called directly because TapEntry waits 0.3 s, which would hide a save that comes a frame
    // late. After slot 0 is emptied a blank MixSlot holds its place, so character 2 stays in slot
    // 1.
    const std::vector<Step> steps = {
        {"a placement", [&] { Entry(4).OnClickItemDrag(); }, {C(4)}},
        {"a second placement", [&] { Entry(2).OnClickItemDrag(); }, {C(4), C(2)}},
        {"a mute", [&] { Performer(0)->OnClickMuteButton(); }, {muted4, C(2)}},
        {"an unmute", [&] { Performer(0)->OnClickMuteButton(); }, {C(4), C(2)}},
        {"a removal that leaves a gap", [&] { Slot(0).RemoveCharacterItemController(); }, {MixSlot{}, C(2)}},
        {"the last removal", [&] { Slot(1).RemoveCharacterItemController(); }, {}},
    };
    for (const Step& step : steps) {
        step.act();
        if (step.kept.empty()) {
            EXPECT_FALSE(prefs.HasKey("LastMix_park")) << step.what;
            continue;
        }
        EXPECT_EQ(prefs.GetString("LastMix_park"), mix_code::Encode(Mix{StageKind::Music, "park", step.kept}))
            << step.what;
    }
}

// One press changes both performers: one goes on preview, the other falls silent. A save made
// between the two would keep a half-changed stage, so the code must show both flags.
TEST_F(MixShareStage, APreviewIsKeptOnceEveryPerformerHasTakenIt) {
    PlayerPrefs& prefs = PlayerPrefs::Of(engine);
    Open(*park);
    TapEntry(0);
    TapEntry(1);
    Performer(1)->OnClickPreviewButton();
    // The other performer is silenced by the preview, and kept so.
    const MixSlot silenced{.filled = true, .muted = true, .character = 0};
    EXPECT_EQ(prefs.GetString("LastMix_park"), mix_code::Encode(Mix{StageKind::Music, "park", {silenced, C(1, true)}}));
    // The second press ends the preview and lifts the silence it caused, so neither flag is left
    // in the code.
    Performer(1)->OnClickPreviewButton();
    EXPECT_EQ(prefs.GetString("LastMix_park"), mix_code::Encode(Mix{StageKind::Music, "park", {C(0), C(1)}}));
}

}  // namespace
