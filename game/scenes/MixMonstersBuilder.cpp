#include "game/scenes/MixMonstersBuilder.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/assets/AssetCatalogue.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/ui/BoxCollider2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/WorldDragFollower.h"
#include "game/foundation/ObjectPool.h"
#include "game/stage_core/ContentWaitOverlay.h"
#include "game/foundation/SceneSingleton.h"
#include "game/monster_mixer/CharactersMixController.h"
#include "game/monster_mixer/ItemAllPartControl.h"
#include "game/monsters/MonsterContent.h"
#include "game/monster_mixer/NextPartButton.h"
#include "game/monster_mixer/OneShotEffect.h"
#include "game/monster_mixer/PartCharacterDrag.h"
#include "game/monster_mixer/VerticalGradient.h"
#include "game/monster_mixer/WorldSkeletonDrawer.h"
#include "game/scenes/MonsterDisplayBuilder.h"
#include "game/ui/BackButton.h"
#include "game/ui/EffectScale.h"
#include "game/ui/EffectSound.h"
#include "game/ui/UiKit.h"

using namespace grooble;

namespace {

// Layout, UI units on the 1920 x 1080 reference canvas (origin at the centre). The camera keeps
// the monster in the middle of the screen, so the picker takes the right-hand side and the
// marker row the top left.
constexpr Vec2 kItemCell{130, 200};
constexpr Vec2 kItemSpacing{8, 20};  // 200 + 20 = the 220 of a picker row
constexpr float kPickerWidth = 5 * 130 + 4 * 8 + 2 * 14;
// Two rows, the most a step has: the panel ends under them (a longer list scrolls), its top
// under the settings button.
constexpr float kPickerHeight = 2 * (kItemCell.y + kItemSpacing.y) + 2 * 16 + 24 - kItemSpacing.y;
constexpr Vec2 kPickerTopRight{-30, -170};
constexpr float kMarkerPitch = 104;
// What an item's preview looks at: the part's height on the monster (skeleton units above the
// feet) and the scale that fits it into the card. A whole monster stands about 1100 units tall,
// its visual centre 560 above the feet.
struct PreviewFocus {
    float y;
    float scale;  // UI units per skeleton unit
};
PreviewFocus FocusOf(ObjectState t) {
    switch (t) {
        case ObjectState::Eyes: return {690, 0.30f};
        case ObjectState::Mouth: return {470, 0.30f};
        case ObjectState::Ears: return {820, 0.13f};
        case ObjectState::Hair: return {1000, 0.17f};
        case ObjectState::Acc: return {300, 0.22f};
        case ObjectState::Head: return {700, 0.2f};
        default: return {560, 0.115f};  // the whole monster
    }
}
constexpr Color kInk{0.23f, 0.16f, 0.48f, 1};
constexpr Color kGold{1, 0.82f, 0.4f, 1};

// Worn parts the player may move on the monster (eyes, mouth, accessory, ears, hair); the
// body and head stay where the base puts them.
bool Draggable(ObjectState t) {
    return t == ObjectState::Eyes || t == ObjectState::Mouth || t == ObjectState::Acc || t == ObjectState::Ears ||
           t == ObjectState::Hair;
}

const Sprite* SpriteOr(Engine& e, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (const Sprite* s = UiKit::FindSprite(e, n)) return s;
    return nullptr;
}

GameObject& Anchored(GameObject& parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size) {
    GameObject& g = UiKit::Node(parent, name, pos, size);
    g.rect().anchorMin = g.rect().anchorMax = anchor;
    return g;
}

// ---- picker items

GameObject& BuildItem(Engine& e, GameObject* parent, ObjectState type) {
    const std::string name = std::string(kMonsterItemPrefix) + EnumName(type);
    GameObject& root = e.CreateObject({.name = name, .parent = parent, .rect = true});
    root.rect().sizeDelta = kItemCell;
    const Sprite* on = SpriteOr(e, {"monster_item_on", "btn_wide_orange"});
    const Sprite* off = SpriteOr(e, {"monster_item_off", "panel"});
    Image& frame = root.AddComponent<Image>();
    frame.sprite = off;
    if (off && (off->border.left > 0 || off->border.right > 0)) frame.type = Image::Type::Sliced;
    root.AddComponent<Button>();
    root.AddComponent<EffectScale>();
    UIButton& select = root.AddComponent<UIButton>();

    ItemPartControl& item =
        type == ObjectState::Body ? root.AddComponent<ItemAllPartControl>() : root.AddComponent<ItemPartControl>();
    item.image = &frame;
    item.btnSelectItemPart = &select;
    item.partSpritesSelected = {on, off};

    // The preview fills the card above the name.
    GameObject& preview = UiKit::Node(root, "Preview", {0, 18}, {kItemCell.x - 14, kItemCell.y - 56});
    preview.AddComponent<RectMask2D>();
    if (type == ObjectState::Music) {
        Image& icon = UiKit::AddImage(UiKit::Node(preview, "Icon", {0, 4}, {96, 96}), "monster_step_Music");
        icon.raycastTarget = false;
        if (!icon.sprite) UiKit::AddText(icon.gameObject(), "\u266A", 80, kGold).raycastTarget = false;
        item.iconItem = &icon;
    } else if (const DataModeMixMonsters* content = MonsterContent::Mode(e)) {
        // A whole monster for a base body; otherwise the part alone, on the monster's origin.
        const PreviewFocus f = FocusOf(type);
        const Vec2 origin{0, -f.y * f.scale};
        item.partCharactersMixDisplays = type == ObjectState::Body
                                             ? BuildMonsterPreview(e, preview, *content, {}, f.scale, origin)
                                             : BuildMonsterPreview(e, preview, *content, {type}, f.scale, origin);
    }
    // The choice's name (the item renames its object to it when bound): one line, shrunk to
    // fit the card, drawn over the lock so a locked choice is named too.
    Text& label = UiKit::AddText(UiKit::Node(root, "Label", {0, -78}, {kItemCell.x - 14, 42}), "", 23, kInk);
    label.raycastTarget = false;
    label.wrap = false;
    label.minFontSize = 14;
    item.txtName = &label;

    // The lock's hit area covers the whole item and sits in front, so no edge of a locked item
    // can be picked; its picture covers the preview only, clear of the name.
    GameObject& lock = UiKit::Fill(root, "BtnAds");
    lock.AddComponent<Image>().color = Color{0.08f, 0.05f, 0.16f, 0.18f};
    GameObject& lockArt = UiKit::Node(lock, "Art", preview.rect().anchoredPosition, preview.rect().sizeDelta);
    Image& lockImage = UiKit::AddImage(lockArt, "monster_item_lock");
    lockImage.raycastTarget = false;
    lockImage.preserveAspect = true;
    if (!lockImage.sprite) {
        lockImage.color = Color{0.08f, 0.05f, 0.16f, 0.62f};
        UiKit::AddImage(UiKit::Node(lock, "Badge", {0, 10}, {96, 96}), "badge_ad").raycastTarget = false;
    }
    lock.AddComponent<Button>();
    lock.AddComponent<EffectScale>();
    item.btnClickAds = &lock.AddComponent<UIButton>();
    lock.SetActive(false);
    label.gameObject().SetAsLastSibling();
    return root;
}

// ---- the building view

GameObject& BuildBuildingView(Engine& e, GameObject* parent) {
    GameObject& root = e.CreateObject({.name = "MonsterBuild", .parent = parent});
    auto& controller = root.AddComponent<CharactersMixController>();
    const DataModeMixMonsters* content = MonsterContent::Mode(e);
    int order = 0;
    for (ObjectState type : kMonsterDrawOrder) {
        if (!content) break;
        auto it = content->partSkeletons.find(type);
        if (it == content->partSkeletons.end() || !it->second) continue;
        GameObject& part = e.CreateObject({.name = std::string("Part_") + EnumName(type), .parent = &root});
        auto& skeleton = part.AddComponent<SkeletonAnimation>();
        skeleton.skeletonDataAsset = it->second;
        if (!it->second->skins().empty()) skeleton.initialSkinName = it->second->skins().front().name();
        skeleton.Initialize(true);
        auto& drawer = part.AddComponent<WorldSkeletonDrawer>();
        drawer.skeleton = &skeleton;
        drawer.sortingOrder = order++;
        PartCharacterControl* control = nullptr;
        if (Draggable(type)) {
            // The touch area sits on the part in the shared frame; a pick fits it to the skin.
            GameObject& touch = e.CreateObject({.name = "Touch", .parent = &part});
            touch.transform().localPosition = {0, FocusOf(type).y * skeleton.scale, 0};
            auto& box = touch.AddComponent<BoxCollider2D>();
            box.size = {3, 2};
            box.SetEnabled(false);  // touchable from the first pick of its type
            part.AddComponent<WorldDragFollower>();
            control = &part.AddComponent<PartCharacterDrag>();
        } else {
            control = &part.AddComponent<PartCharacterControl>();
        }
        control->partType = type;
        control->skeletonAnimation = &skeleton;
        controller.parts.emplace_back(control);
    }
    return root;
}

// ---- Next effects: a ring of sparks that bursts out and fades where the Next button sits

GameObject& BuildNextEffect(Engine& e, GameObject* parent, int variant) {
    GameObject& root =
        e.CreateObject({.name = "NextPartEffect_" + std::to_string(variant), .parent = parent, .rect = true});
    Canvas& canvas = root.AddComponent<Canvas>();
    canvas.sortingOrder = 40;
    auto& scaler = root.AddComponent<CanvasScaler>();
    scaler.referenceResolution = {1920, 1080};
    scaler.matchWidthOrHeight = 0.5f;
    GameObject& body = Anchored(root, "Burst", {0.5f, 0.5f}, {0, -440}, {10, 10});
    static const Color kColours[3][2] = {{{1, 0.82f, 0.4f, 1}, {1, 0.45f, 0.6f, 1}},
                                         {{0.45f, 0.9f, 1, 1}, {0.7f, 1, 0.5f, 1}},
                                         {{0.85f, 0.6f, 1, 1}, {1, 1, 1, 1}}};
    const int sparks = 10;
    for (int i = 0; i < sparks; ++i) {
        const float a = 6.2831853f * float(i) / float(sparks) + 0.3f * float(variant);
        const float r = i % 2 ? 150.f : 210.f;
        GameObject& s = UiKit::Node(body, "Spark" + std::to_string(i), {r * std::cos(a), r * std::sin(a) * 0.6f},
                                    {i % 2 ? 26.f : 38.f, i % 2 ? 26.f : 38.f});
        UiKit::AddImage(s, "", kColours[variant % 3][i % 2]).raycastTarget = false;
    }
    auto& effect = root.AddComponent<OneShotEffect>();
    effect.body = &body;
    return root;
}

// ---- the view

void BuildMarkers(GamePlayModeMixMonsters& mode, GameObject& row) {
    const DataModeMixMonsters* content = mode.dataModeMixMonsters;
    if (!content) return;
    const size_t n = content->dataParts.size();
    for (size_t i = 0; i < n; ++i) {
        const Vec2 at{kMarkerPitch * float(i) + 50, -50};
        if (i > 0) {  // the line from the marker before
            GameObject& line =
                UiKit::Node(row, "Line_" + std::to_string(i), at - Vec2{kMarkerPitch / 2, 0}, {kMarkerPitch - 80, 14});
            line.rect().anchorMin = line.rect().anchorMax = {0, 1};
            Image& img = UiKit::AddImage(line, "monster_marker_line", Color{1, 1, 1, 0.7f});
            img.raycastTarget = false;
        }
        GameObject& m = UiKit::Node(row, "Marker_" + std::to_string(i), at, {96, 96});
        m.rect().anchorMin = m.rect().anchorMax = {0, 1};
        Image& base = UiKit::AddImage(m, "monster_marker_off");
        base.raycastTarget = false;
        if (!base.sprite) base.color = Color{1, 1, 1, 0.18f};
        GameObject& active = UiKit::Node(m, "Highlight", {0, 0}, {112, 112});
        UiKit::AddImage(active, "monster_marker_on").raycastTarget = false;
        GameObject& completed = UiKit::Fill(m, "Completed");
        UiKit::AddImage(completed, "monster_marker_done").raycastTarget = false;
        const std::string type = EnumName(content->dataParts[i].partDataMain.idPart);
        Image& icon = UiKit::AddImage(UiKit::Node(m, "Icon", {0, 0}, {64, 64}), "monster_step_" + type);
        icon.raycastTarget = false;
        if (!icon.sprite) UiKit::AddText(icon.gameObject(), std::to_string(i + 1), 44).raycastTarget = false;
        // Every step's name shows at one place, under the row's start: clear of the monster,
        // whichever marker is lit.
        Text& label = UiKit::AddText(UiKit::Node(m, "Label", {2 - at.x + 150, -84}, {300, 56}), "", 40, kGold,
                                     TextAnchor::MiddleLeft);
        label.raycastTarget = false;
        auto& marker = m.AddComponent<PartCharacter>();
        marker.icon = &icon;
        marker.textAssetsName = &label;
        marker.gameObjectCompleted = &completed;
        marker.objectActivated = &active;
        mode.partsUI.emplace_back(marker);
    }
}

GameObject& BuildWorldStage(Engine& e) {
    // A world canvas behind the monster: 1 UI unit = 0.01 world units, wide enough for the
    // Body step's zoom (34 world units high).
    GameObject& root = e.CreateObject({.name = "MixMonstersWorld", .rect = true});
    Canvas& canvas = root.AddComponent<Canvas>();
    canvas.renderMode = RenderMode::WorldSpace;
    canvas.sortingOrder = -100;
    root.rect().sizeDelta = {9000, 5000};
    root.transform().localScale = {0.01f, 0.01f, 1};
    // The workshop backdrop, its floor's edge (62 % down the picture) just behind the feet (the
    // monster's root is at its feet); 4800 units tall, it covers the Body step's widest view.
    constexpr Vec2 kBackdrop{4800 * 1400.f / 600.f, 4800};
    GameObject& backdrop = UiKit::Node(root, "Backdrop", {0, 100 + kBackdrop.y * (0.62f - 0.5f)}, kBackdrop);
    Image& backdropImage = UiKit::AddImage(backdrop, "monster_backdrop");
    backdropImage.raycastTarget = false;
    if (!backdropImage.sprite) {
        // Sky above the floor's edge and floor below it, side by side: no pixel is drawn twice.
        backdrop.SetActive(false);
        GameObject& sky = UiKit::Node(root, "Sky", {0, 100 + 1250}, {9000, 2500});
        UiKit::AddImage(sky, "", Color::Rgb8(58, 40, 110)).raycastTarget = false;
        GameObject& floor = UiKit::Node(root, "Floor", {0, 100 - 1350}, {9000, 2700});
        UiKit::AddImage(floor, "", Color::Rgb8(40, 28, 80)).raycastTarget = false;
    }
    // A rug of light under the feet.
    GameObject& rug = UiKit::Node(root, "Rug", {0, 10}, {1000, 240});
    Image& rugImage = UiKit::AddImage(rug, "mon_shadow", Color{0.75f, 0.65f, 1, 0.22f});
    rugImage.raycastTarget = false;
    if (!rugImage.sprite) rug.SetActive(false);
    root.SetActive(false);
    return root;
}

}  // namespace

