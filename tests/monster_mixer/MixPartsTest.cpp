// The monster's parts: the building view's picks and dance, the drag of a part and the saved
// position, the displays' placement and skin fallback, the picker items' frames, sounds and
// ad lock (covering the whole item, persisting across runs of the game).
#include <unistd.h>

#include <filesystem>

#include "tests/monster_mixer/MixerFixture.h"

#include <set>

#include "engine/ui/BoxCollider2D.h"
#include "engine/setup/Subsystems.h"
#include "game/foundation/Observer.h"
#include "game/foundation/ObserverKey.h"
#include "game/monsters/MonsterContent.h"
#include "game/monster_mixer/PartCharacterDrag.h"
#include "game/scenes/MonsterDisplayBuilder.h"

namespace mixer_testing {
namespace {

class MixParts : public MixerFixture {
protected:
    std::string SkinOf(ObjectState t) {
        Skeleton* s = PartOf(t)->skeletonAnimation->skeleton();
        return s && s->skin() ? s->skin()->name() : std::string();
    }
    std::string DanceOf(ObjectState t) {
        const TrackEntry* e = PartOf(t)->skeletonAnimation->animationState()->GetCurrent(0);
        return e ? e->animation().name : std::string();
    }
    std::vector<std::string> VoiceClips() {
        std::vector<std::string> out;
        for (const audio::VoiceInfo& v : AudioEngine::Of(engine).mixer().Voices()) out.push_back(v.clip);
        return out;
    }
    Vec2 ScreenOf(Vec3 world) { return camera->WorldToScreenPoint(world); }
};

TEST_F(MixParts, APickDressesItsTypeAndABeatSetsEveryPartDancingInItsOwnSkin) {
    Open();
    // A beat before anything else is picked: every part dances, in the template's first skin.
    Observer::Instance().Notify(ObserverKey::SELECT_PART, Element(ObjectState::Music, "beatB"));
    for (ObjectState t : {ObjectState::Body, ObjectState::Eyes, ObjectState::Mouth, ObjectState::Acc}) {
        EXPECT_EQ(DanceOf(t), "beatB") << EnumName(t);
        EXPECT_EQ(SkinOf(t), ChoicesOf(t)[0]) << EnumName(t);
    }
    Pick("Spike");
    EXPECT_EQ(SkinOf(ObjectState::Body), "Spike");
    EXPECT_EQ(SkinOf(ObjectState::Eyes), "EyesA") << "a Body pick changes only the body";
    Next();
    Pick("EyesC");
    EXPECT_EQ(SkinOf(ObjectState::Eyes), "EyesC");
    EXPECT_EQ(DanceOf(ObjectState::Eyes), "beatB") << "a new skin keeps the dance going";
    EXPECT_EQ(PartOf(ObjectState::Eyes)->skinName, "EyesC");
}

TEST_F(MixParts, ADraggedPartKeepsWhereThePlayerLeftItAndLocksAtNext) {
    Open();
    Pick("Blob");
    Next();
    auto* eyes = dynamic_cast<PartCharacterDrag*>(PartOf(ObjectState::Eyes));
    ASSERT_NE(eyes, nullptr);
    EXPECT_FALSE(eyes->Collider()->enabled()) << "untouchable before its first pick";
    // The Body step zoomed the camera out; a drag moves the part by its pixels over the camera's
    // pixels per world unit.
    const float k = camera->PixelsPerUnit();
    const Vec2 start = ScreenOf(eyes->Collider()->transform().position());
    DragScreen(start, start + Vec2{2 * k, k});
    EXPECT_NEAR(eyes->transform().localPosition.x, 0, 1e-4) << "moved before its pick";
    // The drag begins 10 px out; from then on the part follows the finger exactly.
    auto follow = [&](Vec2 from, Vec2 by) {
        Pointer(PointerPhase::Down, from);
        Pointer(PointerPhase::Move, from + Vec2{12, 0});
        const Vec3 begun = eyes->transform().localPosition;
        for (int i = 1; i <= 6; ++i) Pointer(PointerPhase::Move, from + Vec2{12, 0} + by * (float(i) / 6));
        Pointer(PointerPhase::Up, from + Vec2{12, 0} + by);
        Run(0.1);
        return begun;
    };

    Pick("EyesB");
    ASSERT_TRUE(eyes->Collider()->enabled());
    const Vec3 begun = follow(start, {2 * k, k});
    EXPECT_NEAR(eyes->transform().localPosition.x - begun.x, 2, 0.01);
    EXPECT_NEAR(eyes->transform().localPosition.y - begun.y, 1, 0.01);
    const Vec3 left = eyes->transform().localPosition;

    Next();
    EXPECT_FALSE(eyes->Collider()->enabled());
    const Vec2 now = ScreenOf(eyes->Collider()->transform().position());
    follow(now, {-200, -100});
    EXPECT_FLOAT_EQ(eyes->transform().localPosition.x, left.x) << "moved after Next";
    for (const char* pick : {"MouthA", "AccA", "beatA"}) {
        Pick(pick);
        if (mode->currentStep() + 1 < mode->stepCount()) Next();
    }
    mode->doneButton->ClickEvent.Invoke();
    ASSERT_EQ(Saved().size(), 1u);
    const PartCharacterInfo& saved = Saved()[0].partsCharacters.at(ObjectState::Eyes);
    EXPECT_FLOAT_EQ(saved.positionX, left.x);
    EXPECT_FLOAT_EQ(saved.positionY, left.y);
    EXPECT_GT(saved.positionX, 1.9f);
    EXPECT_FLOAT_EQ(saved.positionZ, 0);
}

// Displays: a saved place shows at x100 (Z unscaled), a missing skin falls back to the first,
// and a type the monster lacks keeps the template's look and place.
struct DisplayCase {
    const char* name;
    ObjectState type;
    std::string partName;
    Vec3 saved;
    std::string skin;
    Vec3 shown;
};
class MonsterDisplay : public MixerFixture, public ::testing::WithParamInterface<DisplayCase> {};
TEST_P(MonsterDisplay, PlacesAndDressesFromTheSavedMonster) {
    const DisplayCase& c = GetParam();
    GameObject& holder = engine.CreateObject({.name = "Holder", .parent = canvas, .rect = true});
    const auto* content = MonsterContent::Mode(engine);
    ASSERT_NE(content, nullptr);
    auto displays = BuildMonsterDisplay(engine, holder, *content, 1);
    CharactersMixInfo monster;
    monster.soundID = "beatA";
    monster.partsCharacters[ObjectState::Body] = {ObjectState::Body, "Fuzzy", 0, 0, 0};
    if (c.type != ObjectState::Body)
        monster.partsCharacters[c.type] = {c.type, c.partName, c.saved.x, c.saved.y, c.saved.z};
    FillMonsterDisplay(displays, monster, &monster.soundID);
    for (auto& d : displays) {
        if (d->type != ObjectState::Eyes && d->type != ObjectState::Acc) continue;
        const bool filled = d->type == c.type;
        // A rect's place is its anchored position (the layout derives localPosition from it).
        const Vec3 p{d->transform().anchoredPosition.x, d->transform().anchoredPosition.y,
                     d->transform().localPosition.z};
        const Vec3 want = filled ? c.shown : Vec3{0, 0, 0};
        EXPECT_NEAR(p.x, want.x, 1e-3) << EnumName(d->type);
        EXPECT_NEAR(p.y, want.y, 1e-3) << EnumName(d->type);
        EXPECT_NEAR(p.z, want.z, 1e-3) << EnumName(d->type);
        EXPECT_EQ(d->skeletonGraphic->skeleton()->skin()->name(), filled ? c.skin : ChoicesOf(d->type)[0]);
        const TrackEntry* dance = d->skeletonGraphic->animationState()->GetCurrent(0);
        EXPECT_EQ(dance ? dance->animation().name : "", filled ? "beatA" : "") << EnumName(d->type);
    }
}
INSTANTIATE_TEST_SUITE_P(
    Cases, MonsterDisplay,
    ::testing::Values(
        DisplayCase{"SavedPlaceTimesHundred", ObjectState::Eyes, "EyesB", {0.5f, -1.2f, 0}, "EyesB", {50, -120, 0}},
        DisplayCase{"ZIsNotScaled", ObjectState::Eyes, "EyesC", {1, 2, 3}, "EyesC", {100, 200, 3}},
        DisplayCase{"MissingSkinShowsTheFirst", ObjectState::Eyes, "NoSuchEyes", {0, 0, 0}, "EyesA", {0, 0, 0}},
        DisplayCase{"UnsavedTypesKeepTheTemplate", ObjectState::Body, "", {}, "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MixParts, FramesMarkOnlyThePickedItemAndOnlyNonBodyItemsMakeOneOfSixSounds) {
    Open();
    Pick("Fuzzy");
    for (const std::string& clip : VoiceClips()) EXPECT_EQ(clip.rfind("Select", 0), std::string::npos) << clip;
    // The base monster table dresses exactly the types it lists.
    auto* fuzzy = Item("Fuzzy");
    ASSERT_NE(fuzzy, nullptr);
    for (auto& d : fuzzy->partCharactersMixDisplays) {
        const std::string skin = d->skeletonGraphic->skeleton()->skin()->name();
        if (d->type == ObjectState::Body) EXPECT_EQ(skin, "Fuzzy");
        else if (d->type == ObjectState::Eyes) EXPECT_EQ(skin, "EyesC");
        else EXPECT_EQ(skin, ChoicesOf(d->type)[0]) << EnumName(d->type);
    }
    Next();
    std::set<std::string> heard;
    for (int i = 0; i < 24; ++i) {
        const size_t before = VoiceClips().size();
        Pick(i % 2 ? "EyesA" : "EyesC");
        auto clips = VoiceClips();
        ASSERT_GT(clips.size(), before) << "a pick of eyes makes a sound";
        heard.insert(clips.back());
        Run(3.1);  // the sounds end
    }
    for (const std::string& s : heard)
        EXPECT_TRUE(s.size() == 7 && s.rfind("Select", 0) == 0 && s[6] >= '1' && s[6] <= '6') << s;
    EXPECT_GE(heard.size(), 4u) << "one of six, at random";
}

// The ad lock: kept in a preference file so a second run of the game reads it.
class AdLock : public MixerFixture {
protected:
    static std::string PrefsPath() {
        return (std::filesystem::temp_directory_path() / ("mixer_ads_" + std::to_string(::getpid()) + ".json"))
            .string();
    }
    AdLock() : MixerFixture({ObjectState::Eyes, ObjectState::Music}, std::make_unique<FilePrefsBackend>(PrefsPath())) {}
    ~AdLock() override { std::remove(PrefsPath().c_str()); }
};

TEST_F(AdLock, TheLockCoversTheWholeItemAndAGrantedAdUnlocksItForGood) {
    Open();
    ItemPartControl* locked = Item("EyesLock");
    ASSERT_NE(locked, nullptr);
    EXPECT_TRUE(locked->isLocked());
    EXPECT_FALSE(Item("EyesA")->isLocked());
    // Every corner of a locked item reaches the lock, never the pick.
    CenterOf(locked->gameObject());  // lays the grid out
    Rect r = locked->gameObject().transform().rect();
    const Affine2 m = locked->gameObject().transform().WorldMatrix();
    for (Vec2 corner : {Vec2{r.x + 3, r.y + 3}, Vec2{r.xMax() - 3, r.y + 3}, Vec2{r.x + 3, r.yMax() - 3},
                        Vec2{r.xMax() - 3, r.yMax() - 3}}) {
        const size_t shows = ads->shows.size();
        TapAt(m.Apply(corner));
        EXPECT_FALSE(Visible(mode->nextButton)) << "picked from the edge of a locked item";
        EXPECT_FALSE(mode->endPartElementDataSelected.has_value());
        ASSERT_EQ(ads->shows.size(), shows + 1) << "the corner did not reach the ad button";
        EXPECT_EQ(ads->shows.back().second, "unlock_part");
        ads->FireHidden();  // closed without the reward: still locked
        Run(0.1);
        ads->FireLoaded();
        Run(0.1);
    }
    EXPECT_TRUE(locked->isLocked());
    EXPECT_FALSE(PlayerPrefs::Of(engine).HasKey("EyesLock"));

    Tap(locked->btnClickAds->gameObject());
    ads->FireReward();
    ads->FireHidden();
    Run(0.1);
    EXPECT_FALSE(locked->isLocked());
    EXPECT_EQ(PlayerPrefs::Of(engine).GetInt("EyesLock"), 1);
    Pick("EyesLock");
    EXPECT_TRUE(Visible(mode->nextButton));

    // The same step again, and then a new run of the game on the same store.
    mode->OnReStartNewGame();
    Run(1.0);
    EXPECT_FALSE(Item("EyesLock")->isLocked());
    {
        StandardEngine second;
        PlayerPrefs::Install(second, std::make_unique<FilePrefsBackend>(PrefsPath()));
        RegisterMixMonstersTemplates(second);
        GameObject* item = second.Instantiate(std::string(kMonsterItemPrefix) + "Eyes");
        ASSERT_NE(item, nullptr);
        auto* control = item->GetComponent<ItemPartControl>();
        control->OnInitItemPart(Element(ObjectState::Eyes, "EyesLock", true), nullptr);
        EXPECT_FALSE(control->isLocked()) << "unlocked in the earlier run";
        control->OnInitItemPart(Element(ObjectState::Eyes, "EyesOther", true), nullptr);
        EXPECT_TRUE(control->isLocked());
    }
}

TEST_F(AdLock, AnyValueUnderTheChoicesNameCountsAsUnlocked) {
    PlayerPrefs::Of(engine).SetString("EyesLock", "whatever");
    Open();
    EXPECT_FALSE(Item("EyesLock")->isLocked());
}

}  // namespace
}  // namespace mixer_testing
