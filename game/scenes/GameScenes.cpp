#include "game/scenes/GameScenes.h"
#include "game/menus/ContentPreloader.h"

#include <memory>
#include <string>

#include "engine/assets/AssetCatalogue.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/SpriteRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/ui/EffectScale.h"
#include "game/ui/EffectSound.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"
#include "game/foundation/GameDataController.h"
#include "game/foundation/SceneSingleton.h"
#include "game/foundation/SoundController.h"
#include "game/foundation/VibrateController.h"
#include "game/menus/GameMenuController.h"
#include "game/menus/MenuGameController.h"
#include "game/monsters/DataInfoBaseMonsters.h"
#include "game/monsters/MonsterContent.h"
#include "game/scenes/MixBeatsBuilder.h"
#include "game/scenes/MixMonstersBuilder.h"
#include "game/ui/CameraGamePlay.h"
#include "engine/ui/Camera.h"
#include "game/stage_core/ContentWaitOverlay.h"
#include "game/menus/LoadingPresenter.h"
#include "game/menus/ModePlayGameController.h"
#include "game/services/AutoNetworkChecker.h"
#include "game/stage_core/DataController.h"
#include "game/stage_core/LevelAsset.h"
#include "game/stage_core/StageContent.h"
#include "game/stage_core/VfxAsset.h"
#include "game/scenes/MixBeatsBuilder.h"
#include "game/scenes/MusicBarBuilder.h"
#include "game/ui/ShortScreenFit.h"
#include "game/menus/MenuGameController.h"
#include "game/scenes/PopupTemplates.h"
#include "game/scenes/StageScreenBuilder.h"
#include "game/menus/SettingPopup.h"
#include "game/services/MaxAdsManager.h"
#include "game/services/OutsideServices.h"
#include "game/stage_core/MenuTapGameController.h"
#include "game/ui/PopupUI.h"
#include "game/session/MixShare.h"
#include "game/ui/SaveNotice.h"

using namespace grooble;

namespace {

// A missing sprite is logged and returned as null, so the rest of the tree still gets built. Code
// that reads through the stored pointer has to test it first, as BuildModeChoice does.
const Sprite* FindSprite(Engine& e, std::string_view name) {
    auto* sprites = e.GetSubsystem<SpriteRegistry>();
    const Sprite* s = sprites ? sprites->Find(name) : nullptr;
    if (!s) Log::Error("Scene sprite " + std::string(name) + " is missing");
    return s;
}

GameObject& MakeRect(Engine& e, const char* name, GameObject& parent, Vec2 position, Vec2 size) {
    GameObject& g = e.CreateObject({.name = name, .parent = &parent, .rect = true});
    g.rect().anchoredPosition = position;
    g.rect().sizeDelta = size;
    return g;
}

// An empty sprite name skips the lookup, and its error log, and leaves the image without a sprite.
// The Retry and Cancel buttons use this to show a plain colour.
Image& MakeImage(Engine& e, const char* name, GameObject& parent, std::string_view sprite, Vec2 position, Vec2 size) {
    GameObject& g = MakeRect(e, name, parent, position, size);
    Image& img = g.AddComponent<Image>();
    if (!sprite.empty()) img.sprite = FindSprite(e, sprite);
    return img;
}

Text& MakeText(Engine& e, const char* name, GameObject& parent, std::string text, int fontSize, Vec2 position,
               Vec2 size) {
    GameObject& g = MakeRect(e, name, parent, position, size);
    Text& t = g.AddComponent<Text>();
    t.text = std::move(text);
    t.fontSize = fontSize;
    return t;
}

// Stretches over the parent: with the anchors on opposite corners, a zero sizeDelta leaves no
// margin on any side, so the rect follows the parent's size.
GameObject& MakeFullScreen(Engine& e, const char* name, GameObject& parent) {
    GameObject& g = MakeRect(e, name, parent, {0, 0}, {0, 0});
    g.rect().anchorMin = {0, 0};
    g.rect().anchorMax = {1, 1};
    return g;
}

// One root object per service, so each can survive scene loads on its own.
template <class T>
T& MakeService(Engine& e, const char* name) {
    GameObject& g = e.CreateObject({.name = name});
    T& service = g.AddComponent<T>();
    // Services that do not mark themselves still live for the whole run.
    e.DontDestroyOnLoad(g);
    return service;
}

// Above everything, the loading screen included: the store may turn read-only at boot.
void BuildSaveNotice(Engine& e) {
    GameObject& root = BuildRootCanvas(e, "SaveNotice", 150);
    GameObject& banner = MakeRect(e, "Banner", root, {0, -70}, {1100, 96});
    banner.rect().anchorMin = banner.rect().anchorMax = {0.5f, 1};
    Image& bg = banner.AddComponent<Image>();
    bg.color = Color{0.10f, 0.07f, 0.18f, 0.92f};
    bg.raycastTarget = false;
    Text& text = MakeFullScreen(e, "Text", banner).AddComponent<Text>();
    text.fontSize = 40;
    text.color = Color{1, 1, 1, 1};
    // The component sits on the root, which stays active, while only the banner is hidden. Hiding
    // the root instead would deactivate the code that has to bring the banner back.
    auto& notice = root.AddComponent<SaveNotice>();
    notice.banner = &banner;
    notice.label = &text;
    banner.SetActive(false);
    e.DontDestroyOnLoad(root);
}

void BuildServices(Engine& e) {
    MakeService<SoundController>(e, "SoundController");
    MakeService<VibrateController>(e, "VibrateController");
    MakeService<GameDataController>(e, "GameDataController");
    DataController& data = MakeService<DataController>(e, "DataController");
    // On the web the effect table comes with the menu's content, after the loading screen
    // starts: the game scene loads it then.
    if (!AssetCatalogue::Of(e).IsPending(StageContent::kVfxPath))
        data.vfxAsset = AssetCatalogue::Of(e).Load<VfxAsset>(StageContent::kVfxPath);
    MakeService<AutoNetworkChecker>(e, "AutoNetworkChecker");
    MakeService<MaxAdsManager>(e, "MaxAdsManager");
    BuildOutsideServices(e);
    // The popup layer draws above the game and below the loading screen.
    GameObject& popups = BuildRootCanvas(e, "PopupUI", 50);
    popups.AddComponent<PopupUI>();
    e.DontDestroyOnLoad(popups);
    BuildSaveNotice(e);
}

}  // namespace

