/*
 * Makes the building blocks of a stage screen, from plain rects and images up to complete controls
 * such as the tap panel, loop clock, drop area, ad lock and recorder popup. The larger builders
 * are put together from MakeRect, Stretch, AddImage and MakeButton, and return the component or
 * the pointers the caller has to wire. The scene tree holds the objects; the returned references
 * and pointers are only a way to reach them. Overlays get their own canvas with a sorting order
 * taken from StagePerformerCore, which keeps backdrop, ad lock, panels and popup layered
 * consistently.
 */
#include "game/scenes/StageWidgets.h"

#include "engine/render/SpriteRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/stage_core/SlotAdLock.h"
#include "game/stage_core/StagePerformerCore.h"
#include "game/stage_core/StageRecorder.h"
#include "game/ui/DropArea.h"
#include "game/ui/EffectScale.h"
#include "game/ui/EquipmentSlot.h"
#include "game/ui/KeepInsideCanvas.h"

using namespace grooble;

namespace stage_widgets {

// Gives null when the engine has no SpriteRegistry, so a screen can still be built without art;
// AddImage then uses its fallback colour.
const Sprite* SpriteOf(Engine& e, const char* name) {
    auto* reg = e.GetSubsystem<SpriteRegistry>();
    return reg ? reg->Find(name) : nullptr;
}

// Both anchors sit on one point, so `size` is the real size of the rect and `pos` is its offset
// from that point of the parent. With the default anchor, that point is the parent's centre.
GameObject& MakeRect(Engine& e, const std::string& name, GameObject* parent, Vec2 pos, Vec2 size, Vec2 anchor) {
    GameObject& g = e.CreateObject({.name = name, .parent = parent, .rect = true});
    Transform& t = g.rect();
    t.anchorMin = t.anchorMax = anchor;
    t.anchoredPosition = pos;
    t.sizeDelta = size;
    return g;
}

GameObject& Stretch(Engine& e, const std::string& name, GameObject* parent) {
    GameObject& g = e.CreateObject({.name = name, .parent = parent, .rect = true});
    g.rect().StretchToParent();
    return g;
}

// The fallback colour, alpha included, applies only when the sprite is missing; a sprite that is
// found keeps the Image's default tint. A caller that needs a tint in both cases must set the
// colour afterwards, as BuildPreviewBackdrop does.
Image& AddImage(Engine& e, GameObject& g, const char* sprite, Color fallback, bool raycast) {
    auto& img = g.AddComponent<Image>();
    img.sprite = SpriteOf(e, sprite);
    if (!img.sprite) img.color = fallback;
    img.raycastTarget = raycast;
    return img;
}

// The Image, Button, EffectScale and UIButton share one object, so a caller can reach the picture
// through the returned button, as BuildRecordControls does to change its type.
UIButton& MakeButton(Engine& e, const std::string& name, GameObject* parent, const char* sprite, Vec2 pos, Vec2 size,
                     Vec2 anchor, Color fallback) {
    GameObject& g = MakeRect(e, name, parent, pos, size, anchor);
    AddImage(e, g, sprite, fallback);
    g.AddComponent<Button>();
    g.AddComponent<EffectScale>();
    return g.AddComponent<UIButton>();
}

// The art is a child that ignores raycasts, so the full cell takes the touch however small the
// picture is. For the corner button, 64 unit art moved by (140 - 64) / 2 = 38 ends at 38 + 32 =
// 70, exactly the cell's edge.
UIButton& MakeCellButton(Engine& e, const std::string& name, GameObject* parent, const char* sprite, Vec2 pos, Vec2 art,
                         Vec2 artAt) {
    GameObject& g = MakeRect(e, name, parent, pos, kPanelCell);
    g.AddComponent<Image>().color = {1, 1, 1, 0};
    GameObject& a = MakeRect(e, "Art", &g, artAt, art);
    AddImage(e, a, sprite, {0.95f, 0.75f, 0.2f, 1}, false);
    g.AddComponent<Button>();
    g.AddComponent<EffectScale>();
    return g.AddComponent<UIButton>();
}

// Makes the tap area first, then the mute icon, then the panel with its four buttons. The result
// holds plain pointers into the tree under `root`, so use it while that root exists. No click is
// bound here; WirePerformerPanel takes the next step.
PerformerPanel BuildPerformerPanel(Engine& e, GameObject& root, Vec2 muteAt, Vec2 panelAt) {
    PerformerPanel out;
    GameObject& tap = Stretch(e, "TapArea", &root);
    auto& tapImg = tap.AddComponent<Image>();
    tapImg.color = {1, 1, 1, 0};
    tap.AddComponent<Button>();
    out.tap = &tap.AddComponent<UIButton>();
    out.tap->timeUnlock = 0.1f;
    GameObject& mute = MakeRect(e, "IconMute", &root, muteAt, {72, 72});
    AddImage(e, mute, "icon_mute", {0.9f, 0.2f, 0.2f, 1}, false);
    mute.SetActive(false);
    out.iconMute = &mute;
    GameObject& panel = MakeRect(e, "UiClick", &root, panelAt, kPanelSize);
    auto& panelCanvas = panel.AddComponent<Canvas>();
    panelCanvas.overrideSorting = true;
    // The record popup's order is derived from this same constant plus one, so raising it lifts
    // both and keeps the popup in front.
    panelCanvas.sortingOrder = StagePerformerCore::kPanelSortingOrder;
    auto& panelImg = AddImage(e, panel, "panel_dark", {0.1f, 0.1f, 0.2f, 0.85f});
    panelImg.type = Image::Type::Sliced;
    // Centres four cells around the panel's middle. The pitch is 140 + 8 = 148, giving x -222,
    // -74, 74 and 222; the outer edges reach 292 of the panel's half width of 300, which leaves 8
    // units a side.
    auto cell = [](int i) { return Vec2{(float(i) - 1.5f) * (kPanelCell.x + kPanelCellGap), 0}; };
    out.mute = &MakeCellButton(e, "BtnMute", &panel, "btn_mute", cell(0), kPanelArt);
    out.preview = &MakeCellButton(e, "BtnPreview", &panel, "btn_preview", cell(1), kPanelArt);
    out.remove = &MakeCellButton(e, "BtnRemove", &panel, "btn_remove", cell(2), kPanelArt);
    // The corner button takes the performer off the stage, so it wears the bin, not a close x:
    // small art in the cell's top-right corner, the whole cell its hit area.
    out.cancel = &MakeCellButton(e, "BtnCancel", &panel, "btn_remove", cell(3), kPanelCloseArt,
                                 (kPanelCell - kPanelCloseArt) / 2);
    // The panel is 600 units wide, far more than a slot. Over a slot at x 750 it would reach 1050,
    // past the 960 half width of the reference canvas, and has to be pushed back in.
    panel.AddComponent<KeepInsideCanvas>();
    panel.SetActive(false);
    out.uiClick = &panel;
    return out;
}

// Works on the base class, so any performer derived from StagePerformerCore can use it. The four
// panel buttons are handed over as fields, while the tap area is bound right here and not stored;
// a panel without a tap area is accepted.
void WirePerformerPanel(StagePerformerCore& performer, const PerformerPanel& panel) {
    performer.muteButton = panel.mute;
    performer.previewButton = panel.preview;
    performer.removeButton = panel.remove;
    performer.cancelButton = panel.cancel;
    performer.iconMute = panel.iconMute;
    performer.uiClick = panel.uiClick;
    // The callback lives with the button, not the performer, so it captures a Ref and checks it
    // before the call instead of holding a raw reference.
    Ref<StagePerformerCore> self(&performer);
    if (panel.tap)
        panel.tap->SetUpEvent(
            [self] {
                if (self.IsAlive()) self->OnShowUiClick();
            },
            true);
}

// The bar is a background with a stretched fill on top; both ignore raycasts, so the clock never
// takes a tap.
TimeConditionUI& BuildLoopClock(Engine& e, GameObject& parent, Vec2 pos, Vec2 size) {
    GameObject& clock = MakeRect(e, "LoopClock", &parent, pos, size, {0.5f, 1});
    AddImage(e, clock, "progress_bg", {0, 0, 0, 0.4f}, false);
    GameObject& fill = Stretch(e, "Fill", &clock);
    Image& fillImg = AddImage(e, fill, "progress_fill", {0.3f, 1, 0.5f, 1}, false);
    // A filled image shows part of itself from its fill amount, so progress needs no change to the
    // rect. TimeConditionUI gets this image as coverFiled.
    fillImg.type = Image::Type::Filled;
    fillImg.fillMethod = Image::FillMethod::Horizontal;
    auto& loopClock = clock.AddComponent<TimeConditionUI>();
    loopClock.coverFiled = &fillImg;
    loopClock.conditionType = TimeConditionType::Up;
    return loopClock;
}

// Takes no raycasts, so the dimmed stage behind it can still be tapped.
GameObject& BuildPreviewBackdrop(Engine& e, GameObject& parent) {
    GameObject& backdrop = Stretch(e, "PreviewBackdrop", &parent);
    auto& backdropCanvas = backdrop.AddComponent<Canvas>();
    backdropCanvas.overrideSorting = true;
    // One step below the front order, so whatever is raised to kFrontSortingOrder shows undimmed
    // above it.
    backdropCanvas.sortingOrder = StagePerformerCore::kFrontSortingOrder - 1;
    Image& dim = AddImage(e, backdrop, "stage_backdrop_dim", {0, 0, 0, 0.55f}, false);
    // Set again because AddImage skips the colour when the sprite exists; without this line the
    // backdrop art would appear at its default tint.
    dim.color = {0, 0, 0, 0.55f};
    backdrop.SetActive(false);
    return backdrop;
}

// The invisible image on "DropSlot" is what the pointer hits, and the glow above it ignores
// raycasts so that it cannot get in the way of a drop.
EquipmentSlot& BuildDropSlot(Engine& e, GameObject& root, Vec2 glowAt, Vec2 glowSize) {
    GameObject& drop = Stretch(e, "DropSlot", &root);
    auto& dropImg = drop.AddComponent<Image>();
    dropImg.color = {1, 1, 1, 0};  // hit area only
    drop.AddComponent<DropArea>();
    GameObject& glow = MakeRect(e, "DropGlow", &drop, glowAt, glowSize);
    Image& glowImg = AddImage(e, glow, "slot_placeholder", {1, 1, 0.6f, 0.5f}, false);
    auto& equip = drop.AddComponent<EquipmentSlot>();
    equip.imageDrop = &glowImg;
    // Has to follow the imageDrop assignment, as the glow is what this call hides.
    equip.OnShowDropImage(false);
    return equip;
}

// The label is stretched over the button and would cover it, so its raycasts are turned off and
// the press lands on the button.
UIButton& MakeShareButton(Engine& e, GameObject* parent, Vec2 pos, Vec2 anchor) {
    UIButton& b =
        MakeButton(e, "BtnShare", parent, "btn_wide_orange", pos, {220, 100}, anchor, {0.95f, 0.55f, 0.2f, 1});
    GameObject& label = Stretch(e, "Label", &b.gameObject());
    auto& text = label.AddComponent<Text>();
    text.text = "Share";
    text.fontSize = 44;
    text.alignment = TextAnchor::MiddleCenter;
    text.raycastTarget = false;
    return b;
}

// The lock has its own canvas at the front order, one above the preview backdrop. The badge
// ignores raycasts, so a tap on it counts as a tap on the ad button.
SlotAdLock& BuildSlotAdLock(Engine& e, GameObject& slot, Vec2 at) {
    GameObject& root = MakeRect(e, "AdLock", &slot, at, {240, 240});
    // Over the slot's placeholder and any neighbour's performer, below the tap panels.
    auto& canvas = root.AddComponent<Canvas>();
    canvas.overrideSorting = true;
    canvas.sortingOrder = StagePerformerCore::kFrontSortingOrder;
    UIButton& ads = MakeButton(e, "BtnAds", &root, "lock_ad", {0, 0}, {240, 240}, {0.5f, 0.5f}, {0, 0, 0, 0.6f});
    GameObject& badge = MakeRect(e, "Badge", &ads.gameObject(), {0, -70}, {140, 76});
    AddImage(e, badge, "badge_ad", {1, 0.8f, 0.1f, 1}, false);
    auto& lock = root.AddComponent<SlotAdLock>();
    lock.btnAds = &ads;
    return lock;
}

// Does nothing when the template is already registered, so several set-up paths may call it.
void RegisterSlotAdLockTemplate(Engine& e) {
    if (e.FindTemplate(SlotAdLock::kTemplate)) return;
    // The builder dereferences its parent, so this template must be instantiated under a slot,
    // never without one. The lock is centred on that slot.
    e.RegisterTemplate({"AdLock", SlotAdLock::kTemplate, [](Engine& engine, GameObject* slot) -> GameObject& {
                            return BuildSlotAdLock(engine, *slot, {0, 0}).gameObject();
                        }});
}

namespace {
constexpr Color kInk{0.23f, 0.16f, 0.48f, 1};                                         // text on the cream frame
constexpr int kRecordPopupSortingOrder = StagePerformerCore::kPanelSortingOrder + 1;  // above every panel

// `pos` counts from the parent's centre, because MakeRect is used with its default anchor.
Text& AddLabel(Engine& e, GameObject& parent, const std::string& name, const std::string& text, int size, Vec2 pos,
               Vec2 box) {
    GameObject& g = MakeRect(e, name, &parent, pos, box);
    auto& t = g.AddComponent<Text>();
    t.fontSize = size;
    t.SetText(text);
    return t;
}
}  // namespace

// Builds the button and time label in the bar, then the popup under the screen so that it can
// cover the whole stage, and finally the recorder that drives both. The popup is hidden once its
// contents exist.
StageRecorder& BuildRecordControls(Engine& e, GameObject& bar, GameObject& screen, Vec2 pos, Vec2 anchor) {
    UIButton& record =
        MakeButton(e, "BtnRecord", &bar, "btn_record", pos, {112, 112}, anchor, {0.75f, 0.12f, 0.16f, 1});
    // Armed or recording, the button shows what a press does then: stop.
    GameObject& dot = MakeRect(e, "Dot", &record.gameObject(), {0, 0}, {112, 112});
    // Lies exactly over the button and ignores raycasts, so pressing the stop picture still
    // presses the record button.
    AddImage(e, dot, "rec_stop", {1, 0.9f, 0.9f, 1}, false);
    dot.SetActive(false);
    // The offset is 76 (half the button, 56, plus a gap of 20) and then 130, half the label's
    // width. With left alignment and no wrapping, the text starts at the same place whatever its
    // length.
    GameObject& labelBox = MakeRect(e, "RecordLabel", &bar, {pos.x + 76 + 130, pos.y}, {260, 60}, anchor);
    auto& label = labelBox.AddComponent<Text>();
    label.fontSize = 34;
    label.alignment = TextAnchor::MiddleLeft;
    label.wrap = false;

    GameObject& popup = Stretch(e, "RecordPopup", &screen);
    auto& canvas = popup.AddComponent<Canvas>();
    canvas.overrideSorting = true;
    canvas.sortingOrder = kRecordPopupSortingOrder;
    AddImage(e, popup, "", {0, 0, 0, 0.6f}, true);  // takes the taps meant for the stage behind
    // The house popup: the cream frame under a ribbon that carries the title.
    GameObject& frame = MakeRect(e, "Frame", &popup, {0, -20}, {1040, 580});
    AddImage(e, frame, "popup_frame", {1, 0.96f, 0.87f, 1}).type = Image::Type::Sliced;
    // Centred 10 units below the frame's top edge, at y 280. Being 130 high, it covers 215 to 345
    // and rises 55 units above the frame.
    GameObject& ribbon = MakeRect(e, "Ribbon", &frame, {0, 580 / 2 - 10}, {620, 130});
    AddImage(e, ribbon, "popup_ribbon", {1, 0.35f, 0.37f, 1}, false).type = Image::Type::Sliced;
    Text& title = AddLabel(e, ribbon, "Title", "Your take", 52, {0, 8}, {560, 90});
    Text& message = AddLabel(e, frame, "Message", "", 34, {0, 40}, {900, 200});
    message.color = kInk;
    // Makes one button of the popup's bottom row. Buttons are 230 wide at a step of 250, so they
    // have 20 unit gaps and end at 490, inside the frame's half width of 520. `labelOut` may be
    // null when nobody needs the text later, as for Save.
    auto button = [&](const char* name, const char* sprite, const char* text, float x, Text** labelOut) -> UIButton& {
        UIButton& b = MakeButton(e, name, &frame, sprite, {x, -170}, {230, 120}, {0.5f, 0.5f}, {0.95f, 0.75f, 0.2f, 1});
        // The dereference relies on MakeButton, which puts an Image on each button it makes.
        b.gameObject().GetComponent<Image>()->type = Image::Type::Sliced;
        Text& t = AddLabel(e, b.gameObject(), "Label", text, 36, {0, 0}, {210, 100});
        if (labelOut) *labelOut = &t;
        return b;
    };
    Text* listenLabel = nullptr;
    Text* discardLabel = nullptr;
    Text* videoLabel = nullptr;
    UIButton& listen = button("BtnListen", "btn_wide_purple", "Listen", -375, &listenLabel);
    UIButton& save = button("BtnSave", "btn_wide_green", "Save", -125, nullptr);
    UIButton& video = button("BtnSaveVideo", "btn_wide_green", "Save video", 125, &videoLabel);
    video.gameObject().SetActive(false);  // where the host makes videos, once there is a take
    UIButton& discard = button("BtnDiscard", "btn_wide_orange", "Discard", 375, &discardLabel);
    popup.SetActive(false);

    // The recorder sits on the record button rather than in the popup, so hiding the popup does
    // not deactivate the component that has to open it.
    auto& recorder = record.gameObject().AddComponent<StageRecorder>();
    recorder.recordButton = &record;
    recorder.recordLabel = &label;
    recorder.recordDot = &dot;
    recorder.popup = &popup;
    recorder.popupTitle = &title;
    recorder.popupMessage = &message;
    recorder.listenButton = &listen;
    recorder.listenLabel = listenLabel;
    recorder.saveButton = &save;
    recorder.discardButton = &discard;
    recorder.discardLabel = discardLabel;
    recorder.saveVideoButton = &video;
    recorder.saveVideoLabel = videoLabel;
    return recorder;
}

}  // namespace stage_widgets
