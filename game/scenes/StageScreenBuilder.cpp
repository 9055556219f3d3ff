/*
 * Builds the music stage's objects in code: the templates for a slot, a performer and a palette
 * entry, then the hidden screen that uses them. BuildStageScreen registers the templates and makes
 * sure a DataController exists before it creates anything under the canvas, since later steps look
 * templates up. It then lays down backgrounds, combo scene, slots, top bar and palette in that
 * order, keeping references to the parts. The last steps hand those references to
 * MusicGameplayManager, StageCombos and LoadLevelController, which run the stage from there.
 */
#include "game/scenes/StageScreenBuilder.h"

#include "game/ui/CoverParentWidth.h"
#include "game/scenes/StageWidgets.h"
#include "game/stage_core/StageRecorder.h"

#include <array>
#include <span>
#include <string>
#include <vector>

#include "engine/assets/AssetCatalogue.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/render/SpriteRegistry.h"
#include "engine/skeleton/SkeletonGraphic.h"
#include "engine/tween/TweenAnimation.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"
#include "game/foundation/TimeConditionUI.h"
#include "game/stage/CharacterItemController.h"
#include "game/stage_core/DataController.h"
#include "game/stage/LevelItem.h"
#include "game/stage/LoadLevelController.h"
#include "game/stage/MusicGameplayManager.h"
#include "game/stage/SoundGameplayItem.h"
#include "game/stage_core/StageMix.h"
#include "game/stage_core/StageContent.h"
#include "game/stage_core/VfxAsset.h"
#include "game/stage/StageCombos.h"
#include "game/ui/DraggableComponent.h"
#include "game/ui/EffectScale.h"
#include "game/ui/EquipmentSlot.h"
#include "game/ui/KeepInsideCanvas.h"
#include "game/ui/TapPanelGroup.h"
#include "game/ui/UIButton.h"

using namespace grooble;
using namespace stage_widgets;

