// The Mix Monsters step flow: Next / Done, picker heights, the reveal, the hint's arming, the
// beat preview, what Done, Back and Restart keep, and the saved record's text.
#include <gmock/gmock.h>

#include "tests/monster_mixer/MixerFixture.h"

#include "game/monster_mixer/HintPopup.h"
#include "game/monster_mixer/NextPartButton.h"
#include "game/monster_mixer/PopupCompletedMixCharacters.h"

namespace mixer_testing {
namespace {

// Drives the Mix Monsters mode through its steps with the fixture's helpers and checks what is
// shown, heard and saved. A test opens the mode, picks items and moves on with Next, then ends the
// monster with Done, Back or Restart. Reveals, effects and popups unfold over simulated time, so
// the tests run frames before reading them, while state set directly by a handler is read right
// after its event. The camera, hint and late-content fixtures pass their own list of steps,
// because the order of steps decides what they check.
struct PickerHeightCase {
    int items;
    float height;
};
class PickerHeight : public ::testing::TestWithParam<PickerHeightCase> {};
// The expected heights fit a base of 200, plus 220 for each full row of five, plus 200 for a
// partial row. Seven items give 200 + 220 + 200 = 620, while ten give 200 + 440 = 640 with no
// partial row.
TEST_P(PickerHeight, GrowsByRowsOfFive) {
    auto [items, height] = GetParam();
    EXPECT_FLOAT_EQ(GamePlayModeMixMonsters::PickerContentHeight(items), height);
}
INSTANTIATE_TEST_SUITE_P(Rows, PickerHeight,
                         ::testing::Values(PickerHeightCase{0, 200}, PickerHeightCase{3, 400}, PickerHeightCase{5, 420},
                                           PickerHeightCase{7, 620}, PickerHeightCase{10, 640}));

class MixFlow : public MixerFixture {};

// Walks the five steps in order, one entry of picks per step. Both buttons must be hidden on
// entering a step, so a pick made in the step before must not leave Next showing.
TEST_F(MixFlow, NextAppearsOnTheFirstPickOfEachStepAndOnlyTheLastStepShowsDone) {
    Open();
    const std::vector<std::string> picks = {"Fuzzy", "EyesB", "MouthA", "AccB", "beatA"};
    for (size_t step = 0; step < picks.size(); ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        EXPECT_EQ(mode->currentStep(), int(step));
        EXPECT_FALSE(Visible(mode->nextButton));
        EXPECT_FALSE(Visible(mode->doneButton));
        ASSERT_EQ(mode->lstItemPartControl.size(), ChoicesOf(mode->partSelect).size());
        // The picker's content follows the item count (3 body, 4 eyes, 2 ...: one partial row).
        EXPECT_FLOAT_EQ(mode->partsContainer->rect().sizeDelta.y, 400);
        const bool last = step + 1 == picks.size();
        // Picks twice in each step, the listed choice and then the step's first one. The second
        // pick must leave the button showing, and the selected frame must follow the latest pick.
        for (const std::string& name : {picks[step], ChoicesOf(mode->partSelect)[0]}) {
            Pick(name);
            EXPECT_EQ(Visible(mode->nextButton), !last);
            EXPECT_EQ(Visible(mode->doneButton), last);
            for (auto& item : mode->lstItemPartControl)
                EXPECT_EQ(item->image->sprite, item->partSpritesSelected[item->dataInit.partName == name ? 0 : 1])
                    << item->dataInit.partName;
        }
        // The markers: the earlier ones completed, this one current with its label.
        for (size_t i = 0; i < mode->partsUI.size(); ++i) {
            PartCharacter& m = *mode->partsUI[i];
            EXPECT_EQ(m.gameObjectCompleted->activeSelf(), i < step) << i;
            EXPECT_EQ(m.objectActivated->activeSelf(), i == step) << i;
            EXPECT_EQ(m.textAssetsName->gameObject().activeSelf(), i == step) << i;
        }
        // Next is hidden on the last step, so the walk ends there with the Music marker still
        // current for the check below.
        if (!last) Next();
    }
    EXPECT_EQ(mode->partsUI[4]->textAssetsName->text, "Music");
}

// Goes through a whole monster with two taps on Next that must do nothing, saves it, compares the
// stored text, and then saves a second monster to check how ids and order continue.
TEST_F(MixFlow, DoneSavesOneMonsterWithTheLastPickAsItsBeatAndTheRecordTextHasOnlyPickedTypes) {
    Open();
    Pick("Blob");
    Next();
    Pick("EyesA");
    Next();
    Next();  // nothing picked: Next is hidden, a tap does nothing
    EXPECT_EQ(mode->currentStep(), 2);
    Pick("MouthB");
    Next();
    Next();  // Acc left unpicked would need a pick to go on
    EXPECT_EQ(mode->currentStep(), 3);
    Pick("AccA");
    Next();
    Pick("beatB");
    // The later beat replaces the earlier one, so the saved soundID must be beatA and not beatB.
    Pick("beatA");
    Tap(mode->doneButton->gameObject());
    Run(0.5);
    ASSERT_EQ(Saved().size(), 1u);
    EXPECT_EQ(Saved()[0].id, 0);
    EXPECT_EQ(Saved()[0].soundID, "beatA");
    EXPECT_FALSE(mode->gameObject().activeSelf());
    EXPECT_EQ(BuildingView(), nullptr);
    EXPECT_NE(OpenPopup<PopupCompletedMixCharacters>(), nullptr);
    // The comparison is exact, so key order and number format count too. The parts stand in order
    // of partType, not of picking: Blob was picked first but comes third, as type 3. The beat is
    // stored only as soundID and has no entry among the parts.
    EXPECT_EQ(
        PlayerPrefs::Of(engine).GetString("DataMixMonsters"),
        "{\"listCharacterMix\":[{\"id\":0,\"soundID\":\"beatA\",\"partsCharacters\":{"
        "\"Eyes\":{\"partType\":1,\"partName\":\"EyesA\",\"positionX\":0.0,\"positionY\":0.0,\"positionZ\":0.0},"
        "\"Mouth\":{\"partType\":2,\"partName\":\"MouthB\",\"positionX\":0.0,\"positionY\":0.0,\"positionZ\":0.0},"
        "\"Body\":{\"partType\":3,\"partName\":\"Blob\",\"positionX\":0.0,\"positionY\":0.0,\"positionZ\":0.0},"
        "\"Acc\":{\"partType\":4,\"partName\":\"AccA\",\"positionX\":0.0,\"positionY\":0.0,\"positionZ\":0.0}}}]}");

    // The next monster gets the next id; the record keeps both, oldest first.
    OpenPopup<PopupCompletedMixCharacters>()->HidePopup({}, false);
    mode->OnReStartNewGame();
    Run(1.0);
    Pick("Spike");
    // Next comes before Pick because Spike already fills the Body step; the other way round, the
    // first pick would look for eyes among the Body items.
    for (const char* pick : {"EyesC", "MouthA", "AccB", "beatB"}) {
        Next();
        Pick(pick);
    }
    // No frame runs between this click and the check of Saved(), so the record must be written
    // within the handler itself.
    mode->doneButton->ClickEvent.Invoke();
    ASSERT_EQ(Saved().size(), 2u);
    EXPECT_EQ(Saved()[1].id, 1);
    EXPECT_EQ(Saved()[1].partsCharacters.at(ObjectState::Body).partName, "Spike");
    EXPECT_EQ(Saved()[0].soundID, "beatA");
}

// Leaves a monster half built, with a body and eyes picked, and opens the mode again. Neither the
// picks nor the step markers of the abandoned monster may show up in the new one.
TEST_F(MixFlow, BackSavesNothingAndTheNextOpeningStartsAFreshMonster) {
    Open();
    Pick("Blob");
    Next();
    Pick("EyesC");
    // Shows that a building view exists before Back, so that finding none afterwards proves it was
    // removed.
    CharactersMixController* first = BuildingView();
    ASSERT_NE(first, nullptr);
    Tap(mode->btnBack->gameObject());
    EXPECT_FALSE(mode->gameObject().activeSelf());
    EXPECT_TRUE(menu->activeSelf()) << "the menu shows again";
    EXPECT_TRUE(Saved().empty());
    EXPECT_EQ(BuildingView(), nullptr);
    Open();
    EXPECT_FALSE(menu->activeSelf()) << "the view covers the menu";
    EXPECT_NE(BuildingView(), nullptr);
    EXPECT_EQ(PartOf(ObjectState::Eyes)->GetPartData(), nullptr);
    EXPECT_EQ(mode->currentStep(), 0);
    EXPECT_TRUE(mode->partsUI[0]->objectActivated->activeSelf());
    EXPECT_FALSE(mode->partsUI[1]->gameObjectCompleted->activeSelf());
    EXPECT_TRUE(Saved().empty());
}

TEST_F(MixFlow, RestartDuringARevealStopsItAndRebuildsStepOneWithOneRevealRunning) {
    Open();
    Pick("Blob");
    mode->nextButton->ClickEvent.Invoke();  // the eyes start popping in, one every 0.1 s
    // At 0.12 s the first eyes item has appeared at once and the second at 0.1 s, so the reveal is
    // still under way when Restart comes.
    Run(0.12);
    ASSERT_EQ(mode->partSelect, ObjectState::Eyes);
    // The restart refills lstItemPartControl with Body items, so the eyes items are remembered
    // here to be watched afterwards.
    std::vector<Ref<GameObject>> eyes;
    for (auto& item : mode->lstItemPartControl) eyes.emplace_back(&item->gameObject());
    EXPECT_EQ(mode->revealsRunning(), 1);
    mode->restartButton->ClickEvent.Invoke();
    EXPECT_EQ(mode->revealsRunning(), 1) << "the old reveal ended, the new one runs";
    EXPECT_EQ(mode->partSelect, ObjectState::Body);
    // Looks after each frame, since a leftover reveal could show an old item or overlap the new
    // reveal for a short time that a single check at the end would miss.
    for (int frame = 0; frame < 64; ++frame) {
        Run(kFrame);
        ASSERT_LE(mode->revealsRunning(), 1);
        for (auto& g : eyes) ASSERT_FALSE(g->activeSelf()) << "a parked item popped back in";
    }
    EXPECT_EQ(mode->revealsRunning(), 0);
    ASSERT_EQ(mode->lstItemPartControl.size(), 3u);
    for (auto& item : mode->lstItemPartControl) {
        EXPECT_TRUE(item->gameObject().activeSelf());
        EXPECT_FLOAT_EQ(item->gameObject().transform().localScale.x, 1);
    }
}

// Steps to either side of the 0.1 s mark. The counts are 1 at once, 1 half a frame before 0.1 s, 2
// half a frame after it, and 3 another 0.1 s later; the last 0.3 s lets the items reach full
// scale.
TEST_F(MixFlow, ItemsPopInOneEveryTenthOfASecond) {
    mode->OnReStartNewGame();
    auto shown = [&] {
        int n = 0;
        for (auto& item : mode->lstItemPartControl) n += item->gameObject().activeSelf() ? 1 : 0;
        return n;
    };
    EXPECT_EQ(shown(), 1) << "the first at once";
    Run(0.1 - kFrame / 2);
    EXPECT_EQ(shown(), 1);
    Run(kFrame);
    EXPECT_EQ(shown(), 2);
    Run(0.1);
    EXPECT_EQ(shown(), 3);
    Run(0.3);
    for (auto& item : mode->lstItemPartControl) EXPECT_FLOAT_EQ(item->gameObject().transform().localScale.y, 1);
}

// Holds two different lifetimes side by side: Body items must be dead after the step is left,
// while the eyes items must be the very same objects on the next visit.
TEST_F(MixFlow, BodyItemsAreMadePerVisitAndOtherItemsComeFromThePool) {
    Open();
    std::vector<Ref<GameObject>> bodies;
    for (auto& item : mode->lstItemPartControl) bodies.emplace_back(&item->gameObject());
    Pick("Blob");
    Next();
    std::vector<GameObject*> eyes;
    for (auto& item : mode->lstItemPartControl) eyes.push_back(&item->gameObject());
    Run(0.1);
    for (auto& b : bodies) EXPECT_FALSE(b.IsAlive()) << "Body items are destroyed when the step is left";
    mode->OnReStartNewGame();
    Run(1.0);
    Pick("Blob");
    Next();
    ASSERT_EQ(mode->lstItemPartControl.size(), eyes.size());
    // Compares addresses by index, so the pool must hand the items back in the same order as well
    // as reuse them.
    for (size_t i = 0; i < eyes.size(); ++i) EXPECT_EQ(&mode->lstItemPartControl[i]->gameObject(), eyes[i]);
    EXPECT_EQ(mode->lstItemPartControl[1]->gameObject().name(), "EyesB");
}

TEST_F(MixFlow, TheMusicStepStopsTheMenuMusicAndPicksLoopTheirBeatUntilDoneBackOrRestart) {
    // Something has to be playing for the stop on entering the Music step to be seen. The check
    // just before that Next shows the earlier steps left it running.
    sound->PlayMusic("Click_1", true, 1);
    Open();
    Pick("Blob");
    for (const char* pick : {"EyesA", "MouthA", "AccA"}) {
        Next();
        Pick(pick);
    }
    EXPECT_TRUE(sound->audioSource->isPlaying());
    Next();
    EXPECT_FALSE(sound->audioSource->isPlaying()) << "entering the Music step stops the background music";
    Pick("beatA");
    // The mode plays its preview through one source, so this reference stays good while picks
    // change the clip on it.
    AudioSource& preview = *mode->audioSource;
    EXPECT_TRUE(preview.isPlaying());
    EXPECT_TRUE(preview.loop());
    EXPECT_EQ(preview.clip.name(), "beatA");
    // The beat's name is also the name of the animation, so one pick sets both the clip and track
    // 0 of the four parts.
    for (ObjectState t : {ObjectState::Body, ObjectState::Eyes, ObjectState::Mouth, ObjectState::Acc})
        EXPECT_EQ(PartOf(t)->skeletonAnimation->animationState()->GetCurrent(0)->animation().name, "beatA");
    Pick("beatB");
    EXPECT_EQ(preview.clip.name(), "beatB");
    mode->restartButton->ClickEvent.Invoke();
    EXPECT_FALSE(preview.isPlaying()) << "restart silences the beat";
    EXPECT_TRUE(sound->audioSource->isPlaying()) << "and the background music plays again";
}

// The beat preview is music: the Music switch silences it at once and brings it back; a beat
// picked while music is off waits silent.
TEST_F(MixFlow, TheMusicSwitchActsOnTheBeatPreview) {
    Open();
    Pick("Blob");
    for (const char* pick : {"EyesA", "MouthA", "AccA"}) {
        Next();
        Pick(pick);
    }
    Next();
    Pick("beatA");
    AudioSource& preview = *mode->audioSource;
    ASSERT_TRUE(preview.isPlaying());
    sound->IsOnMusic(false);
    EXPECT_FALSE(preview.isPlaying());
    // The pick must still change the clip while nothing sounds, so that switching music on brings
    // back beatB and not the beatA that was playing when it went off.
    Pick("beatB");
    EXPECT_FALSE(preview.isPlaying()) << "picked while music is off";
    EXPECT_EQ(preview.clip.name(), "beatB");
    sound->IsOnMusic(true);
    EXPECT_TRUE(preview.isPlaying());
    EXPECT_EQ(preview.clip.name(), "beatB");
    mode->restartButton->ClickEvent.Invoke();
    // Off and on again would revive a preview that was only paused, so this tells an ended one
    // from a silenced one.
    sound->IsOnMusic(false);
    sound->IsOnMusic(true);
    EXPECT_FALSE(preview.isPlaying()) << "a restart ended the preview: nothing to bring back";
}

TEST_F(MixFlow, NextSpawnsItsEffectsInTurnAndEachEndsItselfOncePlayed) {
    Open();
    auto effects = [&] {
        std::vector<std::string> names;
        // A destroyed object can still be listed among the roots, so those are left out along with
        // roots that are not effects.
        for (GameObject* root : engine.RootObjects())
            if (root->name().rfind("NextPartEffect_", 0) == 0 && !root->IsDestroyed()) names.push_back(root->name());
        return names;
    };
    std::vector<std::string> spawned;
    for (const char* pick : {"Blob", "EyesA", "MouthA", "AccA"}) {
        Pick(pick);
        PointerEventData click;
        mode->nextButton->OnPointerClick(click);  // the handler, then the button's effect
        Run(0.1);
        auto now = effects();
        ASSERT_EQ(now.size(), 1u) << "the effect before has ended";
        spawned.push_back(now[0]);
        Run(1.0);
        EXPECT_TRUE(effects().empty()) << "an effect outlived its play";
    }
    // Four clicks for three effects: the fourth starts again at number 0. The Music step has no
    // Next, so four is as many as one monster gives.
    EXPECT_EQ(spawned, (std::vector<std::string>{"NextPartEffect_0(Clone)", "NextPartEffect_1(Clone)",
                                                 "NextPartEffect_2(Clone)", "NextPartEffect_0(Clone)"}));
}

// The camera: the home framing on every new monster; a Body step zooms out as it becomes current.
struct FramingCase {
    // Used as the test's name suffix, which must be unique and may hold only letters, digits and
    // underscores.
    const char* name;
    std::vector<ObjectState> steps;
    float size;
    Vec3 position;
};
class CameraFraming : public MixerFixture, public ::testing::WithParamInterface<FramingCase> {
protected:
    CameraFraming() : MixerFixture(GetParam().steps) {}
};
TEST_P(CameraFraming, SettlesWhereTheFirstStepPutsIt) {
    // Starts away from both expected framings, so a camera that was never moved fails in either
    // case.
    camera->orthographicSize = 5;
    camera->transform().SetPosition({7, 7, -10});
    Open();
    // The size has a much wider tolerance than the position, yet 0.25 still keeps 13 and 17 well
    // apart.
    EXPECT_NEAR(camera->orthographicSize, GetParam().size, 0.25f);
    const Vec3 p = camera->transform().position();
    EXPECT_NEAR(p.x, GetParam().position.x, 1e-3);
    EXPECT_NEAR(p.y, GetParam().position.y, 1e-3);
    EXPECT_NEAR(p.z, GetParam().position.z, 1e-3);
}
INSTANTIATE_TEST_SUITE_P(
    Cases, CameraFraming,
    ::testing::Values(FramingCase{"BodyFirstZoomsOut", {ObjectState::Body, ObjectState::Music}, 17, {0, 0, -10}},
                      FramingCase{"OtherwiseTheHomeFraming", {ObjectState::Eyes, ObjectState::Music}, 13, {0, 4, -10}}),
    [](const auto& info) { return std::string(info.param.name); });

// On the web the content arrives after the menu: opening early waits on the overlay, then the
// markers and the items are built from the content that came.
class LateContent : public MixerFixture {
protected:
    // The last argument holds the content back until the test makes its group arrive.
    LateContent() : MixerFixture({ObjectState::Body, ObjectState::Eyes, ObjectState::Music}, nullptr, true) {}
};
// The mode is asked to open only once, before the content is there. That request must survive the
// wait, since nothing asks again after the group arrives.
TEST_F(LateContent, OpeningBeforeTheContentWaitsThenBuildsTheViewFromIt) {
    EXPECT_TRUE(mode->partsUI.empty());
    mode->OnReStartNewGame();
    Run(0.2);
    EXPECT_TRUE(overlay->waiting());
    EXPECT_FALSE(mode->gameObject().activeSelf());
    AssetCatalogue::Of(engine).ArriveGroup(MonsterContent::kGroup);
    Run(1.2);
    EXPECT_FALSE(overlay->waiting());
    ASSERT_TRUE(mode->gameObject().activeSelf());
    EXPECT_EQ(mode->stepCount(), 3);
    ASSERT_EQ(mode->lstItemPartControl.size(), 3u);
    EXPECT_EQ(mode->lstItemPartControl[0]->partCharactersMixDisplays.size(), 4u)
        << "the Body item shows a whole monster";
    ASSERT_NE(BuildingView(), nullptr);
    // The steps name only Body, Eyes and Music, yet the monster being built still has its four
    // parts.
    EXPECT_EQ(BuildingView()->parts.size(), 4u);
    Pick("Fuzzy");
    EXPECT_TRUE(Visible(mode->nextButton));
}

// The hint: armed by Next, opened by the first eyes, mouth or accessory pick after it, kept
// across Restart, Back and Done. Steps here: Eyes, Body, Music, so eyes come first.
struct HintCase {
    const char* name;
    const char* script;  // e/b/m: pick eyes/body/beat; n Next; r Restart; k Back then open; d Done then One more
    int hints;
};
class HintArming : public MixerFixture, public ::testing::WithParamInterface<HintCase> {
protected:
    HintArming() : MixerFixture({ObjectState::Eyes, ObjectState::Body, ObjectState::Music}) {}
};
// Plays the script letter by letter and looks for a hint after each one. A hint is counted and
// then left to close before the next letter, as one still open would be counted twice.
TEST_P(HintArming, OpensOncePerNextOnTheFirstMatchingPick) {
    Open();
    int hints = 0;
    for (const char* c = GetParam().script; *c; ++c) {
        switch (*c) {
            case 'e': Pick("EyesA"); break;
            case 'b': Pick("Fuzzy"); break;
            case 'm': Pick("beatA"); break;
            case 'n': Next(); break;
            // The extra second lets the rebuilt step's items appear before the next letter picks
            // one.
            case 'r': mode->restartButton->ClickEvent.Invoke(), Run(1.0); break;
            case 'k': mode->btnBack->ClickEvent.Invoke(), Run(0.1), Open(); break;
            case 'd': {
                mode->doneButton->ClickEvent.Invoke();
                Run(0.5);
                auto* popup = OpenPopup<PopupCompletedMixCharacters>();
                ASSERT_NE(popup, nullptr);
                // The completed popup is closed here and the mode opened again, so that the
                // letters after d act on a new monster at the Eyes step.
                popup->HidePopup({}, false);
                Open();
                break;
            }
        }
        if (OpenPopup<HintPopup>()) {
            ++hints;
            Run(HintPopup::kShowSeconds + 0.5);  // it closes itself
            ASSERT_EQ(OpenPopup<HintPopup>(), nullptr) << "still open after 3 s";
        }
    }
    EXPECT_EQ(hints, GetParam().hints);
}
// Next arms the hint but does not stack: "enbnmree" has two n yet gives one hint, at the first e
// after r, and the last e finds it spent. In "enbrenbre" each n is followed by its own later e,
// which makes two. The very first e never counts, as no Next came before it.
INSTANTIATE_TEST_SUITE_P(Cases, HintArming,
                         ::testing::Values(HintCase{"NeverBeforeTheFirstNext", "ee", 0},
                                           HintCase{"OtherTypesLeaveItArmed",
                                                    "enbnmr"
                                                    "ee",
                                                    1},
                                           HintCase{"KeptAcrossRestart",
                                                    "enr"
                                                    "ee",
                                                    1},
                                           HintCase{"KeptAcrossBack",
                                                    "enk"
                                                    "ee",
                                                    1},
                                           HintCase{"KeptAcrossDone",
                                                    "enbnmd"
                                                    "ee",
                                                    1},
                                           HintCase{"OncePerNext",
                                                    "enbr"
                                                    "e"
                                                    "nbr"
                                                    "e",
                                                    2}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mixer_testing