std::vector<Ref<PartCharactersMixDisplay>> BuildMonsterPreview(Engine& e, GameObject& parent,
                                                               const DataModeMixMonsters& content,
                                                               std::initializer_list<ObjectState> types, float scale,
                                                               Vec2 origin) {
    std::vector<Ref<PartCharactersMixDisplay>> all = BuildMonsterDisplay(e, parent, content, scale);
    if (GameObject* root = parent.Find("Monster")) root->rect().anchoredPosition = origin;
    if (types.size() == 0) return all;
    std::vector<Ref<PartCharactersMixDisplay>> kept;
    for (const Ref<PartCharactersMixDisplay>& d : all) {
        if (std::find(types.begin(), types.end(), d->type) != types.end()) kept.push_back(d);
        else e.Destroy(&d->gameObject());
    }
    return kept;
}

void RegisterMixMonstersTemplates(Engine& engine) {
    for (int t = 0; t < int(ObjectState::Completed); ++t) {
        const auto type = ObjectState(t);
        const std::string name = std::string(kMonsterItemPrefix) + EnumName(type);
        if (engine.FindTemplate(name)) continue;
        engine.RegisterTemplate({name, "Assets/Monsters/" + name + ".prefab",
                                 [type](Engine& e, GameObject* p) -> GameObject& { return BuildItem(e, p, type); }});
    }
    if (!engine.FindTemplate(kBuildingViewTemplate))
        engine.RegisterTemplate({kBuildingViewTemplate, "Assets/Monsters/MixMonsterCharacter.prefab",
                                 [](Engine& e, GameObject* p) -> GameObject& { return BuildBuildingView(e, p); }});
    for (int i = 0; i < kNextEffectCount; ++i) {
        const std::string name = "NextPartEffect_" + std::to_string(i);
        if (engine.FindTemplate(name)) continue;
        engine.RegisterTemplate({name, "Assets/Monsters/" + name + ".prefab",
                                 [i](Engine& e, GameObject* p) -> GameObject& { return BuildNextEffect(e, p, i); }});
    }
}

