// A long Mix Beats palette poses only the rows its scroll view shows: the rows in sight are
// dressed in their monsters, the others hold no pose and get no update; scrolling moves both at
// once, and a dragged icon stays shown while its row scrolls away.
#include <gtest/gtest.h>

#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "tests/beat_mixer/MixBeatsFixture.h"

namespace beats_testing {
namespace {

class MixBeatsLongPalette : public MixBeatsFixture {
protected:
    static constexpr int kMonsters = 100;  // 25 rows, about eight in sight

    void SetUp() override {
        for (int i = 0; i < kMonsters; ++i) Save(i, "B", i % 2 ? "plain" : "spots");
        Open();
        ASSERT_EQ(mode->lstItems.size(), size_t(kMonsters));
        scroll = mode->container->parent()->GetComponent<ScrollRect>();
        ASSERT_NE(scroll, nullptr);
    }

    std::vector<int> Shown() {
        std::vector<int> shown;
        for (int i = 0; i < kMonsters; ++i)
            if (Entry(i).isShown()) shown.push_back(i);
        return shown;
    }

    // Does the entry's cell, as laid out, meet the viewport? Measured in frame units.
    bool CellInSight(int i) {
        GameObject& view = *mode->container->parent();
        auto span = [](GameObject& g) {
            const Rect r = g.transform().rect();
            const Affine2 m = g.transform().WorldMatrix();
            const float a = m.Apply({r.x, r.y}).y, b = m.Apply({r.x, r.yMax()}).y;
            return std::pair{std::min(a, b), std::max(a, b)};
        };
        const auto [v0, v1] = span(view);
        const auto [c0, c1] = span(Entry(i).gameObject());
        return c1 > v0 && c0 < v1;
    }

    // Every display posed and updated (shown), or none holding a pose nor updated (hidden).
    void ExpectPosedAsShown(int i) {
        const bool shown = Entry(i).isShown();
        EXPECT_EQ(Entry(i).gameObject().GetComponent<Image>()->enabled(), shown) << "entry " << i << ": its tile drawn";
        for (const Ref<PartCharactersMixDisplay>& d : Entry(i).partCharactersMixDisplay) {
            SkeletonGraphic& g = *d->skeletonGraphic;
            EXPECT_EQ(g.valid(), shown) << "entry " << i;
            EXPECT_EQ(g.gameObject().activeInHierarchy(), shown) << "entry " << i << ": updated every frame";
        }
        if (!shown) return;
        const std::string head = i % 2 ? "plain" : "spots";
        for (const Ref<PartCharactersMixDisplay>& d : Entry(i).partCharactersMixDisplay) {
            const Skin* skin = d->skeletonGraphic->skeleton()->skin();
            ASSERT_NE(skin, nullptr) << "entry " << i;
            EXPECT_EQ(skin->name(), d->type == ObjectState::Head ? head : "spots") << "entry " << i;
        }
    }

    void ExpectOnlyCellsInSightShown() {
        const std::vector<int> shown = Shown();
        ASSERT_FALSE(shown.empty());
        EXPECT_LT(shown.size(), size_t(kMonsters) / 2) << "only a few rows are in sight";
        for (int i = 0; i < kMonsters; ++i) {
            EXPECT_EQ(Entry(i).isShown(), CellInSight(i)) << "entry " << i;
            ExpectPosedAsShown(i);
        }
    }

    ScrollRect* scroll = nullptr;
};

TEST_F(MixBeatsLongPalette, OnlyTheRowsInSightArePosedAtEveryScroll) {
    ExpectOnlyCellsInSightShown();
    EXPECT_EQ(Shown().front(), 0);
    for (float position : {0.5f, 0.0f, 1.0f}) {
        SCOPED_TRACE(position);
        scroll->SetVerticalNormalizedPosition(position);
        Run(kFrame);  // scrolled in and out within one frame
        ExpectOnlyCellsInSightShown();
    }
    scroll->SetVerticalNormalizedPosition(0);
    Run(kFrame);
    EXPECT_EQ(Shown().back(), kMonsters - 1);
    EXPECT_FALSE(Entry(0).isShown());
}

TEST_F(MixBeatsLongPalette, ADraggedIconStaysShownUntilItIsBackInItsCell) {
    Transform& icon = Entry(0).btnClick->transform();
    icon.anchoredPosition = {400, -200};  // held away by a drag
    scroll->SetVerticalNormalizedPosition(0);
    Run(kFrame);
    EXPECT_TRUE(Entry(0).isShown());
    ExpectPosedAsShown(0);
    icon.anchoredPosition = {0, 0};
    Run(kFrame);
    EXPECT_FALSE(Entry(0).isShown());
    ExpectPosedAsShown(0);
}

}  // namespace
}  // namespace beats_testing