GameObject& BuildModeButton(Engine& e, GameObject& content, const LevelAsset& level, Vec2 position) {
    const std::string name = "Mode_" + level.modeId;
    GameObject& g = MakeRect(e, name.c_str(), content, position, {420, 460});
    g.AddComponent<Image>().sprite = FindSprite(e, "mode_frame");
    Image& icon = MakeImage(e, "Icon", g, "", {0, 30}, {340, 340});
    icon.raycastTarget = false;
    icon.preserveAspect = true;  // a level's picture of any shape fits the card undistorted
    Text& title = MakeText(e, "Title", g, level.title.empty() ? level.modeId : level.title, 34, {0, -185}, {400, 60});
    title.color = Color::Rgb8(64, 38, 110);  // on the white lower band of the card
    Image& badge = MakeImage(e, "AdsBadge", g, "badge_ad", {170, 190}, {96, 96});
    badge.raycastTarget = false;  // a label of the card: a tap (or Enter) on it is a tap on the card
    UIButton& badgeButton = badge.gameObject().AddComponent<UIButton>();
    GameObject& bonuses = MakeImage(e, "Bonuses", g, "", {0, -112}, {250, 46}).gameObject();
    bonuses.GetComponent<Image>()->color = Color{0.16f, 0.1f, 0.3f, 0.8f};
    bonuses.GetComponent<Image>()->raycastTarget = false;
    Text& bonusText = MakeText(e, "Label", bonuses, "", 28, {0, 0}, {240, 40});
    bonusText.raycastTarget = false;
    auto& mode = g.AddComponent<ModePlayGameController>();
    mode.txtBonuses = &bonusText;
    mode.iconMode = &icon;
    mode.btnAdsClick = &badgeButton;
    mode.dataMode = &level;
    return g;
}

