// Drag and drop: handler order on a drop, refused drops, lighting the front-most free slot,
// CanDrag false, FollowCursor false, movement divided by the canvas scale.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/ui/DraggableComponent.h"
#include "game/ui/DropArea.h"
#include "game/ui/EquipmentSlot.h"
#include "tests/ui/UiFixture.h"

namespace grooble::testing {
namespace {

// Drags an icon over three slots with scripted pointer events and writes the handler calls into
// one log, so that their order is checked along with the outcome. The icon's listeners add begin,
// end, fill and exit lines, and each slot adds a drop line with its name. SlotA and SlotB cover
// the same place to show which one wins, while SlotC stands alone. The icon lives on a nested
// canvas, whose sorting the drag changes and puts back.
class DragDrop : public UiFixture {
protected:
    DragDrop() {
        GameObject& canvas = MakeCanvas("Canvas");
        slotA = MakeSlot("SlotA", canvas, {400, 0});
        slotB = MakeSlot("SlotB", canvas, {400, 0});  // same place, later sibling: in front
        slotC = MakeSlot("SlotC", canvas, {-400, 300});
        GameObject& palette = MakeCanvas("Palette", 0, &canvas);
        // Starts without its own sorting, so a test can see the drag turn the override on and the
        // release turn it off.
        palette.GetComponent<Canvas>()->overrideSorting = false;
        icon = &MakeImage("Icon", palette, {-400, -300}, {100, 100}).gameObject().AddComponent<DraggableComponent>();
        icon->OnBeginDragHandler.AddListener([this](PointerEventData&) { log.push_back("begin"); });
        icon->OnEndDragHandler.AddListener(
            [this](PointerEventData&, bool dropped) { log.push_back(dropped ? "end:true" : "end:false"); });
        icon->OnDropFillObjectHandler.AddListener([this](GameObject* g) { log.push_back("fill:" + g->name()); });
        icon->OnExitDragHandler.AddListener([this] { log.push_back("exit"); });
    }
    EquipmentSlot* MakeSlot(const char* name, GameObject& canvas, Vec2 pos) {
        // Built inactive so that the fields are set before the slot wakes, as a template does.
        GameObject& g = engine.CreateObject({.name = name, .parent = &canvas, .active = false, .rect = true});
        g.rect().anchoredPosition = pos;
        g.rect().sizeDelta = {200, 200};
        g.AddComponent<Image>();
        auto& slot = g.AddComponent<EquipmentSlot>();
        Image& drop = MakeImage("Drop", g, {}, {200, 200});
        // The drop image is as large as the slot. If it took the raycast it would be hit in the
        // slot's place, and a hit on a child does not count.
        drop.raycastTarget = false;
        slot.imageDrop = &drop;
        g.SetActive(true);
        EXPECT_EQ(drop.color, (Color{0, 0, 0, 0}));  // unlit when created
        // Joined after the slot woke, so this listener runs after the slot's own.
        slot.GetComponent<DropArea>()->OnDropHandler.AddListener(
            [this, name](DraggableComponent*) { log.push_back(std::string("drop:") + name); });
        return &slot;
    }
    Color DropColor(EquipmentSlot* s) { return s->imageDrop->color; }
    // Screen points are canvas positions plus (960, 540): the icon at (-400, -300) is at (560,
    // 240), SlotA and SlotB at (400, 0) are at (1360, 540), and SlotC at (-400, 300) is at (560,
    // 840).
    static constexpr Vec2 kIcon{560, 240}, kSlotAB{1360, 540}, kSlotC{560, 840};
    EquipmentSlot *slotA, *slotB, *slotC;
    DraggableComponent* icon;
    std::vector<std::string> log;
};

TEST_F(DragDrop, DropOnEmptySlotRunsHandlersInOrderAndHidesTheItem) {
    LogCapture capture;
    Drag(kIcon, kSlotC);
    // EquipmentSlot subscribed first, so its drop handler runs before the test's.
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "drop:SlotC", "end:true", "fill:SlotC"}));
    EXPECT_TRUE(slotC->HasItem());
    EXPECT_EQ(slotC->CurrentItem.Get(), icon);
    EXPECT_FALSE(icon->gameObject().activeSelf());
    // The icon goes back to its starting place even after a successful drop; the slot only
    // remembers it and hides it.
    EXPECT_EQ(icon->transform().anchoredPosition, (Vec2{-400, -300}));
    EXPECT_TRUE(capture.Contains("drop slot"));
    EXPECT_EQ(icon->canvas->sortingOrder, 0);
    EXPECT_FALSE(icon->canvas->overrideSorting);
}

// Calling OnItemDropped directly fills the slot without a drag. The refused drop then gives
// end:false and no drop or fill line.
TEST_F(DragDrop, HoldingSlotRefusesAndTheItemStaysVisible) {
    slotC->OnItemDropped(icon);  // holds the icon already
    Drag(kIcon, kSlotC);
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "end:false"}));
    EXPECT_TRUE(icon->gameObject().activeSelf());
    EXPECT_EQ(icon->transform().anchoredPosition, (Vec2{-400, -300}));
}