namespace {

// Layout, UI units on the 1920 x 1080 reference canvas.
constexpr Vec2 kSlotSize{260, 380};
constexpr float kSkeletonScale = 0.75f;  // UI units per skeleton unit
// Size of a palette entry and of the icons and lock laid over it. The palette panel and its grid
// are computed from it too, so a change here carries through.
constexpr Vec2 kPaletteCell{124, 124};
constexpr int kPaletteColumns = 8;
// Offsets from the bottom centre of the screen, in slot order. The 300 unit step leaves 40 units
// between slots 260 wide. The length comes from stage_mix, so a larger count there would leave the
// extra anchors at a default Vec2 without a compile error.
const std::array<Vec2, stage_mix::kForm1Slots> kForm1Anchors{
    {{-750, 560}, {-450, 560}, {-150, 560}, {150, 560}, {450, 560}, {750, 560}}};
// The 260 unit step equals the slot width, so neighbours stand edge to edge; the alternating
// heights of 600 and 520 stagger them by 80 units.
const std::array<Vec2, stage_mix::kForm2Slots> kForm2Anchors{
    {{-780, 600}, {-520, 520}, {-260, 600}, {0, 520}, {260, 600}, {520, 520}, {780, 600}}};

// Builds an empty slot: pad, placeholder and drop area, then the SoundGameplayItem that ties them
// together. The pad and ring take no raycasts, so the "DropSlot" hit area receives the pointer.
GameObject& BuildSlot(Engine& e, GameObject* parent) {
    GameObject& root = MakeRect(e, kSlotTemplate, parent, {0, 0}, kSlotSize);
    GameObject& base = MakeRect(e, "Base", &root, {0, -170}, {280, 80});
    AddImage(e, base, "slot_base", {0, 0, 0, 0.35f}, false);
    GameObject& holder = MakeRect(e, "Placeholder", &root, {0, 0}, {220, 220});
    auto& holderCanvas = holder.AddComponent<Canvas>();
    // The placeholder rests at the slot's centre; its ring lies on the pad below, the one
    // target an empty slot shows.
    GameObject& ring = MakeRect(e, "Ring", &holder, {0, -164}, {240, 110});
    AddImage(e, ring, "slot_ring", {1, 1, 1, 0.3f}, false);
    EquipmentSlot& equip = BuildDropSlot(e, root, {0, 0}, {240, 240});
    auto& slot = root.AddComponent<SoundGameplayItem>();
    slot.placeHolderCanvas = &holderCanvas;
    slot.defaultSound = &holder;
    slot.equipmentSlot = &equip;
    // The performer template is looked up while the slot is being built, so it has to be
    // registered by then; RegisterStageTemplates puts it first.
    slot.animationSound = e.FindTemplate(kPerformerTemplate);
    return root;
}

// Builds a performer the size of a slot. The tap panel is made after the skeleton, and the
// controller after both, because WirePerformerPanel needs the finished controller and panel
// together.
GameObject& BuildPerformer(Engine& e, GameObject* parent) {
    GameObject& root = MakeRect(e, "Performer", parent, {0, 0}, kSlotSize);
    auto& canvas = root.AddComponent<Canvas>();
    auto& source = root.AddComponent<AudioSource>();
    source.SetLoop(true);  // a muted performer keeps its phase between ticks
    GameObject& skel = MakeRect(e, "Skeleton", &root, {0, -150}, {220, 320});
    auto& graphic = skel.AddComponent<SkeletonGraphic>();
    graphic.scale = kSkeletonScale;
    // Lets taps on the character through to the panel's "TapArea", which covers the whole root.
    graphic.raycastTarget = false;
    // The mute icon is 72 units wide, so at {95, 150} it reaches x 131 and y 186, the top right
    // corner of a slot whose half size is 130 by 190. The panel sits at y 250, around the slot's
    // upper edge.
    const PerformerPanel panel = BuildPerformerPanel(e, root, {95, 150}, {0, 250});
    auto& performer = root.AddComponent<CharacterItemController>();
    performer.canvas = &canvas;
    performer.animation = &graphic;
    performer.audioSource = &source;
    performer.idleAnim = {"Idle", "idle"};
    WirePerformerPanel(performer, panel);
    return root;
}

// Builds a palette entry as a stack: the root with its own button, the greyed icon, the draggable
// coloured icon, then the ad lock. The order of creation is the order of the layers, so keep the
// lock last.
GameObject& BuildLevelItem(Engine& e, GameObject* parent) {
    GameObject& root = MakeRect(e, kLevelItemTemplate, parent, {0, 0}, kPaletteCell);
    AddImage(e, root, "panel", {1, 1, 1, 0.15f}).type = Image::Type::Sliced;
    root.AddComponent<Button>();
    root.AddComponent<EffectScale>();
    // The coloured icon and the ad lock cover the whole cell: the entry's own tap (take back)
    // must be reachable only on the greyed entry, and never past the lock.
    GameObject& off = MakeRect(e, "IconOff", &root, {0, 0}, kPaletteCell);
    Image& offImg = AddImage(e, off, "", {0.5f, 0.5f, 0.5f, 1});
    // The greyed icon ignores raycasts so that a tap on it reaches the root's button beneath.
    offImg.raycastTarget = false;
    offImg.preserveAspect = true;
    GameObject& on = MakeRect(e, "IconOn", &root, {0, 0}, kPaletteCell);
    on.AddComponent<Canvas>();  // raised above the UI while dragged
    Image& onImg = AddImage(e, on, "", {0.3f, 0.8f, 1, 1});
    onImg.preserveAspect = true;
    auto& drag = on.AddComponent<DraggableComponent>();
    on.AddComponent<Button>();
    on.AddComponent<EffectScale>();
    on.AddComponent<UIButton>();
    UIButton& ads = MakeButton(e, "BtnAds", &root, "lock_ad", {0, 0}, kPaletteCell, {0.5f, 0.5f}, {0, 0, 0, 0.6f});
    GameObject& badge = MakeRect(e, "Badge", &ads.gameObject(), {0, -42}, {110, 60});
    AddImage(e, badge, "badge_ad", {1, 0.8f, 0.1f, 1}, false);
    auto& item = root.AddComponent<LevelItem>();
    // LevelItem holds the coloured icon through its DraggableComponent and the greyed one through
    // its Image, so those components must stay on these objects.
    item.iconOn = &drag;
    item.iconOff = &offImg;
    item.btnClickAds = &ads;
    return root;
}

// An existing DataController is left as it is, effect table included. A new one gets no parent, so
// it stays outside the stage screen and is not hidden along with it.
void EnsureDataController(Engine& e) {
    if (e.FindObjectOfType<DataController>()) return;
    GameObject& g = e.CreateObject({.name = "DataController"});
    auto& data = g.AddComponent<DataController>();
    std::string error;
    data.vfxAsset = AssetCatalogue::Of(e).TryLoad<VfxAsset>(StageContent::kVfxPath, error);
}

}  // namespace