GamePlayModeMixMonsters& BuildMixMonstersView(Engine& e, GameObject& canvasRoot, GameObject* menu,
                                              ContentWaitOverlay* overlay) {
    RegisterMixMonstersTemplates(e);
    if (!e.FindObjectOfType<PoolingObject::Runtime::ObjectPool>())
        e.CreateObject({.name = "ObjectPool"}).AddComponent<PoolingObject::Runtime::ObjectPool>();

    GameObject& view = UiKit::Fill(canvasRoot, "MixMonstersView");
    view.SetActive(false);  // hidden until opened; its components wake on the first opening
    GameObject& world = BuildWorldStage(e);

    // Top left: Back, then the marker row; the current step's label sits under its marker.
    UIButton& back = UiKit::AddButton(view, "BtnBack", "btn_prev", {90, -90}, {120, 120});
    back.gameObject().AddComponent<BackButton>();  // Escape leaves as this button does
    back.gameObject().rect().anchorMin = back.gameObject().rect().anchorMax = {0, 1};
    GameObject& markers = Anchored(view, "Markers", {0, 1}, {180 + 400, -40 - 50}, {800, 100});
    markers.rect().pivot = {0.5f, 0.5f};
    GameObject& title = Anchored(view, "Title", {0, 1}, {330, -250}, {560, 60});
    Text& titleText = UiKit::AddText(title, "Build your monster!", 40, Color{1, 1, 1, 0.8f}, TextAnchor::MiddleLeft);
    titleText.raycastTarget = false;

    // Right: the picker, a vertical scroll view over a grid of rows of 5.
    GameObject& picker = Anchored(view, "Picker", {1, 1}, kPickerTopRight, {kPickerWidth, kPickerHeight});
    picker.rect().pivot = {1, 1};
    // The panel's frame as a 9-slice without its middle, and the middle as a plain fill: the
    // largest area of the screen is then a solid span for the rasterizer, not a textured one.
    Image& panel = UiKit::AddImage(picker, "panel_dark", Color{1, 1, 1, 0.92f});
    if (panel.type == Image::Type::Sliced) {
        panel.fillCenter = false;
        const float b = panel.sprite->border.left;
        GameObject& middle = UiKit::Node(picker, "Middle", {0, 0}, {kPickerWidth - 2 * b, kPickerHeight - 2 * b});
        // The sprite's middle rows (56 to 200 of 256) shade from Light(#2b2160, 0.15) at the top
        // to #2b2160 at the bottom: the same shades at the middle's edges.
        auto& shade = middle.AddComponent<VerticalGradient>();
        shade.top = Color{67.8f / 255, 59.0f / 255, 114.7f / 255, 0.92f};
        shade.bottom = Color{50.0f / 255, 40.4f / 255, 101.2f / 255, 0.92f};
    }
    GameObject& viewport = UiKit::Node(picker, "Viewport", {0, 0}, {kPickerWidth - 16, kPickerHeight - 24});
    viewport.AddComponent<RectMask2D>();
    GameObject& content = e.CreateObject({.name = "Content", .parent = &viewport, .rect = true});
    content.rect().anchorMin = {0, 1};
    content.rect().anchorMax = {1, 1};
    content.rect().pivot = {0.5f, 1};
    content.rect().sizeDelta = {0, 0};
    auto& grid = content.AddComponent<GridLayoutGroup>();
    grid.cellSize = kItemCell;
    grid.spacing = kItemSpacing;
    grid.constraintCount = GamePlayModeMixMonsters::kColumns;
    grid.padding = {6, 6, 16, 16};
    auto& scroll = picker.AddComponent<ScrollRect>();
    scroll.content = &content;
    scroll.viewport = &viewport;

    // Bottom: Restart at the left, Next / Done under the monster; Settings top right.
    UIButton& restart = UiKit::AddButton(view, "BtnRestart", "btn_reset", {90, 90}, {120, 120});
    restart.gameObject().rect().anchorMin = restart.gameObject().rect().anchorMax = {0, 0};
    UIButton& settings = UiKit::AddButton(view, "BtnSettings", "btn_settings", {-90, -90}, {120, 120});
    settings.gameObject().rect().anchorMin = settings.gameObject().rect().anchorMax = {1, 1};

    // Next and Done keep to the screen's bottom, whatever its height.
    GameObject& next = Anchored(view, "BtnNext", {0.5f, 0}, {-300, 100}, {360, 130});
    UiKit::AddImage(next, "btn_wide_orange");
    next.AddComponent<Button>();
    next.AddComponent<EffectScale>();
    next.AddComponent<EffectSound>();
    auto& nextButton = next.AddComponent<NextPartButton>();
    UiKit::AddText(UiKit::Fill(next, "Label"), "Next \u25B6", 50).raycastTarget = false;
    for (int i = 0; i < kNextEffectCount; ++i)
        nextButton.effects.push_back(e.FindTemplate("NextPartEffect_" + std::to_string(i)));
    UIButton& done = UiKit::AddLabelButton(view, "BtnDone", "btn_wide_green", "Done!", {-300, 100}, {360, 130});
    done.gameObject().rect().anchorMin = done.gameObject().rect().anchorMax = {0.5f, 0};
    next.SetActive(false);
    done.gameObject().SetActive(false);

    GameObject& preview = e.CreateObject({.name = "BeatPreview", .parent = &view});
    auto& channel = preview.AddComponent<AudioSource>();

    auto& mode = view.AddComponent<GamePlayModeMixMonsters>();
    mode.dataModeMixMonsters = MonsterContent::Mode(e);
    mode.partsContainer = &content;
    mode.nextButton = &nextButton;
    mode.restartButton = &restart;
    mode.settingsButton = &settings;
    mode.doneButton = &done;
    mode.btnBack = &back;
    mode.charactersMixController = e.FindTemplate(kBuildingViewTemplate);
    mode.audioSource = &channel;
    mode.menuCovered = menu;
    mode.worldStage = &world;
    mode.waitOverlay = overlay;
    Ref<GameObject> row(&markers);
    mode.onContentReady = [row](GamePlayModeMixMonsters& m) {
        if (GameObject* r = row.Get()) BuildMarkers(m, *r);
    };
    if (mode.dataModeMixMonsters) BuildMarkers(mode, markers);
    return mode;
}