TEST_F(DragDrop, FrontMostSlotIsLitAndTakesTheDrop) {
    Pointer(PointerPhase::Down, kIcon);
    // Moving 50 px begins the drag, which raises the icon's canvas above the rest for as long as
    // it is held.
    Pointer(PointerPhase::Move, kIcon + Vec2{50, 0});
    EXPECT_EQ(icon->canvas->sortingOrder, DraggableComponent::kDragSortingOrder);
    EXPECT_TRUE(icon->canvas->overrideSorting);
    Pointer(PointerPhase::Move, kSlotAB);
    // SlotB is the later sibling and so lies in front; SlotA under the same point stays dark.
    // Moving on to another slot clears the light of the last one.
    EXPECT_EQ(DropColor(slotB), (Color{1, 1, 1, 1}));
    EXPECT_EQ(DropColor(slotA), (Color{0, 0, 0, 0}));
    Pointer(PointerPhase::Move, kSlotC);
    EXPECT_EQ(DropColor(slotB), (Color{0, 0, 0, 0}));
    EXPECT_EQ(DropColor(slotC), (Color{1, 1, 1, 1}));
    Pointer(PointerPhase::Move, kSlotAB);
    Pointer(PointerPhase::Up, kSlotAB);
    EXPECT_TRUE(slotB->HasItem());
    EXPECT_FALSE(slotA->HasItem());
}

TEST_F(DragDrop, CanDragFalseDoesNothingButRecordTheStart) {
    icon->CanDrag = false;
    // Moved off its first place so that StartPosition can only come from this drag. The press
    // shifts by the same 50 px to land on the icon.
    icon->transform().anchoredPosition = {-350, -300};
    Drag(kIcon + Vec2{50, 0}, kSlotC);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(icon->StartPosition, (Vec3{-350, -300, 0}));
    EXPECT_EQ(icon->transform().anchoredPosition, (Vec2{-350, -300}));
    EXPECT_EQ(icon->canvas->sortingOrder, 0);
    EXPECT_FALSE(slotC->HasItem());
}

// The slot is found under the pointer, not under the icon, so a drop works even though the icon
// never moves.
TEST_F(DragDrop, FollowCursorFalseStaysPutButStillDrops) {
    icon->FollowCursor = false;
    Pointer(PointerPhase::Down, kIcon);
    Pointer(PointerPhase::Move, kSlotC);
    EXPECT_EQ(icon->transform().anchoredPosition, (Vec2{-400, -300}));
    EXPECT_EQ(DropColor(slotC), (Color{1, 1, 1, 1}));
    Pointer(PointerPhase::Up, kSlotC);
    EXPECT_TRUE(slotC->HasItem());
}

TEST_F(DragDrop, ReleasedItemLeavesItsSlotWhenDroppedElsewhere) {
    LogCapture capture;
    Drag(kIcon, kSlotC);
    icon->gameObject().SetActive(true);  // the palette shows it again
    log.clear();
    Drag(kIcon, kSlotAB);
    // The old slot is left after end:true and before the new slot's fill. An exit line appears
    // only because the icon was held by a slot when this drag began.
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "drop:SlotB", "end:true", "exit", "fill:SlotB"}));
    EXPECT_FALSE(slotC->HasItem());
    EXPECT_TRUE(capture.Contains("EndExit"));
    // Once emptied, a slot takes the same item again.
    EXPECT_TRUE(slotC->GetComponent<DropArea>()->Accepts(icon));
    slotB->OnRemoveEquip();
    EXPECT_FALSE(slotB->HasItem());
    EXPECT_TRUE(slotB->GetComponent<DropArea>()->Accepts(icon));
}

TEST_F(DragDrop, AHitChildOfASlotDoesNotCountAsTheSlot) {
    // Only the slot's child is hit there: the slot's own image does not take the raycast.
    slotC->GetComponent<Image>()->raycastTarget = false;
    // Covers the slot's whole area, so the pointer meets the label wherever it is over the slot.
    MakeImage("Label", slotC->gameObject(), {}, {200, 200});
    Pointer(PointerPhase::Down, kIcon);
    Pointer(PointerPhase::Move, kSlotC);
    EXPECT_EQ(DropColor(slotC), (Color{0, 0, 0, 0}));
    Pointer(PointerPhase::Up, kSlotC);
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "end:false"}));
    EXPECT_FALSE(slotC->HasItem());
}

TEST_F(DragDrop, InitializeWithNullLogsTheError) {
    LogCapture capture;
    // Null is reported in the log and leaves the slot empty.
    slotA->Initialize(nullptr);
    EXPECT_TRUE(capture.Contains("Tried to initialize the slot with an null item!"));
    EXPECT_FALSE(slotA->HasItem());
}

// A screen 1.5 times 1920 by 1080 in both directions, so that the canvas scale is not 1 and a
// missing division would show.
class DragScale : public UiFixture {
public:
    DragScale() : UiFixture(2880, 1620) {}
};
TEST_F(DragScale, MovementIsDividedByTheScaleFactor) {
    GameObject& canvas = MakeCanvas("Canvas");
    auto& item = MakeImage("Icon", canvas, {}, {100, 100}).gameObject().AddComponent<DraggableComponent>();
    ASSERT_FLOAT_EQ(canvas.GetComponent<Canvas>()->scaleFactor(), 1.5f);
    Pointer(PointerPhase::Down, {1440, 810});
    Pointer(PointerPhase::Move, {1470, 810});  // 30 px: begin + first move
    // 30 screen px / 1.5 = 20 canvas units. The move that begins the drag counts in full; none of
    // it is lost to starting.
    EXPECT_NEAR(item.transform().anchoredPosition.x, 20, 1e-4);
}

}  // namespace
}  // namespace grooble::testing
