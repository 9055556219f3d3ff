#include "game/scenes/MixBeatsBuilder.h"

#include <array>
#include <string>
#include <vector>

#include "engine/assets/AssetCatalogue.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/tween/TweenAnimation.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/beat_mixer/CharacterMixController.h"
#include "game/beat_mixer/CharactersModeMixBeatsController.h"
#include "game/beat_mixer/ItemCharacterMix.h"
#include "game/beat_mixer/SoundMixItem.h"
#include "game/stage_core/ContentWaitOverlay.h"
#include "game/monsters/DataModeMixMonsters.h"
#include "game/monsters/MonsterContent.h"
#include "game/scenes/MonsterDisplayBuilder.h"
#include "game/scenes/StageWidgets.h"
#include "game/stage_core/StageMix.h"
#include "game/stage_core/StageRecorder.h"
#include "game/ui/BackButton.h"
#include "game/ui/DraggableComponent.h"
#include "game/ui/EffectScale.h"
#include "game/ui/CoverParentWidth.h"
#include "game/ui/EquipmentSlot.h"
#include "game/ui/FitContentHeight.h"
#include "game/ui/ShrinkToShare.h"
#include "game/ui/TapPanelGroup.h"

using namespace grooble;
using namespace stage_widgets;

namespace {

// Layout, UI units on the 1920 x 1080 reference canvas: the stage on the left, the palette in
// a column on the right. The four slots share the stage's width evenly (333 units apart at
// 16:9); where a share is narrower than a monster (4:3) the slots shrink, so monsters never
// reach a neighbour, the palette or the screen's edge.
constexpr Vec2 kSlotSize{280, 520};
constexpr float kPerformerScale = 0.26f;  // UI units per monster skeleton unit
constexpr float kEntryScale = 0.23f;
constexpr float kSlotY = 480;  // slot centres above the screen's bottom
constexpr float kSlotCount = stage_mix::kMixBeatsSlots;
constexpr float kPadY = -200;  // the pad, from the slot's centre
// A monster's pictures with its arms out span about 330 units at kPerformerScale: narrower
// shares (4:3) shrink the slot to fit.
constexpr float kMonsterSpan = 340;
// Palette cells: one row every 330 units in the content's own units, drawn at 0.4.
constexpr Vec2 kCell{300, 310};
constexpr float kCellGap = 20;
constexpr float kPaletteScale = 0.4f;
constexpr float kPaletteWidth = 4 * kCell.x * kPaletteScale + 3 * kCellGap * kPaletteScale + 36;
constexpr float kPaletteTop = -150;   // under the top bar
constexpr float kPaletteChrome = 96;  // the heading and the margins
constexpr float kMargin = 24;
constexpr float kTitleX = 880;                                  // the title's centre from the left edge
constexpr float kStageWidthLess = kPaletteWidth + 2 * kMargin;  // the stage is the screen less the column
constexpr Color kStageColor{0.19f, 0.12f, 0.32f, 1};
constexpr Color kFloorColor{0.29f, 0.18f, 0.45f, 1};
constexpr Color kAccent{0.98f, 0.62f, 0.2f, 1};
constexpr Color kTile{0.82f, 0.76f, 1, 1};           // a lavender step under every monster colour
constexpr Color kOnStage{0.5f, 0.5f, 0.56f, 0.75f};  // a placed monster's greyed entry

// Labels ignore raycasts, so a tap on a button's caption reaches the button underneath.
Text& MakeLabel(Engine& e, const std::string& name, GameObject* parent, std::string text, int size, Vec2 pos, Vec2 box,
                Vec2 anchor = {0.5f, 0.5f}) {
    GameObject& g = MakeRect(e, name, parent, pos, box, anchor);
    Text& t = g.AddComponent<Text>();
    t.text = std::move(text);
    t.fontSize = size;
    t.color = Color{1, 1, 1, 1};
    t.raycastTarget = false;
    return t;
}

GameObject& BuildMixSlot(Engine& e, GameObject* parent) {
    GameObject& root = MakeRect(e, kMixSlotTemplate, parent, {0, 0}, kSlotSize);
    GameObject& base = MakeRect(e, "Base", &root, {0, kPadY}, {290, 80});
    AddImage(e, base, "slot_base", {0, 0, 0, 0.35f}, false);
    // Rests at Y 150 (SoundMixItem::kRestY), lowered and hidden while a monster stands here; its
    // ring lies on the pad, the slot's one visible target.
    GameObject& holder = MakeRect(e, "Placeholder", &root, {0, SoundMixItem::kRestY}, {200, 200});
    GameObject& ring = MakeRect(e, "Ring", &holder, {0, kPadY - SoundMixItem::kRestY + 6}, {240, 110});
    AddImage(e, ring, "slot_ring", {1, 1, 1, 0.3f}, false);
    MakeLabel(e, "Hint", &holder, "Drop a monster", 30, {0, kPadY - SoundMixItem::kRestY + 110}, {270, 50});
    EquipmentSlot& equip = BuildDropSlot(e, root, {0, 60}, {260, 400});
    UIButton& mix =
        MakeButton(e, "BtnMixMonsters", &root, "btn_wide_orange", {0, -300}, {250, 84}, {0.5f, 0.5f}, kAccent);
    mix.gameObject().GetComponent<Image>()->type = Image::Type::Sliced;
    MakeLabel(e, "Label", &mix.gameObject(), "Mix Monsters", 32, {0, 0}, {250, 84});
    auto& slot = root.AddComponent<SoundMixItem>();
    slot.defaultSound = &holder;
    slot.equipmentSlot = &equip;
    slot.btnClickChangeModeMixMonster = &mix;
    slot.animationSound = e.FindTemplate(kMixPerformerTemplate);
    return root;
}

// A glow under the performer's feet, pulsing while it sounds; first among the performer's
// children, so the monster is drawn over it.
GameObject& BuildMixVfx(Engine& e, GameObject* parent) {
    GameObject& root = MakeRect(e, "VfxMusic", parent, {0, 0}, {0, 0});
    root.SetAsFirstSibling();
    GameObject& glow = MakeRect(e, "Glow", &root, {0, -175}, {300, 90});
    Image& light = AddImage(e, glow, "slot_glow", {1, 0.85f, 0.3f, 0.55f}, false);
    light.color = {1, 0.85f, 0.3f, 0.7f};
    auto& pulse = glow.AddComponent<TweenAnimation>();
    pulse.animationType = TweenAnimationType::Scale;
    pulse.endValueV3 = {1.2f, 1.35f, 1};
    pulse.duration = 0.3125f;  // an eighth note at 96 BPM
    pulse.loops = -1;
    pulse.loopType = LoopType::Yoyo;
    return root;
}

GameObject& BuildMixPerformer(Engine& e, GameObject* parent) {
    GameObject& root = MakeRect(e, kMixPerformerTemplate, parent, {0, 0}, kSlotSize);
    auto& canvas = root.AddComponent<Canvas>();
    auto& source = root.AddComponent<AudioSource>();
    source.SetLoop(true);  // a muted performer keeps its phase between ticks
    GameObject& stand = MakeRect(e, "Display", &root, {0, -170}, {0, 0});
    std::vector<Ref<PartCharactersMixDisplay>> parts;
    if (const DataModeMixMonsters* content = MonsterContent::Mode(e))
        parts = BuildMonsterDisplay(e, stand, *content, kPerformerScale);
    const PerformerPanel panel = BuildPerformerPanel(e, root, {105, 230}, {0, 360});
    auto& performer = root.AddComponent<CharacterMixController>();
    performer.parts = std::move(parts);
    performer.canvas = &canvas;
    performer.audioSource = &source;
    performer.vfxMusic = e.FindTemplate(kMixVfxTemplate);
    performer.idleAnim = {CharacterMixController::kIdle};
    WirePerformerPanel(performer, panel);
    return root;
}

GameObject& BuildMixEntry(Engine& e, GameObject* parent) {
    GameObject& root = MakeRect(e, kMixEntryTemplate, parent, {0, 0}, kCell);
    Image& tile = AddImage(e, root, "panel", {1, 1, 1, 0.12f}, false);
    tile.type = Image::Type::Sliced;
    tile.color = kTile;
    // The same monster greyed under the draggable one: what stays in the palette while it plays.
    GameObject& off = MakeRect(e, "IconOff", &root, {0, 0}, kCell);
    GameObject& offStand = MakeRect(e, "Display", &off, {0, -140}, {0, 0});
    std::vector<Ref<PartCharactersMixDisplay>> offParts;
    if (const DataModeMixMonsters* content = MonsterContent::Mode(e))
        offParts = BuildMonsterDisplay(e, offStand, *content, kEntryScale);
    for (const Ref<PartCharactersMixDisplay>& d : offParts)
        if (d && d->skeletonGraphic) d->skeletonGraphic->color = kOnStage;
    GameObject& icon = MakeRect(e, "Icon", &root, {0, 0}, kCell);
    // Raised above the UI while dragged, and out of the palette's scroll mask.
    icon.AddComponent<Canvas>().escapeParentMasks = true;
    icon.AddComponent<Image>().color = {1, 1, 1, 0};  // the hit area
    auto& drag = icon.AddComponent<DraggableComponent>();
    icon.AddComponent<Button>();
    icon.AddComponent<EffectScale>();
    auto& tap = icon.AddComponent<UIButton>();
    GameObject& stand = MakeRect(e, "Display", &icon, {0, -140}, {0, 0});
    std::vector<Ref<PartCharactersMixDisplay>> parts;
    if (const DataModeMixMonsters* content = MonsterContent::Mode(e))
        parts = BuildMonsterDisplay(e, stand, *content, kEntryScale);
    auto& item = root.AddComponent<ItemCharacterMix>();
    item.btnClick = &tap;
    item.iconDrag = &drag;
    item.partCharactersMixDisplay = std::move(parts);
    item.partCharactersMixDisplay.insert(item.partCharactersMixDisplay.end(), offParts.begin(), offParts.end());
    // Hidden until the palette scrolls the entry into sight: no pose held meanwhile.
    for (const Ref<PartCharactersMixDisplay>& d : item.partCharactersMixDisplay)
        if (d && d->skeletonGraphic) d->skeletonGraphic->Release();
    item.displayStands = {&stand, &offStand};
    stand.SetActive(false);
    offStand.SetActive(false);
    tile.SetEnabled(false);
    return root;
}

// Searches inactive objects as well, since the overlay may be hidden at this point. The first
// match in root order wins, and the result is null when the scene has none.
ContentWaitOverlay* FindWaitOverlay(Engine& e) {
    for (GameObject* root : e.RootObjects())
        if (auto* overlay = root->GetComponentInChildren<ContentWaitOverlay>(true)) return overlay;
    return nullptr;
}

}  // namespace

