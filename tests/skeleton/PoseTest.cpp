// The pose: world transforms, skins, setup pose and the data's listings.
#include <gtest/gtest.h>

#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/Skeleton.h"
#include "tests/skeleton/TestSkeleton.h"

namespace grooble {
namespace {

using test::Dancer;

struct WorldCase {
    const char* bone;
    Vec2 origin;  // skeleton units
    // Its length carries the scale: the head shows the torso's doubled (-2, 0), since a child
    // inherits its parent's scale.
    Vec2 xAxis;   // the bone's x axis in skeleton space, scaled
};

class BoneChainWorld : public ::testing::TestWithParam<WorldCase> {};

// Reads the matrix directly: tx and ty are where the bone's origin lands, a and b where its x axis
// points. The head lies 5 along the torso's (-2, 0) axis from (20, 10), which gives (10, 10).
TEST_P(BoneChainWorld, ComposesParentTransforms) {
    Skeleton skeleton(Dancer());
    skeleton.UpdateWorldTransform();
    const WorldCase& c = GetParam();
    int bone = skeleton.data().FindBone(c.bone);
    // Stops on a negative index before it is used below.
    ASSERT_GE(bone, 0);
    const Affine2& w = skeleton.bones()[bone].world;
    EXPECT_NEAR(w.tx, c.origin.x, 1e-4);
    EXPECT_NEAR(w.ty, c.origin.y, 1e-4);
    EXPECT_NEAR(w.a, c.xAxis.x, 1e-4);
    EXPECT_NEAR(w.b, c.xAxis.y, 1e-4);
}

// Hand-computed: hip turns 90 degrees, torso another 90 with double length along its x axis.
INSTANTIATE_TEST_SUITE_P(Chain, BoneChainWorld,
                         ::testing::Values(WorldCase{"root", {10, 0}, {1, 0}}, WorldCase{"hip", {20, 0}, {0, 1}},
                                           WorldCase{"torso", {20, 10}, {-2, 0}}, WorldCase{"head", {10, 10}, {-2, 0}},
                                           WorldCase{"arm", {20, 6}, {-1.41421f, 0.70711f}}));

TEST(BoneChain, ChildrenFollowAParentMovedAfterSetup) {
    Skeleton skeleton(Dancer());
    int hip = skeleton.data().FindBone("hip");
    int head = skeleton.data().FindBone("head");
    // Changes the local value only; the world transforms follow from it in UpdateWorldTransform.
    skeleton.bones()[hip].rotation = 0;
    skeleton.UpdateWorldTransform();
    // hip (20, 0) unrotated; torso 10 along x, turned 90 with x scaled 2; head 5 along torso x.
    EXPECT_NEAR(skeleton.bones()[head].world.tx, 30, 1e-4);
    EXPECT_NEAR(skeleton.bones()[head].world.ty, 10, 1e-4);
}

// GoogleTest builds a fresh fixture for each test, so each starts with no skin set, whatever an
// earlier test did.
class SkinSwitch : public ::testing::Test {
protected:
    // Null when the slot shows nothing. The slot name must be one the data has, as its index is
    // used straight away.
    const Attachment* Shown(const char* slot) const {
        return skeleton.slots()[skeleton.data().FindSlot(slot)].attachment;
    }
    std::string Region(const char* slot) const {
        const Attachment* a = Shown(slot);
        // An attachment stores an index into the data's region list, not the region's name.
        return a ? skeleton.data().regions()[a->region] : "(none)";
    }
    Skeleton skeleton{Dancer()};
};

TEST_F(SkinSwitch, WithoutASkinTheDefaultSkinShows) {
    EXPECT_EQ(skeleton.skin(), nullptr);
    EXPECT_EQ(Region("torso"), "body");
    EXPECT_EQ(Region("head"), "head");
    EXPECT_EQ(Region("hat"), "hat_plain");
    EXPECT_EQ(Region("arm"), "arm");
}

TEST_F(SkinSwitch, ChangesExactlyTheSlotsTheSkinNames) {
    // Taken before the switch: equal pointers afterwards show that the slot kept the very same
    // attachment, which an equal region name would not prove.
    const Attachment* torso = Shown("torso");
    const Attachment* arm = Shown("arm");
    ASSERT_TRUE(skeleton.SetSkin("zeta"));
    EXPECT_EQ(Region("head"), "head_red");
    EXPECT_EQ(Region("hat"), "hat_red");
    EXPECT_EQ(Shown("torso"), torso);
    EXPECT_EQ(Shown("arm"), arm);

    // A skin naming only the hat puts the head back to the default skin's.
    ASSERT_TRUE(skeleton.SetSkin("alpha"));
    EXPECT_EQ(Region("hat"), "hat_blue");
    EXPECT_EQ(Region("head"), "head");
    EXPECT_EQ(Shown("torso"), torso);
}

TEST_F(SkinSwitch, AMissingNameIsAnErrorAndKeepsTheSkin) {
    ASSERT_TRUE(skeleton.SetSkin("zeta"));
    std::string error;
    // Names match exactly: the capital and the trailing space both differ from "zeta".
    EXPECT_FALSE(skeleton.SetSkin("Zeta ", &error));
    EXPECT_EQ(error, "Skeleton \"dancer\" has no skin named \"Zeta \"");
    // The failed call leaves the earlier skin active and its attachments in the slots.
    EXPECT_EQ(skeleton.skin(), skeleton.data().FindSkin("zeta"));
    EXPECT_EQ(Region("hat"), "hat_red");
}

TEST_F(SkinSwitch, SkinObjectAndBackToNone) {
    // Index 2 is "alpha", as the skins are listed default, zeta, alpha.
    skeleton.SetSkin(&skeleton.data().skins()[2]);
    EXPECT_EQ(Region("hat"), "hat_blue");
    // Null means no active skin, so the default skin's hat is back.
    skeleton.SetSkin(nullptr);
    EXPECT_EQ(Region("hat"), "hat_plain");
}

// Index -1 leaves the slot without an attachment. Switching skin swaps what a slot shows but does
// not fill an empty one, so the hat stays hidden while the head changes.
TEST_F(SkinSwitch, AHiddenSlotStaysHidden) {
    skeleton.SetAttachment(skeleton.data().FindSlot("hat"), -1);
    ASSERT_TRUE(skeleton.SetSkin("zeta"));
    EXPECT_EQ(Shown("hat"), nullptr);
    EXPECT_EQ(Region("head"), "head_red");
}

TEST(SetupPose, UndoesEverythingAnAnimationChanged) {
    auto data = Dancer();
    Skeleton skeleton(data);
    ASSERT_TRUE(skeleton.SetSkin("zeta"));
    AnimationState state(data);
    ASSERT_NE(state.SetAnimation(0, "Dance", true), nullptr);
    state.Update(0.75f);
    state.Apply(skeleton);
    int hip = data->FindBone("hip"), hat = data->FindSlot("hat"), torso = data->FindSlot("torso");
    // These three make sure the animation did change the rotation, the hat and the colour;
    // otherwise the checks after the reset could pass without proving anything.
    ASSERT_NE(skeleton.bones()[hip].rotation, 90.f);
    ASSERT_EQ(skeleton.slots()[hat].attachment, nullptr);
    ASSERT_NE(skeleton.slots()[torso].color, Color::White());

    skeleton.SetToSetupPose();
    // Compared exactly, with no tolerance: the reset must give back the setup numbers themselves.
    for (size_t i = 0; i < data->bones().size(); ++i) {
        const BoneData& s = data->bones()[i];
        const Bone& b = skeleton.bones()[i];
        EXPECT_EQ(b.x, s.x) << s.name;
        EXPECT_EQ(b.y, s.y) << s.name;
        EXPECT_EQ(b.rotation, s.rotation) << s.name;
        EXPECT_EQ(b.scaleX, s.scaleX) << s.name;
        EXPECT_EQ(b.scaleY, s.scaleY) << s.name;
    }
    for (size_t i = 0; i < data->slots().size(); ++i) {
        EXPECT_EQ(skeleton.slots()[i].color, data->slots()[i].color) << data->slots()[i].name;
        // The slot goes back to its setup attachment name, whichever skin supplies the attachment
        // behind it.
        EXPECT_EQ(skeleton.slots()[i].attachmentName, data->slots()[i].attachment) << data->slots()[i].name;
    }
    // The skin stays: the setup attachment is the active skin's.
    EXPECT_EQ(data->regions()[skeleton.slots()[hat].attachment->region], "hat_red");
}

// Neither list is sorted: "zeta" comes before "alpha", and "Idle" before "Dance".
TEST(Listing, NamesComeInDataOrder) {
    auto data = Dancer();
    EXPECT_EQ(data->AnimationNames(), (std::vector<std::string>{"Idle", "Dance", "Bounce"}));
    EXPECT_EQ(data->SkinNames(), (std::vector<std::string>{"default", "zeta", "alpha"}));
    ASSERT_NE(data->FindAnimation("Bounce"), nullptr);
    EXPECT_EQ(data->FindAnimation("Bounce")->duration, 2.f);
    // Lookup is case-sensitive and gives null for an unknown name.
    EXPECT_EQ(data->FindAnimation("bounce"), nullptr);
    // The same address shows that FindSkin points into the data's own list, not at a copy.
    EXPECT_EQ(data->FindSkin("alpha"), &data->skins()[2]);
}

// The JSON gives no duration, so it comes from the time of the last key, 0.75.
TEST(Listing, DurationDefaultsToTheLastKey) {
    auto data = test::LoadOrFail(R"({"bones": [{"name": "root"}], "animations": [
        {"name": "a", "bones": {"root": {"rotate": [{"time": 0.25}, {"time": 0.75, "value": 3}]}}}]})");
    ASSERT_TRUE(data);
    EXPECT_EQ(data->animations()[0].duration, 0.75f);
}

}  // namespace
}  // namespace grooble