namespace {

// Hidden until a level is opened before its content has arrived; above the menu and the popups.
ContentWaitOverlay& BuildContentWaitOverlay(Engine& e) {
    GameObject& root = BuildRootCanvas(e, "ContentWait", 60);
    Image& shade = MakeFullScreen(e, "Shade", root).AddComponent<Image>();
    shade.color = Color{0.06f, 0.04f, 0.12f, 0.85f};  // takes every tap while shown
    Text& status = MakeText(e, "Status", root, "", 40, {0, 80}, {1300, 160});
    GameObject& bar = MakeImage(e, "Bar", root, "loading_bar_bg", {0, -40}, {480, 44}).gameObject();
    // The fill is 460 x 28 inside a 480 x 44 bar, which leaves a rim of 10 units at the ends and 8
    // above and below.
    Image& fill = MakeImage(e, "Fill", bar, "loading_bar_fill", {0, 0}, {460, 28});
    fill.type = Image::Type::Filled;
    fill.fillMethod = Image::FillMethod::Horizontal;
    fill.fillOrigin = Image::FillOrigin::Left;
    fill.raycastTarget = false;
    // Capturing by reference is enough because the lambda is called only inside this function.
    // Each button is a tinted image with its label as a child.
    auto makeButton = [&](const char* name, const char* label, Vec2 position, Color color) -> UIButton& {
        Image& img = MakeImage(e, name, root, "", position, {300, 96});
        img.color = color;
        MakeText(e, "Label", img.gameObject(), label, 38, {0, 0}, {300, 96});
        return img.gameObject().AddComponent<UIButton>();
    };
    // One shared constant places Retry and Cancel at equal distances on either side of the centre.
    const float side = ContentWaitOverlay::kButtonOffset;
    UIButton& retry = makeButton("BtnRetry", "Retry", {-side, -180}, Color::Rgb8(86, 170, 96));
    UIButton& cancel = makeButton("BtnCancel", "Cancel", {side, -180}, Color::Rgb8(120, 96, 160));
    auto& overlay = root.AddComponent<ContentWaitOverlay>();
    overlay.txtStatus = &status;
    overlay.fillProgress = &fill;
    overlay.btnRetry = &retry;
    overlay.btnCancel = &cancel;
    // Hidden last, once its references are set. The whole root goes inactive here, unlike the save
    // notice, so showing the overlay means activating this object.
    root.SetActive(false);
    return overlay;
}

// One of the two big mode buttons under the level list: a picture, a title and a subtitle.
UIButton& BuildModeChoice(Engine& e, GameObject& menu, const char* name, const char* sprite, const char* title,
                          const char* subtitle, Vec2 position, Color tint) {
    GameObject& g = MakeImage(e, name, menu, sprite, position, {560, 116}).gameObject();
    if (Image* img = g.GetComponent<Image>()) {
        img->color = tint;
        if (img->sprite && (img->sprite->border.left > 0 || img->sprite->border.right > 0))
            img->type = Image::Type::Sliced;
    }
    g.AddComponent<Button>();
    g.AddComponent<EffectScale>();
    g.AddComponent<EffectSound>();
    Text& t = MakeText(e, "Title", g, title, 46, {0, 16}, {520, 54});
    t.raycastTarget = false;
    Text& sub = MakeText(e, "Subtitle", g, subtitle, 26, {0, -30}, {520, 34});
    sub.color = Color{1, 1, 1, 0.85f};
    sub.raycastTarget = false;
    return g.AddComponent<UIButton>();
}

// Built after the menu, in later steps of the scene.
struct GameViews {
    LoadLevelController* stage = nullptr;
    GamePlayModeMixMonsters* monsters = nullptr;
};

// Pointers into the menu's tree, owned by its objects and not by this struct. BuildGamePlayScene
// uses them to connect views that do not exist yet when the menu is built.
struct MenuParts {
    GameObject* menu = nullptr;
    ContentWaitOverlay* overlay = nullptr;
    UIButton* mixMonsters = nullptr;
    UIButton* mixBeats = nullptr;
};

MenuParts BuildMenu(Engine& e, GameObject& canvas) {
    GameObject& menu = MakeFullScreen(e, "Menu", canvas);
    Image& bg = MakeFullScreen(e, "Background", menu).AddComponent<Image>();
    bg.color = Color{0.16f, 0.12f, 0.28f, 1};
    bg.raycastTarget = false;
    GameObject& logo = MakeImage(e, "Logo", menu, "logo", {0, 380}, {560, 200}).gameObject();
    logo.rect().anchorMin = logo.rect().anchorMax = {0.5f, 0.5f};

    // The selected card grows to about 494 units: centred at 28 it clears the logo above and the
    // mode buttons below.
    GameObject& list = MakeRect(e, "ModeList", menu, {0, 28}, {1500, 520});
    GameObject& content = MakeRect(e, "Content", list, {0, 0}, {1500, 520});
    // A level whose content is still on its way gets a card; its button waits for the rest.
    std::vector<std::pair<const LevelAsset*, std::string>> levels;
    for (const std::string& path : StageContent::LevelPaths(e)) {
        const LevelAsset* card = AssetCatalogue::Of(e).Load<LevelCard>(path);
        if (!card) continue;
        const LevelAsset* level =
            StageContent::LevelContentReady(e, card->modeId) ? AssetCatalogue::Of(e).Load<LevelAsset>(path) : card;
        if (level) levels.emplace_back(level, path);
    }
    ContentWaitOverlay& overlay = BuildContentWaitOverlay(e);
    const float spacing = 480;  // UI units between button centres
    const float first = -spacing * float(levels.size() - 1) / 2;
    for (size_t i = 0; i < levels.size(); ++i) {
        GameObject& button = BuildModeButton(e, content, *levels[i].first, {first + spacing * float(i), 0});
        auto* mode = button.GetComponent<ModePlayGameController>();
        mode->levelPath = levels[i].second;
        mode->waitOverlay = &overlay;
    }

    GameObject& settings = MakeImage(e, "BtnSettings", menu, "btn_settings", {-90, -90}, {120, 120}).gameObject();
    settings.rect().anchorMin = settings.rect().anchorMax = {1, 1};
    UIButton& btnSettings = settings.AddComponent<UIButton>();
    // The list binds nothing to it; the menu opens the settings popup with it.
    btnSettings.SetUpEvent(
        [] {
            if (auto* popups = DesignPattern::SceneSingleton<PopupUI>::Instance()) popups->ShowPopup<SettingPopup>();
        },
        true);

    // The two other modes, in the band between the level cards and the player bar. (The level
    // cards stay where they were: the stage screen lets taps on its sky through to the menu.)
    UIButton& monsters = BuildModeChoice(e, menu, "BtnMixMonsters", "btn_wide_orange", "Mix Monsters",
                                         "Build a monster, part by part", {-310, -290}, Color::White());
    UIButton& beats = BuildModeChoice(e, menu, "BtnMixBeats", "btn_wide_purple", "Mix Beats",
                                      "Your monsters make the band", {310, -290}, Color::White());

    // On a wide phone (19.5:9, 21:9) the screen is shorter than 1080 units: the column shrinks
    // so the mode buttons and their subtitles stay above the player bar (its top 165 units up).
    auto& fit = menu.AddComponent<ShortScreenFit>();
    fit.items = {&logo, &list, &monsters.gameObject(), &beats.gameObject()};
    fit.reserveBottom = 540 - 348;  // the design's gap under the mode buttons

    // Made after its buttons: it collects them when it is created.
    auto& controller = list.AddComponent<GameMenuController>();
    controller.rectContent = &content;
    controller.btnSettings = &btnSettings;
    return {&menu, &overlay, &monsters, &beats};
}

// The world camera: the monster mixer's building view is drawn through it. The home framing
// is the mixer's (CameraGamePlay::OnResetCamera).
void BuildCamera(Engine& e) {
    GameObject& g = e.CreateObject({.name = "MainCamera"});
    auto& camera = g.AddComponent<Camera>();
    camera.orthographicSize = 13;
    g.transform().SetPosition({0, 4, -10});
    g.AddComponent<CameraGamePlay>().cameraMain = &camera;
}

}  // namespace

