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
#include "game/menus/ContentWaitOverlay.h"
#include "game/monster_mixer/DataModeMixMonsters.h"
#include "game/monster_mixer/MonsterContent.h"
#include "game/scenes/MonsterDisplayBuilder.h"
#include "game/scenes/StageWidgets.h"
#include "game/stage/StageMix.h"
#include "game/stage/StageRecorder.h"
#include "game/ui/BackButton.h"
#include "game/ui/DraggableComponent.h"
#include "game/ui/EffectScale.h"
#include "game/ui/EquipmentSlot.h"
#include "game/ui/TapPanelGroup.h"

using namespace grooble;
using namespace stage_widgets;

namespace {

// Layout, UI units on the 1920 x 1080 reference canvas: the stage on the left, the palette on
// the right.
constexpr Vec2 kSlotSize{280, 520};
constexpr float kPerformerScale = 0.3f;   // UI units per monster skeleton unit
constexpr float kEntryScale = 0.23f;
const std::array<Vec2, stage_mix::kMixBeatsSlots> kAnchors{{{-810, 520}, {-510, 520}, {-210, 520}, {90, 520}}};  // from the bottom centre
// Palette cells: one row every 330 units in the content's own units, the content drawn at half
// size so that five rows of four show beside the stage.
constexpr Vec2 kCell{300, 310};
constexpr float kCellGap = 20;
constexpr float kPaletteScale = 0.5f;
constexpr Vec2 kPaletteSize{680, 830};
constexpr float kPaletteX = 580;  // centre, from the screen's centre
constexpr Color kStageColor{0.19f, 0.12f, 0.32f, 1};
constexpr Color kFloorColor{0.29f, 0.18f, 0.45f, 1};
constexpr Color kAccent{0.98f, 0.62f, 0.2f, 1};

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
    GameObject& base = MakeRect(e, "Base", &root, {0, -200}, {290, 80});
    AddImage(e, base, "slot_base", {0, 0, 0, 0.35f}, false);
    // Rests at Y 150 (SoundMixItem::kRestY), lowered and hidden while a monster stands here.
    GameObject& holder = MakeRect(e, "Placeholder", &root, {0, SoundMixItem::kRestY}, {200, 200});
    AddImage(e, holder, "slot_placeholder", {1, 1, 1, 0.3f}, false);
    MakeLabel(e, "Hint", &holder, "Drop a monster", 30, {0, -130}, {260, 50});
    EquipmentSlot& equip = BuildDropSlot(e, root, {0, 60}, {260, 400});
    UIButton& mix = MakeButton(e, "BtnMixMonsters", &root, "", {0, -300}, {250, 84}, {0.5f, 0.5f}, kAccent);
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
    AddImage(e, glow, "", {1, 0.85f, 0.3f, 0.55f}, false).sprite = SpriteOf(e, "slot_placeholder");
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
    if (const DataModeMixMonsters* content = MonsterContent::Mode(e)) parts = BuildMonsterDisplay(e, stand, *content, kPerformerScale);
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
    AddImage(e, root, "panel", {1, 1, 1, 0.12f}, false).type = Image::Type::Sliced;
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
    if (const DataModeMixMonsters* content = MonsterContent::Mode(e)) parts = BuildMonsterDisplay(e, stand, *content, kEntryScale);
    auto& item = root.AddComponent<ItemCharacterMix>();
    item.btnClick = &tap;
    item.iconDrag = &drag;
    item.partCharactersMixDisplay = std::move(parts);
    return root;
}

ContentWaitOverlay* FindWaitOverlay(Engine& e) {
    for (GameObject* root : e.RootObjects())
        if (auto* overlay = root->GetComponentInChildren<ContentWaitOverlay>(true)) return overlay;
    return nullptr;
}

}  // namespace