void RegisterMixBeatsTemplates(Engine& engine) {
    MonsterContent::Register(engine);
    stage_widgets::RegisterSlotAdLockTemplate(engine);
    auto add = [&](const char* name, const char* path, GameObject& (*build)(Engine&, GameObject*)) {
        if (!engine.FindTemplate(name))
            engine.RegisterTemplate(
                {name, path, [build](Engine& e, GameObject* p) -> GameObject& { return build(e, p); }});
    };
    add(kMixVfxTemplate, "Assets/MixBeats/VfxMusic.prefab", &BuildMixVfx);
    add(kMixPerformerTemplate, "Assets/MixBeats/CharacterMixController.prefab", &BuildMixPerformer);
    add(kMixSlotTemplate, "Assets/MixBeats/SoundMixItem.prefab", &BuildMixSlot);
    add(kMixEntryTemplate, "Assets/MixBeats/ItemCharacterMix.prefab", &BuildMixEntry);
}

GamePlayModeMixBeats& BuildMixBeatsView(Engine& e, GameObject& canvasRoot) {
    RegisterMixBeatsTemplates(e);
    GameObject& view = Stretch(e, "MixBeatsView", &canvasRoot);
    // Takes the taps meant for the menu below.
    AddImage(e, Stretch(e, "Background", &view), "beats_backdrop", kStageColor, true);
    GameObject& floor = MakeRect(e, "Floor", &view, {0, 0}, {1920, 600}, {0.5f, 0});
    floor.rect().pivot = {0.5f, 0};
    floor.AddComponent<CoverParentWidth>().minWidth = 1920;
    AddImage(e, floor, "beats_floor", kFloorColor, false);

    GameObject& backdrop = BuildPreviewBackdrop(e, view);

    // The stage: the screen's width less the palette's column; the slots share it evenly.
    GameObject& slots = Stretch(e, "Slots", &view);
    slots.rect().sizeDelta = {-kStageWidthLess, 0};
    slots.rect().anchoredPosition = {-kStageWidthLess / 2, 0};
    std::vector<Ref<GameObject>> anchors;
    for (int i = 0; i < int(kSlotCount); ++i) {
        GameObject& anchor = MakeRect(e, "Anchor_" + std::to_string(i), &slots, {0, kSlotY}, kSlotSize,
                                      {(float(i) + 0.5f) / kSlotCount, 0});
        auto& shrink = anchor.AddComponent<ShrinkToShare>();
        shrink.share = 1 / kSlotCount;
        shrink.needWidth = kMonsterSpan;
        anchors.emplace_back(&anchor);
    }

    // The top bar as on the music stage: back, then record, at the left; the title over the
    // stage; reset and share at the right, over the palette.
    GameObject& top = Stretch(e, "TopBar", &view);
    UIButton& back = MakeButton(e, "BtnBack", &top, "btn_close", {80, -75}, {96, 96}, {0, 1});
    back.gameObject().AddComponent<BackButton>();  // Escape leaves as this button does
    // The title and clock start past the record label's longest text ("Waiting for the beat"),
    // so they stay apart on a 4:3 screen too.
    MakeLabel(e, "Title", &top, "Mix Beats", 52, {kTitleX, -60}, {500, 70}, {0, 1});
    TimeConditionUI& loopClock = BuildLoopClock(e, top, {kTitleX, -130}, {480, 22});
    loopClock.gameObject().rect().anchorMin = loopClock.gameObject().rect().anchorMax = {0, 1};
    GameObject& clock = loopClock.gameObject();
    clock.SetActive(false);
    UIButton& share = MakeShareButton(e, &view, {-kMargin - 110, -75}, {1, 1});
    UIButton& reset =
        MakeButton(e, "BtnReset", &view, "btn_reset", {-kMargin - 220 - 24 - 56, -75}, {112, 112}, {1, 1});

    GameObject& palette = MakeRect(e, "Palette", &view, {-kMargin, kPaletteTop}, {kPaletteWidth, 400}, {1, 1});
    palette.rect().pivot = {1, 1};
    AddImage(e, palette, "panel_dark", {0.08f, 0.08f, 0.15f, 0.85f}, false).type = Image::Type::Sliced;
    MakeLabel(e, "Heading", &palette, "Your monsters", 38, {0, -40}, {kPaletteWidth - 40, 60}, {0.5f, 1});
    // The list scrolls inside its viewport; the content is in its own units (rows of 330),
    // drawn at kPaletteScale.
    GameObject& viewport = Stretch(e, "Viewport", &palette);
    viewport.rect().sizeDelta = {-20, -(kPaletteChrome - 10)};
    viewport.rect().anchoredPosition = {0, -(kPaletteChrome - 10) / 2 + 5};
    viewport.AddComponent<Image>().color = {1, 1, 1, 0};  // catches the scrolling drags between entries
    viewport.AddComponent<RectMask2D>();
    GameObject& content = MakeRect(e, "Content", &viewport, {0, 0}, {4 * kCell.x + 3 * kCellGap + 20, 10}, {0.5f, 1});
    content.rect().pivot = {0.5f, 1};
    content.transform().localScale = {kPaletteScale, kPaletteScale, 1};
    auto& scroll = viewport.AddComponent<ScrollRect>();
    scroll.content = &content;
    scroll.horizontal = false;
    auto& grid = content.AddComponent<GridLayoutGroup>();
    grid.cellSize = kCell;
    grid.spacing = {kCellGap, kCellGap};
    grid.constraintCount = GamePlayModeMixBeats::kPaletteColumns;
    grid.padding = {10, 10, 10, 10};
    auto& fit = palette.AddComponent<FitContentHeight>();
    fit.content = &content;
    fit.chrome = kPaletteChrome;
    fit.minHeight = 240;
    fit.bottomMargin = kMargin;
    GameObject& empty = MakeRect(e, "EmptyState", &palette, {0, -40}, {kPaletteWidth - 40, 400});
    Text& emptyText = MakeLabel(e, "Text", &empty,
                                "No monsters yet!\nTap Mix Monsters under a slot to make your first one, "
                                "then bring it here to play its beat.",
                                34, {0, 0}, {kPaletteWidth - 40, 400});
    emptyText.color = Color{1, 0.92f, 0.75f, 1};
    empty.SetActive(false);
    fit.alternate = &empty;

    auto& manager = slots.AddComponent<CharactersModeMixBeatsController>();
    slots.AddComponent<TapPanelGroup>();
    manager.transformsSoundGamePlay = anchors;
    manager.resetButton = &reset;
    manager.timeConditionReset = &loopClock;
    manager.bgPreviewObject = &backdrop;
    manager.recorder = &BuildRecordControls(e, top, view, {210, -75}, {0, 1});
    manager.recorder->levelName = "MixBeats";
    manager.recorder->cardTitle = "Mix Beats";
    manager.soundMixObject = e.FindTemplate(kMixSlotTemplate);

    auto& mode = view.AddComponent<GamePlayModeMixBeats>();
    mode.btnShare = &share;
    mode.container = &content;
    mode.btnClickBackHome = &back;
    mode.characterMixObject = e.FindTemplate(kMixEntryTemplate);
    mode.modeMixBeatsController = &manager;
    mode.emptyState = &empty;
    mode.waitOverlay = FindWaitOverlay(e);
    view.SetActive(false);
    return mode;
}