// Shared by the screens and the overlays, so that they scale alike. A match of 0.5 gives width and
// height equal weight when the screen's shape differs from the reference, and a larger
// sortingOrder draws on top.
GameObject& BuildRootCanvas(Engine& e, const char* name, int sortingOrder) {
    GameObject& g = e.CreateObject({.name = name, .rect = true});
    Canvas& canvas = g.AddComponent<Canvas>();
    canvas.sortingOrder = sortingOrder;
    CanvasScaler& scaler = g.AddComponent<CanvasScaler>();
    scaler.referenceResolution = {1920, 1080};
    scaler.matchWidthOrHeight = 0.5f;
    return g;
}

GameObject& BuildLoadingScreen(Engine& e) {
    GameObject& root = BuildRootCanvas(e, "LoadingScreen", 100);
    Image& bg = MakeFullScreen(e, "Background", root).AddComponent<Image>();
    bg.color = Color{0.10f, 0.08f, 0.20f, 1};
    MakeImage(e, "Logo", root, "logo", {0, 120}, {640, 230});
    GameObject& bar = MakeImage(e, "Bar", root, "loading_bar_bg", {0, -300}, {480, 44}).gameObject();
    Image& fill = MakeImage(e, "Fill", bar, "loading_bar_fill", {0, 0}, {460, 28});
    fill.type = Image::Type::Filled;
    fill.fillMethod = Image::FillMethod::Horizontal;
    fill.fillOrigin = Image::FillOrigin::Left;
    Image& icon = MakeImage(e, "Icon", bar, "loading_icon", {-202, 2}, {72, 72});
    Text& status = MakeText(e, "Status", root, LoadingPresenter::kOfflineText, 40, {0, -380}, {1200, 60});
    status.color = Color{1, 0.85f, 0.55f, 1};
    // Starts hidden; the presenter is given the object and so can show it when the notice is
    // needed.
    status.gameObject().SetActive(false);
    // Nothing on the loading screen takes input; it must never catch taps meant for the game.
    for (Image* img : root.GetComponentsInChildren<Image>(true)) img->raycastTarget = false;
    auto& presenter = root.AddComponent<LoadingPresenter>();
    presenter.offlineNotice = &status.gameObject();
    presenter.loadingProgress = &fill;
    presenter.icon = &icon;
    // BuildRootCanvas puts a Canvas on every root it makes, so this lookup finds one.
    presenter.canvas = root.GetComponent<Canvas>();
    return root;
}