// Each lookup guards its own registration, so repeated calls keep the first template.
// StageContent::Register has no such guard here and runs on every call.
void RegisterStageTemplates(Engine& engine) {
    if (!engine.FindTemplate(kPerformerTemplate))
        engine.RegisterTemplate({kPerformerTemplate, "Assets/Stage/CharacterItemController.prefab",
                                 [](Engine& e, GameObject* p) -> GameObject& { return BuildPerformer(e, p); }});
    if (!engine.FindTemplate(kSlotTemplate))
        engine.RegisterTemplate({kSlotTemplate, "Assets/Stage/SoundGameplayItem.prefab",
                                 [](Engine& e, GameObject* p) -> GameObject& { return BuildSlot(e, p); }});
    if (!engine.FindTemplate(kLevelItemTemplate))
        engine.RegisterTemplate({kLevelItemTemplate, "Assets/Stage/LevelItem.prefab",
                                 [](Engine& e, GameObject* p) -> GameObject& { return BuildLevelItem(e, p); }});
    stage_widgets::RegisterSlotAdLockTemplate(engine);
    StageContent::Register(engine);
}

// Builds the whole screen in one pass and returns the controller placed on its root. Parts are
// created before the components that refer to them, so a new control has to be made above the
// block that wires it.
LoadLevelController& BuildStageScreen(Engine& e, GameObject& canvasRoot) {
    RegisterStageTemplates(e);
    EnsureDataController(e);
    GameObject& screen = Stretch(e, "StageScreen", &canvasRoot);

    GameObject& bgs = Stretch(e, "Backgrounds", &screen);
    // Filled in the same order for both layouts: the sky "Bg0" first, the floor "Bg1" second.
    // LoadLevelController receives them as plain lists, so that order is part of the contract.
    std::vector<Ref<Image>> bg1, bg2;
    for (int form = 1; form <= 2; ++form) {
        GameObject& f = Stretch(e, "Form" + std::to_string(form), &bgs);
        auto& list = form == 1 ? bg1 : bg2;
        GameObject& back = Stretch(e, "Bg0", &f);
        // Takes the taps meant for the menu below, which stays live under the stage.
        list.emplace_back(&AddImage(e, back, "", {0.35f, 0.6f, 0.9f, 1}, true));
        // The stage floor; layout 2 sets it a little higher for its staggered second row.
        GameObject& floor = MakeRect(e, "Bg1", &f, {0, form == 1 ? 150.f : 190.f}, {1920, 420}, {0.5f, 0});
        // With the pivot on the bottom edge, the y given above is where the floor starts: it spans
        // 150 to 570 in layout 1 and 190 to 610 in layout 2.
        floor.rect().pivot = {0.5f, 0};
        floor.AddComponent<CoverParentWidth>().minWidth = 1920;
        list.emplace_back(&AddImage(e, floor, "", {0.3f, 0.5f, 0.2f, 1}, false));
    }

    GameObject& comboScene = Stretch(e, "ComboScene", &screen);
    Image& comboBackdrop = AddImage(e, Stretch(e, "Backdrop", &comboScene), "", {0.9f, 0.4f, 0.8f, 1}, false);
    Image& comboLight = AddImage(e, Stretch(e, "Light", &comboScene), "", {1, 1, 1, 0.3f}, false);
    GameObject& comboNameBox = MakeRect(e, "ComboName", &comboScene, {0, -270}, {760, 96}, {0.5f, 1});
    AddImage(e, comboNameBox, "panel_dark", {0.1f, 0.08f, 0.2f, 0.75f}, false).type =
        Image::Type::Sliced;  // readable on any sky
    auto& comboName = MakeRect(e, "Label", &comboNameBox, {0, 0}, {740, 90}).AddComponent<Text>();
    comboName.fontSize = 60;

    // Its own canvas and sorting order decide what it covers, so its place among the siblings here
    // does not matter.
    GameObject& backdrop = BuildPreviewBackdrop(e, screen);

    GameObject& slots = Stretch(e, "Slots", &screen);
    std::vector<Ref<GameObject>> anchors1, anchors2;
    for (int form = 1; form <= 2; ++form) {
        GameObject& f = Stretch(e, "Form" + std::to_string(form), &slots);
        // The two arrays may differ in length and so in type; the span gives the loop below a
        // single type for both.
        const std::span<const Vec2> pos =
            form == 1 ? std::span<const Vec2>(kForm1Anchors) : std::span<const Vec2>(kForm2Anchors);
        for (size_t i = 0; i < pos.size(); ++i) {
            // These are bare positions with no visuals. The vectors keep them in index order,
            // starting at "Anchor_0".
            GameObject& a = MakeRect(e, "Anchor_" + std::to_string(i), &f, pos[i], kSlotSize, {0.5f, 0});
            (form == 1 ? anchors1 : anchors2).emplace_back(&a);
        }
    }

    GameObject& top = Stretch(e, "TopBar", &screen);
    UIButton& close = MakeButton(e, "BtnClose", &top, "btn_close", {80, -75}, {96, 96}, {0, 1});
    // The right-hand row is measured from the top right corner. Settings covers -146 to -34,
    // tutorial -276 to -164 and share -520 to -300, which leaves gaps of 18 and 24 units; moving
    // or widening one means checking its neighbours.
    UIButton& tutorial = MakeButton(e, "BtnTutorial", &top, "btn_tutorial", {-220, -75}, {112, 112}, {1, 1});
    UIButton& setting = MakeButton(e, "BtnSetting", &top, "btn_settings", {-90, -75}, {112, 112}, {1, 1});
    UIButton& share = MakeShareButton(e, &top, {-410, -75}, {1, 1});
    GameObject& title = MakeRect(e, "Title", &top, {0, -60}, {800, 70}, {0.5f, 1});
    auto& titleText = title.AddComponent<Text>();
    titleText.fontSize = 48;

    TimeConditionUI& loopClock = BuildLoopClock(e, top, {0, -130}, {600, 22});
    GameObject& clock = loopClock.gameObject();
    // The pulse scales the clock bar itself, more in height (1.3) than in width (1.04). It does
    // not start by itself; the manager gets it as _animation.
    auto& pulse = clock.AddComponent<TweenAnimation>();
    pulse.animationType = TweenAnimationType::Scale;
    pulse.endValueV3 = {1.04f, 1.3f, 1};
    pulse.autoPlay = false;
    clock.SetActive(false);

    // Sized for two rows of eight: 8 * 132 + 32 = 1088 by 2 * 132 + 24 = 288. The 32 and 24 match
    // the grid's padding below, so change them together.
    GameObject& palette =
        MakeRect(e, "Palette", &screen, {0, 10},
                 {kPaletteColumns * (kPaletteCell.x + 8) + 32, 2 * (kPaletteCell.y + 8) + 24}, {0.5f, 0});
    palette.rect().pivot = {0.5f, 0};
    AddImage(e, palette, "panel_dark", {0.08f, 0.08f, 0.15f, 0.85f}).type = Image::Type::Sliced;
    GameObject& content = Stretch(e, "Content", &palette);
    auto& grid = content.AddComponent<GridLayoutGroup>();
    grid.cellSize = kPaletteCell;
    grid.spacing = {8, 8};
    grid.constraintCount = kPaletteColumns;
    grid.padding = {16, 16, 12, 12};

    UIButton& reset = MakeButton(e, "BtnReset", &screen, "btn_reset", {-130, 150}, {112, 112}, {1, 0});

    // The manager and the TapPanelGroup share the "Slots" object, above both sets of anchors.
    auto& manager = slots.AddComponent<MusicGameplayManager>();
    slots.AddComponent<TapPanelGroup>();
    manager.transformsGamePlayForm1 = anchors1;
    manager.transformsGamePlayForm2 = anchors2;
    // Pairs the background and the slots of a layout by object name, so the "Form1" and "Form2"
    // names made in the two loops above must stay in step with these lookups.
    manager.layoutForm1 = {bgs.Find("Form1"), slots.Find("Form1")};
    manager.layoutForm2 = {bgs.Find("Form2"), slots.Find("Form2")};
    manager.resetButton = &reset;
    manager._animation = &pulse;
    manager.timeConditionReset = &loopClock;
    manager.bgPreviewObject = &backdrop;
    // The record button covers x 154 to 266, just right of the close button, which ends at 128.
    // Its label runs on to 546, short of the centred title, which begins at 560 on a 1920 wide
    // canvas.
    manager.recorder = &BuildRecordControls(e, top, screen, {210, -75}, {0, 1});

    UIButton& bonus =
        MakeButton(e, "BtnBonuses", &top, "panel_dark", {-250, -200}, {300, 76}, {1, 1}, {0.1f, 0.1f, 0.2f, 0.8f});
    GameObject& bonusTextBox = MakeRect(e, "Label", &bonus.gameObject(), {0, 0}, {290, 70});
    auto& bonusText = bonusTextBox.AddComponent<Text>();
    bonusText.fontSize = 36;
    GameObject& hintBox = MakeRect(e, "Hint", &top, {0, -185}, {900, 50}, {0.5f, 1});
    auto& hintText = hintBox.AddComponent<Text>();
    hintText.fontSize = 32;
    hintBox.SetActive(false);
    // Not on the scene itself, which hides between bonuses: the phrase and the ticks go on.
    GameObject& comboRoot = e.CreateObject({.name = "Combos", .parent = &screen});
    // The combos and the manager point at each other: this component gets the manager here, and
    // the manager gets it back once its fields are filled.
    auto& combos = comboRoot.AddComponent<StageCombos>();
    combos.manager = &manager;
    combos.phraseSource = &comboRoot.AddComponent<AudioSource>();
    combos.scene = &comboScene;
    combos.backdrop = &comboBackdrop;
    combos.light = &comboLight;
    combos.comboName = &comboName;
    combos.bonusButton = &bonus;
    combos.bonusLabel = &bonusText;
    combos.hintLabel = &hintText;
    manager.combos = &combos;

    // Goes on the screen root last, when the widgets, the manager and the loop clock it refers to
    // are in place.
    auto& stage = screen.AddComponent<LoadLevelController>();
    stage.btnShare = &share;
    stage.container = &content;
    stage.bgMode = bg1;
    stage.bgModeForm2 = bg2;
    // Found because RegisterStageTemplates ran at the top of this function.
    stage.levelItemPrefabs = e.FindTemplate(kLevelItemTemplate);
    stage.btnClose = &close;
    stage.btnSetting = &setting;
    stage.btnTutorial = &tutorial;
    stage.musicGameplayManager = &manager;
    stage.timeCondition = &loopClock;
    stage.txtTitle = &titleText;
    // Hiding the root hides everything built under it at once, whatever the state of the single
    // parts.
    screen.SetActive(false);
    return stage;
}
