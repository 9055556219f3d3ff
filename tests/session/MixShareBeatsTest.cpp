// Mix Beats mixes through the real engine: monsters travel as their picks, a saved monster
// is found again, one the player has not made joins the palette for the visit, locked parts
// hold the slot, and the last mix is kept under its own key.
#include <gtest/gtest.h>

#include "engine/services/Services.h"
#include "game/scenes/PopupTemplates.h"
#include "game/session/MixPopup.h"
#include "game/session/MixShare.h"
#include "game/stage_core/SlotAdLock.h"
#include "game/ui/PopupUI.h"
#include "tests/beat_mixer/MixBeatsFixture.h"

namespace {

using namespace beats_testing;
using mix_code::Mix;
using mix_code::MixSlot;
using mix_code::MonsterPick;
using mix_code::StageKind;

constexpr uint8_t kBody = uint8_t(ObjectState::Body), kHead = uint8_t(ObjectState::Head),
                  kMusic = uint8_t(ObjectState::Music);

// A filled slot: the monster with that beat and head choice, as a share writes it.
MixSlot Monster(uint8_t beat, uint8_t head, bool muted = false, bool preview = false) {
    // Beat 0 is "B" and 1 is "C"; head 0 is "plain" and 1 is "spots". So Monster(1, 0) shows up as
    // "C/plain" in View. The body is fixed at choice 1, which leaves beat and head to tell the
    // monsters apart.
    return {.filled = true,
            .muted = muted,
            .preview = preview,
            .monster = {{kHead, head}, {kBody, 1}, {kMusic, beat}}};  // in part type order
}

class MixShareBeats : public MixBeatsFixture {
protected:
    // Adds what the base fixture lacks: the popup templates and layer, and the share component,
    // wired by hand to the mode and the menu. One frame then runs before the test begins.
    MixShareBeats() {
        PlayerPrefs::Of(engine).SetInt("spots", 1);  // the head in spots is unlocked unless a test says
        RegisterPopupTemplates(engine);
        GameObject& layer = BuildRootCanvas(engine, "PopupUI", 50);
        popups = &layer.AddComponent<PopupUI>();
        share = &canvas->AddComponent<MixShare>();
        share->beats = mode;
        share->home = menu;
        Run(kFrame);
    }
    // Per slot: beat and head of the monster ("" empty, "locked" held), with its flags.
    struct SlotView {
        std::string who;
        bool muted = false, preview = false;
        bool operator==(const SlotView&) const = default;
    };
    // Reads the stage as plain values, so two moments can be compared with one equality check. A
    // performer overwrites the whole entry, so "locked" remains just where a lock is held and no
    // performer stands.
    std::vector<SlotView> View() {
        std::vector<SlotView> out;
        for (SoundMixItem* s : manager->Slots()) {
            SlotView v;
            if (s->HeldLock()) v.who = "locked";
            if (CharacterMixController* c = s->CurrentCharacterItemController())
                v = {c->Config()->soundID + "/" + c->Config()->partsCharacters.at(ObjectState::Head).partName,
                     c->IsMuted(), c->IsPreview()};
            out.push_back(v);
        }
        return out;
    }
    // Runs 1.1 seconds after opening, so that the stage has settled when the caller looks. The
    // result of Open is not checked here; the refusal tests call Open themselves.
    void OpenCode(const std::string& code) {
        share->Open(code);
        Run(0.2 * 4 + 0.3);
    }
    // Gives the first popup found, or null when there is none, so tests assert it before they use
    // it.
    MixPopup* ShownPopup() {
        for (MixPopup* p : engine.FindObjectsOfType<MixPopup>()) return p;
        return nullptr;
    }