// The services come first, so they already exist when the loading screen and the preloader are
// created.
void BuildLoadingScene(Engine& e) {
    BuildServices(e);
    BuildLoadingScreen(e);
    e.CreateObject({.name = "ContentPreloader"}).AddComponent<ContentPreloader>();
}

void BuildGamePlayScene(Engine& e) {
    StageContent::EnsureAtlases(e);  // whatever the preloader has not reached yet
    BuildCamera(e);
    if (auto* data = DesignPattern::SceneSingleton<DataController>::Instance(); data && !data->vfxAsset)
        data->vfxAsset = AssetCatalogue::Of(e).Load<VfxAsset>(StageContent::kVfxPath);
    if (auto* data = DesignPattern::SceneSingleton<DataController>::Instance();
        data && !data->dataInfoBaseMonsters &&
        AssetCatalogue::Of(e).GroupStatus(MonsterContent::kGroup).state == ContentState::Ready &&
        AssetCatalogue::Of(e).FindFile(MonsterContent::kBasesPath, {"", ".json"})) {
        MonsterContent::Register(e);
        data->dataInfoBaseMonsters = AssetCatalogue::Of(e).Load<DataInfoBaseMonsters>(MonsterContent::kBasesPath);
    }
    GameObject& canvas = BuildRootCanvas(e, "Canvas", 0);
    MenuParts menu = BuildMenu(e, canvas);
    MenuTapGameController& bar = BuildMusicPlayerBar(e, canvas);
    AddRatingCountdown(bar.gameObject());
    // The rest in steps of their own (a frame each under the loading screen, which stays up until
    // the last): built at once they held the page's main thread too long.
    Ref<GameObject> root(&canvas);
    auto views = std::make_shared<GameViews>();
    e.AddSceneStep([root, views](Engine& eng) {
        if (!root) return;
        views->stage = &BuildStageScreen(eng, *root);
        if (auto* list = root->GetComponentInChildren<GameMenuController>(true))
            list->loadLevelController = views->stage;
    });
    e.AddSceneStep([root, views, menu](Engine& eng) {
        if (root) views->monsters = &BuildMixMonstersView(eng, *root, menu.menu, menu.overlay);
    });
    e.AddSceneStep([root, views, menu](Engine& eng) {
        if (!root || !views->stage || !views->monsters) return;
        GamePlayModeMixBeats& beats = BuildMixBeatsView(eng, *root);
        auto& home = menu.menu->AddComponent<MenuGameController>();
        home.modePlayGameControllers = {&menu.mixMonsters->gameObject(), &menu.mixBeats->gameObject()};
        home.btnMixMonster = menu.mixMonsters;
        home.btnMixBeats = menu.mixBeats;
        home.modeMixMonsters = views->monsters;
        home.modeMixBeats = &beats;
        home.rectContent = menu.menu;
        auto& share = root->AddComponent<MixShare>();
        share.stage = views->stage;
        share.beats = &beats;
        share.levelMenu = root->GetComponentInChildren<GameMenuController>(true);
        share.home = &home;
    });
}

// Only registers; no scene is built during this call. The templates go in before the scenes, so
// they are known by the time a scene builder runs. The lambdas capture nothing and receive the
// engine as an argument, so they do not depend on this function's locals.
void RegisterGameScenes(Engine& e) {
    RegisterStageTemplates(e);
    RegisterPopupTemplates(e);
    RegisterMixMonstersTemplates(e);
    e.RegisterScene(kLoadingScene, [](Engine& eng) { BuildLoadingScene(eng); });
    e.RegisterScene(kGamePlayScene, [](Engine& eng) { BuildGamePlayScene(eng); });
}