void RegisterMixBeatsTemplates(Engine& engine) {
    MonsterContent::Register(engine);
    auto add = [&](const char* name, const char* path, GameObject& (*build)(Engine&, GameObject*)) {
        if (!engine.FindTemplate(name))
            engine.RegisterTemplate({name, path, [build](Engine& e, GameObject* p) -> GameObject& { return build(e, p); }});
    };
    add(kMixVfxTemplate, "Assets/MixBeats/VfxMusic.prefab", &BuildMixVfx);
    add(kMixPerformerTemplate, "Assets/MixBeats/CharacterMixController.prefab", &BuildMixPerformer);
    add(kMixSlotTemplate, "Assets/MixBeats/SoundMixItem.prefab", &BuildMixSlot);
    add(kMixEntryTemplate, "Assets/MixBeats/ItemCharacterMix.prefab", &BuildMixEntry);
}

GamePlayModeMixBeats& BuildMixBeatsView(Engine& e, GameObject& canvasRoot) {
    RegisterMixBeatsTemplates(e);
    GameObject& view = Stretch(e, "MixBeatsView", &canvasRoot);
    AddImage(e, Stretch(e, "Background", &view), "", kStageColor, true);  // takes the taps meant for the menu below
    GameObject& floor = MakeRect(e, "Floor", &view, {-350, 0}, {1220, 300}, {0.5f, 0});
    floor.rect().pivot = {0.5f, 0};
    AddImage(e, floor, "", kFloorColor, false);

    GameObject& backdrop = BuildPreviewBackdrop(e, view);

    GameObject& slots = Stretch(e, "Slots", &view);
    std::vector<Ref<GameObject>> anchors;
    for (size_t i = 0; i < kAnchors.size(); ++i)
        anchors.emplace_back(&MakeRect(e, "Anchor_" + std::to_string(i), &slots, kAnchors[i], kSlotSize, {0.5f, 0}));

    GameObject& top = Stretch(e, "TopBar", &view);
    UIButton& back = MakeButton(e, "BtnBack", &top, "btn_close", {80, -75}, {96, 96}, {0, 1});
    back.gameObject().AddComponent<BackButton>();  // Escape leaves as this button does
    MakeLabel(e, "Title", &top, "Mix Beats", 52, {-350, -60}, {800, 70}, {0.5f, 1});
    TimeConditionUI& loopClock = BuildLoopClock(e, top, {-350, -130}, {600, 22});
    GameObject& clock = loopClock.gameObject();
    clock.SetActive(false);
    UIButton& reset = MakeButton(e, "BtnReset", &view, "btn_reset", {-740, 110}, {112, 112}, {0.5f, 0});
    UIButton& share = MakeShareButton(e, &view, {-560, 110}, {0.5f, 0});

    GameObject& palette = MakeRect(e, "Palette", &view, {kPaletteX, -40}, kPaletteSize);
    AddImage(e, palette, "panel_dark", {0.08f, 0.08f, 0.15f, 0.85f}, false).type = Image::Type::Sliced;
    MakeLabel(e, "Heading", &palette, "Your monsters", 38, {0, -40}, {600, 60}, {0.5f, 1});
    // The list scrolls inside its viewport; the content is in its own units (rows of 330),
    // drawn at half size.
    GameObject& viewport = MakeRect(e, "Viewport", &palette, {0, -45}, {kPaletteSize.x - 20, kPaletteSize.y - 110});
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
    GameObject& empty = MakeRect(e, "EmptyState", &palette, {0, 0}, {600, 400});
    Text& emptyText = MakeLabel(e, "Text", &empty,
                                "No monsters yet!\nTap Mix Monsters under a slot to make your first one, "
                                "then bring it here to play its beat.",
                                36, {0, 0}, {600, 400});
    emptyText.color = Color{1, 0.92f, 0.75f, 1};
    empty.SetActive(false);

    auto& manager = slots.AddComponent<CharactersModeMixBeatsController>();
    slots.AddComponent<TapPanelGroup>();
    manager.transformsSoundGamePlay = anchors;
    manager.resetButton = &reset;
    manager.timeConditionReset = &loopClock;
    manager.bgPreviewObject = &backdrop;
    manager.recorder = &BuildRecordControls(e, top, view, {-480, -75}, {1, 1});  // right of the title, over the palette
    manager.recorder->levelName = "MixBeats";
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