    PopupUI* popups = nullptr;
    MixShare* share = nullptr;
};

TEST_F(MixShareBeats, SavedMonstersRoundTripWithGapMuteAndPreview) {
    Save(0, "B");
    Save(1, "C", "plain");
    Save(2, "B", "plain");
    Open();
    // The icons are tapped out of order, so a code that stored the palette order instead of the
    // slot order would be caught.
    Tap(Icon(1));
    Tap(Icon(0));
    Tap(Icon(2));
    Run(0.3);
    Press(Performer(1), *Performer(1)->removeButton);  // a gap at slot 1
    Run(0.3);
    // Removing a performer does not move the others up: this one is still in slot 2, as the check
    // on the muted flag confirms.
    Performer(2)->OnClickMuteButton();
    Performer(0)->OnClickPreviewButton();
    Run(0.3);
    const auto before = View();
    ASSERT_EQ(before[1].who, "");
    ASSERT_TRUE(before[0].preview);
    ASSERT_TRUE(before[2].muted);
    const std::string code = mix_code::Encode(*share->CurrentMix());
    // The stage has four slots, but the mix ends at the last filled one: the gap in the middle is
    // written and the empty slot at the end is not.
    EXPECT_EQ(share->CurrentMix()->slots.size(), 3u);

    // The mode is closed first, so the code has to rebuild the stage from nothing.
    mode->OnHideMode();
    Run(0.3);
    OpenCode(code);
    EXPECT_EQ(View(), before);
    EXPECT_EQ(mode->lstItems.size(), 3u) << "every monster was found among the saved ones";
    EXPECT_EQ(mix_code::Encode(*share->CurrentMix()), code);
}

TEST_F(MixShareBeats, AMonsterThePlayerHasNotMadeJoinsThePaletteUnsaved) {
    Save(0, "B");
    // The first monster, "C/plain", is not among the saved ones, while the last, "B/spots", equals
    // the one saved above. This gives one guest and one match, with a gap between them.
    const std::string code =
        mix_code::Encode(Mix{StageKind::Beats, mix_code::kBeatsLevel, {Monster(1, 0, true), MixSlot{}, Monster(0, 1)}});
    OpenCode(code);
    ASSERT_TRUE(mode->isOpen());
    EXPECT_EQ(View()[0], (SlotView{"C/plain", true, false}));
    EXPECT_EQ(View()[1].who, "");
    EXPECT_EQ(View()[2].who, "B/spots");
    EXPECT_EQ(mode->lstItems.size(), 2u) << "the saved monster matched, the other is a guest";
    EXPECT_EQ(data->MixCharacterLocalDataSave()->OnGetCharacterMix().size(), 1u) << "a guest is never saved";
    EXPECT_EQ(mix_code::Encode(*share->CurrentMix()), code);
    mode->OnHideMode();
    Run(0.3);
    // Opening the mode anew builds the palette from the saved monsters, which drops the guest.
    Open();
    EXPECT_EQ(mode->lstItems.size(), 1u) << "the guest left with the visit";
}

TEST_F(MixShareBeats, ALockedPartHoldsTheSlotUntilTheReward) {
    // Without this key the head in spots is locked, so the monster in slot 0 is held back and the
    // plain one in slot 1 is placed at once.
    PlayerPrefs::Of(engine).DeleteKey("spots");
    const std::string code =
        mix_code::Encode(Mix{StageKind::Beats, mix_code::kBeatsLevel, {Monster(0, 1), Monster(1, 0)}});
    OpenCode(code);
    EXPECT_EQ(View()[0].who, "locked");
    EXPECT_EQ(View()[1].who, "C/plain");
    // A held slot still counts as its monster, so sharing the mix before the ad is watched gives
    // the same code.
    EXPECT_EQ(mix_code::Encode(*share->CurrentMix()), code);
    SlotAdLock* lock = Slot(0).HeldLock();
    ASSERT_TRUE(lock);
    // The reward is fired straight on the lock, with no ad shown. It fills the slot and also
    // stores the key, so the part stays unlocked.
    lock->onRewarded();
    Run(0.3);
    EXPECT_EQ(View()[0].who, "B/spots");
    EXPECT_TRUE(PlayerPrefs::Of(engine).HasKey("spots"));
}

// A visiting monster with a locked part is locked in the palette as on its held slot, and
// the reward from either lock frees both and fills the slot.
struct TwoLocksCase {
    const char* name;
    bool fromPalette;  // the ad watched from the palette's lock, else from the slot's
};
class MixShareBeatsTwoLocks : public MixShareBeats, public ::testing::WithParamInterface<TwoLocksCase> {};

TEST_P(MixShareBeatsTwoLocks, ShowTheMonsterOneWayAndEitherRewardFreesBoth) {
    PlayerPrefs::Of(engine).DeleteKey("spots");
    OpenCode(mix_code::Encode(Mix{StageKind::Beats, mix_code::kBeatsLevel, {Monster(0, 1), Monster(1, 0)}}));
    ASSERT_EQ(View()[0].who, "locked");
    // Returns null when the entry has no lock, and also when the entry itself is gone.
    auto paletteLock = [&](size_t i) -> SlotAdLock* {
        ItemCharacterMix* entry = mode->lstItems[i].Get();
        return entry ? entry->gameObject().GetComponentInChildren<SlotAdLock>() : nullptr;
    };
    ASSERT_EQ(mode->lstItems.size(), 2u);
    SlotAdLock* shown = paletteLock(0);
    ASSERT_NE(shown, nullptr) << "the held monster is locked in the palette too";
    EXPECT_EQ(paletteLock(1), nullptr) << "the free one is not";
    SlotAdLock* held = Slot(0).HeldLock();
    ASSERT_NE(held, nullptr);
    (GetParam().fromPalette ? shown : held)->onRewarded();
    Run(0.3);
    EXPECT_EQ(View()[0].who, "B/spots") << "the held slot is filled";
    EXPECT_EQ(Slot(0).HeldLock(), nullptr);
    EXPECT_EQ(paletteLock(0), nullptr) << "and the palette's lock is gone";
    EXPECT_TRUE(PlayerPrefs::Of(engine).HasKey("spots"));
}
INSTANTIATE_TEST_SUITE_P(Rewards, MixShareBeatsTwoLocks,
                         ::testing::Values(TwoLocksCase{"FromThePalette", true}, TwoLocksCase{"FromTheSlot", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The picks make up the one filled slot of the mix; what also serves as the test's name, so it
// must be made of letters and digits.
struct BeatsRefusalCase {
    const char* what;
    std::vector<MonsterPick> picks;
    const char* message;
};
class MixShareBeatsRefusal : public MixShareBeats, public ::testing::WithParamInterface<BeatsRefusalCase> {};

TEST_P(MixShareBeatsRefusal, LeavesTheStageAlone) {
    Save(0, "B");
    Open();
    Tap(Icon(0));
    Run(0.3);
    const auto before = View();
    // Stage kind and level are valid, so the refusal can come from the picks alone. Encode does
    // not judge them; that is left to Open.
    const Mix bad{StageKind::Beats, mix_code::kBeatsLevel, {MixSlot{.filled = true, .monster = GetParam().picks}}};
    EXPECT_FALSE(share->Open(mix_code::Encode(bad)));
    // Gives a late placement time to show up before the stage is compared.
    Run(1.0);
    EXPECT_EQ(View(), before);
    EXPECT_EQ(share->lastRefusal(), GetParam().message);
    ASSERT_TRUE(ShownPopup());
    EXPECT_EQ(ShownPopup()->shown().message, GetParam().message);
}

// A monster needs exactly one music pick, and each pick must name a part type and a choice that
// the game has. Body choices 0 and 1 are used elsewhere here, while 2 is unknown.
INSTANTIATE_TEST_SUITE_P(
    Content, MixShareBeatsRefusal,
    ::testing::Values(
        BeatsRefusalCase{
            "UnknownChoice", {{kBody, 2}, {kMusic, 0}}, "This mix has a monster part this game does not have."},
        BeatsRefusalCase{"UnknownPartType",
                         {{uint8_t(ObjectState::Hair), 0}, {kMusic, 0}},
                         "This mix has a monster part this game does not have."},
        BeatsRefusalCase{"NoBeat", {{kBody, 0}}, "This mix has a monster without exactly one beat."},
        BeatsRefusalCase{"TwoBeats", {{kMusic, 0}, {kMusic, 1}}, "This mix has a monster without exactly one beat."}),
    [](const auto& info) { return std::string(info.param.what); });

// One palette entry stands for one monster, and the stage has four slots: a code that places a
// monster twice (saved or visiting) or fills a fifth slot is refused whole.
struct BeatsStageRefusalCase {
    const char* what;
    std::vector<MixSlot> slots;
    const char* message;
};
class MixShareBeatsStageRefusal : public MixShareBeats, public ::testing::WithParamInterface<BeatsStageRefusalCase> {};

// The player has one saved monster on the stage. The refusal has to come before anything changes,
// so the stage, and the palette with its one entry, must be as they were.
TEST_P(MixShareBeatsStageRefusal, LeavesTheStageAlone) {
    Save(0, "B");
    Open();
    Tap(Icon(0));
    Run(0.3);
    const auto before = View();
    ASSERT_EQ(manager->Slots().size(), 4u);
    EXPECT_FALSE(share->Open(mix_code::Encode(Mix{StageKind::Beats, mix_code::kBeatsLevel, GetParam().slots})));
    Run(1.0);
    EXPECT_EQ(View(), before);
    EXPECT_EQ(mode->lstItems.size(), 1u) << "no visiting monster joined the palette";
    EXPECT_EQ(share->lastRefusal(), GetParam().message);
    ASSERT_TRUE(ShownPopup());
    EXPECT_EQ(ShownPopup()->shown().message, GetParam().message);
}

// Flags do not make a different monster: the muted copy in SavedTwice still counts as the same
// one. A gap between two copies does not help either. FifthSlot has just two monsters, but the
// second stands at index 4, so the mix uses 5 slots.
INSTANTIATE_TEST_SUITE_P(
    Slots, MixShareBeatsStageRefusal,
    ::testing::Values(BeatsStageRefusalCase{"SavedTwice",
                                            {Monster(0, 1), Monster(0, 1, true)},
                                            "This mix puts one monster on the stage twice."},
                      BeatsStageRefusalCase{"VisitorTwiceWithAGap",
                                            {Monster(1, 0), MixSlot{}, Monster(1, 0)},
                                            "This mix puts one monster on the stage twice."},
                      BeatsStageRefusalCase{"VisitorFourTimes",
                                            {Monster(1, 0), Monster(1, 0), Monster(1, 0), Monster(1, 0)},
                                            "This mix puts one monster on the stage twice."},
                      BeatsStageRefusalCase{"FifthSlot",
                                            {Monster(0, 1), MixSlot{}, MixSlot{}, MixSlot{}, Monster(1, 0)},
                                            "This mix uses 5 slots, but Mix Beats has 4."}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(MixShareBeats, TheLastMixIsKeptUnderItsOwnKeyAndOffered) {
    Save(0, "B");
    Save(1, "C", "plain");
    Open();
    Tap(Icon(1));
    Run(0.3);
    PlayerPrefs& prefs = PlayerPrefs::Of(engine);
    // The mix is stored while the mode is still open, not when it closes.
    ASSERT_TRUE(prefs.HasKey("LastMix_MixBeats"));
    const auto kept = View();
    mode->OnHideMode();
    Run(0.3);
    Open();
    ASSERT_TRUE(ShownPopup());
    EXPECT_EQ(ShownPopup()->shown().message, "Continue your mix?");
    // Accepting the offer rebuilds the stage from the stored mix, so the same 1.1 seconds are
    // needed as for an opened code.
    ShownPopup()->OnYes();
    Run(0.2 * 4 + 0.3);
    EXPECT_EQ(View(), kept);
}

// The stage's own word keeps each change: no frame runs between a change and its check.
TEST_F(MixShareBeats, TheKeptMixFollowsEachChangeWithoutAFrame) {
    Save(0, "B");
    Save(1, "C", "plain");
    Open();
    PlayerPrefs& prefs = PlayerPrefs::Of(engine);
    // Decodes the stored text afresh on each call, so every check sees what is in the preferences
    // at that moment. No key means no mix.
    auto kept = [&]() -> std::optional<Mix> {
        if (!prefs.HasKey("LastMix_MixBeats")) return std::nullopt;
        return mix_code::Decode(prefs.GetString("LastMix_MixBeats")).mix;
    };
    Entry(1).OnClickItem();
    ASSERT_TRUE(kept()) << "a placement";
    EXPECT_EQ(kept()->Filled(), 1);
    Entry(0).OnClickItem();
    ASSERT_EQ(kept()->slots.size(), 2u) << "a second placement";
    Performer(1)->OnClickMuteButton();
    EXPECT_TRUE(kept()->slots.at(1).muted) << "a mute";
    EXPECT_FALSE(kept()->slots.at(0).muted);
    // Emptying slot 0 leaves a gap in the stored mix, and the muted monster stays at index 1
    // instead of moving to the front.
    Slot(0).RemoveCharacterItemController();
    ASSERT_TRUE(kept()) << "a removal";
    EXPECT_FALSE(kept()->slots.at(0).filled);
    EXPECT_TRUE(kept()->slots.at(1).muted);
    // Removing the last performer deletes the key itself; a stored mix with no monsters would
    // still be found by HasKey.
    Slot(1).RemoveCharacterItemController();
    EXPECT_FALSE(kept()) << "an empty stage keeps nothing";
}

}  // namespace
