/*
 * Builds the game's popups in code and registers each as a template under its own name and
 * address. Registration only stores a builder; when that runs, it creates a root, lays out a frame
 * with its pictures, texts and buttons, and hands these to the popup's component on the root. What
 * the popup then does lives in that component. Most popups share a root helper, which gives the
 * canvas, dim and pop-in, and a frame helper; the hint makes its own lighter root. Positions count
 * from the parent's centre, so resizing a frame means moving its contents by hand.
 */
#include "game/scenes/PopupTemplates.h"

#include "engine/core/GameObject.h"
#include "engine/render/SpriteRegistry.h"
#include "engine/tween/TweenAnimation.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "game/menus/CreditsPopup.h"
#include "game/menus/LatencyPopup.h"
#include "game/menus/SettingPopup.h"
#include "game/menus/TutorialPopup.h"
#include "game/services/NativeAppRatingPopup.h"
#include "game/services/StarRating.h"
#include "game/monster_mixer/HintPopup.h"
#include "game/monsters/MonsterContent.h"
#include "game/monster_mixer/PopupCompletedMixCharacters.h"
#include "game/scenes/MixMonstersBuilder.h"
#include "game/session/MixPopup.h"
#include "game/ui/EffectScale.h"
#include "game/ui/EffectSound.h"
#include "game/ui/PopupUI.h"
#include "game/ui/UIButton.h"

using grooble::Color;
using grooble::GameObject;
using grooble::Vec2;

namespace {

constexpr Color kInk{0.23f, 0.16f, 0.48f, 1};  // text on the cream frame
constexpr float kDimOverreach = 4000;          // UI units added to the dim's size; a canvas is at most ~2600 wide

// Root of a popup: full-screen, its own canvas, a dim layer that takes the taps behind it, and
// the pop-in show sequence (scale 0.6 -> 1.05 in 0.16 s, then settle to 1 in 0.1 s).
GameObject& PopupRoot(grooble::Engine& engine, GameObject* parent, const std::string& name) {
    GameObject& root = engine.CreateObject({.name = name, .parent = parent, .rect = true});
    root.rect().StretchToParent();
    root.AddComponent<grooble::Canvas>();
    // The scale the pop-in starts from. Neither tween is given a start value of its own, and with
    // autoPlay off the root stays at 0.6 until something plays them.
    root.transform().localScale = {0.6f, 0.6f, 1};
    auto& grow = root.AddComponent<grooble::TweenAnimation>();
    grow.animationType = grooble::TweenAnimationType::Scale;
    grow.endValueV3 = {1.05f, 1.05f, 1};
    grow.duration = 0.16f;
    grow.easeType = grooble::Ease::OutQuad;
    grow.autoPlay = false;
    // Lets the popup appear even while the game's time scale is zero, as when play is paused.
    grow.ignoreTimeScale = true;
    auto& settle = root.AddComponent<grooble::TweenAnimation>();
    settle.animationType = grooble::TweenAnimationType::Scale;
    settle.endValueV3 = {1, 1, 1};
    settle.duration = 0.1f;
    settle.easeType = grooble::Ease::InOutSine;
    settle.autoPlay = false;
    settle.ignoreTimeScale = true;
    // The dim scales with the pop-in, from 0.6: it reaches past the canvas by far more than
    // that shrinks it, so it covers every edge at any aspect through the whole show and hide.
    GameObject& dim = UiKit::Fill(root, "Dim");
    // Added to the stretched size, not replacing it: on a 2600-wide canvas the dim is 6600 wide,
    // and still 3960 at scale 0.6.
    dim.rect().sizeDelta = {kDimOverreach, kDimOverreach};
    UiKit::AddImage(dim, "", Color{0, 0, 0, 0.55f});
    return root;
}

// Makes the titled panel and returns it as the parent for the popup's contents. The ribbon is
// centred 10 below the top edge, so at 130 high it stands 55 above the frame and hangs 75 into it;
// contents start below that. BuildMixPopup finds the title by the names "Ribbon" and "Title", so
// keep them in step.
GameObject& Frame(GameObject& root, const std::string& title, Vec2 size) {
    GameObject& frame = UiKit::Node(root, "Frame", {0, -20}, size);
    UiKit::AddImage(frame, "popup_frame");
    GameObject& ribbon = UiKit::Node(frame, "Ribbon", {0, size.y / 2 - 10}, {620, 130});
    UiKit::AddImage(ribbon, "popup_ribbon");
    UiKit::AddText(UiKit::Node(ribbon, "Title", {0, 8}, {480, 90}), title, 56);
    return frame;
}

// One switch row: its label and the on/off pair at the same place.
void SwitchRow(GameObject& frame, const std::string& name, const std::string& label, const std::string& icon, float y,
               grooble::Ref<UIButton>& on, grooble::Ref<UIButton>& off) {
    // The two buttons share one spot and both are left active here, so the popup's component has
    // to decide which one shows. `icon` picks both pictures: "music" gives "icon_music_on" and
    // "icon_music_off". `on` and `off` are outputs that fill the component's own fields.
    GameObject& row = UiKit::Node(frame, name, {0, y}, {760, 130});
    UiKit::AddImage(row, "panel", Color{1, 1, 1, 0.35f});
    UiKit::AddText(UiKit::Node(row, "Label", {-130, 0}, {420, 100}), label, 48, kInk, grooble::TextAnchor::MiddleLeft);
    on = UiKit::AddButton(row, "On", "icon_" + icon + "_on", {260, 0}, {112, 112});
    off = UiKit::AddButton(row, "Off", "icon_" + icon + "_off", {260, 0}, {112, 112});
}

GameObject& BuildSettingPopup(grooble::Engine& engine, GameObject* parent) {
    GameObject& root = PopupRoot(engine, parent, "SettingPopup");
    GameObject& frame = Frame(root, "Settings", {960, 1000});
    auto& popup = root.AddComponent<SettingPopup>();
    // Rows are 130 high and 150 apart, which leaves 20 between them. Another row means moving the
    // note and the buttons below, and making the frame taller.
    SwitchRow(frame, "Music", "Music", "music", 225, popup.btnClickOnMusic, popup.btnClickOffMusic);
    SwitchRow(frame, "Sound", "Sound effects", "sfx", 75, popup.btnClickOnSound, popup.btnClickOffSound);
    SwitchRow(frame, "Haptic", "Vibration", "vibrate", -75, popup.btnClickOnHaptic, popup.btnClickOffHaptic);
    SwitchRow(frame, "Reminders", "Reminders", "reminder", -225, popup.btnClickOnReminders, popup.btnClickOffReminders);
    GameObject& note = UiKit::Node(frame, "RemindersNote", {0, -310}, {820, 60});
    popup.txtRemindersNote = UiKit::AddText(note, SettingPopup::kRemindersBlocked, 28, kInk);
    // The object is switched off, not the text cleared: the note appears once the text's object is
    // made active.
    note.SetActive(false);
    popup.btnLatency =
        UiKit::AddLabelButton(frame, "Latency", "btn_wide_orange", "Sound sync", {-215, -405}, {400, 110});
    popup.btnCredits = UiKit::AddLabelButton(frame, "Credits", "btn_wide_orange", "Credits", {215, -405}, {400, 110});
    // The close button's centre lies 40 inside the frame's half size on both axes: 960 / 2 - 40 =
    // 440 and 1000 / 2 - 40 = 460. At 110 wide it overhangs the corner by 15. The credits, latency
    // and rating popups follow the same sum, so a new frame size needs a new position.
    popup.closeButton = UiKit::AddButton(frame, "Close", "btn_close", {440, 460}, {110, 110});
    return root;
}

GameObject& BuildCreditsPopup(grooble::Engine& engine, GameObject* parent) {
    GameObject& root = PopupRoot(engine, parent, "CreditsPopup");
    GameObject& frame = Frame(root, "Credits", {1200, 760});
    auto& popup = root.AddComponent<CreditsPopup>();
    // The text spans -280 to 240. The ribbon's lower edge is at 380 - 10 - 65 = 305, so 65 units
    // stay free under it.
    popup.txtCredits = UiKit::AddText(UiKit::Node(frame, "Text", {0, -20}, {1040, 520}), "", 36, kInk);
    popup.closeButton = UiKit::AddButton(frame, "Close", "btn_close", {560, 340}, {110, 110});
    return root;
}

// The latency test: a clapper with its flash, the tap pad, and the setting with its nudges.
GameObject& BuildLatencyPopup(grooble::Engine& engine, GameObject* parent) {
    GameObject& root = PopupRoot(engine, parent, "LatencyPopup");
    GameObject& frame = Frame(root, "Sound sync", {1200, 860});
    auto& popup = root.AddComponent<LatencyPopup>();
    UiKit::AddText(UiKit::Node(frame, "Hint", {0, 250}, {1060, 90}),
                   "Tap along with the clap you hear. Or nudge until clap and flash agree.", 34, kInk);
    GameObject& clapper = UiKit::Node(frame, "Clapper", {-300, 40}, {220, 220});
    UiKit::AddImage(clapper, "btn_preview").raycastTarget = false;
    // Created after the clapper at the same centre, so it draws over it, and 80 units larger, so
    // it shows 40 beyond it on each side. It starts hidden, and neither picture takes taps.
    GameObject& flash = UiKit::Node(frame, "Flash", {-300, 40}, {300, 300});
    UiKit::AddImage(flash, "panel", Color{1, 1, 0.6f, 0.55f}).raycastTarget = false;
    flash.SetActive(false);
    popup.clapper = &clapper;
    popup.flash = &flash;
    popup.btnTap = UiKit::AddLabelButton(frame, "Tap", "btn_wide_green", "Tap", {260, 40}, {420, 220});
    popup.txtLatency = UiKit::AddText(UiKit::Node(frame, "Value", {0, -150}, {1060, 70}), "", 38, kInk);
    // The 10 ms here is only label text; no step size is passed to the popup. Changing the step in
    // LatencyPopup means changing both labels too.
    popup.btnEarlier = UiKit::AddLabelButton(frame, "Earlier", "btn_wide_orange", "- 10 ms", {-380, -290}, {300, 110});
    popup.btnReported = UiKit::AddLabelButton(frame, "Reported", "btn_wide_orange", "Reported", {0, -290}, {300, 110});
    popup.btnLater = UiKit::AddLabelButton(frame, "Later", "btn_wide_orange", "+ 10 ms", {380, -290}, {300, 110});
    popup.closeButton = UiKit::AddButton(frame, "Close", "btn_close", {560, 390}, {110, 110});
    return root;
}

// One illustrated step of the tutorial: a numbered card with a picture and a caption. The
// caption keeps kTutorialCaptionPadding clear of the card's edges on every side: on a phone
// the small font wraps into one line more than on a monitor, and must still not touch them.
void TutorialStep(GameObject& frame, int number, float x, const std::string& caption,
                  std::initializer_list<const char*> pictures) {
    constexpr Vec2 kCard{400, 460};
    GameObject& card = UiKit::Node(frame, "Step" + std::to_string(number), {x, 10}, kCard);
    UiKit::AddImage(card, "panel");
    GameObject& badge = UiKit::Node(card, "Number", {-150, 190}, {84, 84});
    UiKit::AddImage(badge, "btn_wide_orange");
    UiKit::AddText(badge, std::to_string(number), 48);
    GameObject& picture = UiKit::Node(card, "Picture", {0, 80}, {360, 190});
    // Splits the 360-wide picture area into equal columns and centres one picture in each. Three
    // pictures give columns of 120, centres at -120, 0 and 120, and sides of 110. A single one
    // gets a column of 360, centre 0, and its side is capped at 180 so that it fits the area's
    // height of 190.
    const float step = 360.f / static_cast<float>(pictures.size());
    float px = -180 + step / 2;
    for (const char* p : pictures) {
        const float side = std::min(step - 10, 180.f);
        UiKit::AddImage(UiKit::Node(picture, p, {px, 0}, {side, side}), p);
        px += step;
    }
    // Four lines of 30-unit text; the rect runs from the picture's foot to the padding.
    const float bottom = -kCard.y / 2 + kTutorialCaptionPadding, top = -25;
    // Node wants a centre and a size, so the two edges are turned into their midpoint and
    // distance. The picture ends at 80 - 95 = -15, which puts the caption's top 10 below it. A
    // padding of 30, for instance, would give a bottom of -200, a centre of -112.5 and a height of
    // 175.
    UiKit::AddText(
        UiKit::Node(card, "Caption", {0, (top + bottom) / 2}, {kCard.x - 2 * kTutorialCaptionPadding, top - bottom}),
        caption, 30, kInk);
}

GameObject& BuildTutorialPopup(grooble::Engine& engine, GameObject* parent) {
    GameObject& root = PopupRoot(engine, parent, "TutorialPopup");
    GameObject& frame = Frame(root, "How to play", {1400, 820});
    auto& popup = root.AddComponent<TutorialPopup>();
    // Cards are 400 wide and 440 apart, so 40 lies between them and the outer ones end at 640,
    // within the frame's half width of 700.
    TutorialStep(frame, 1, -440, "Drag a character from the bottom onto a free slot, or just tap it.",
                 {"slot_placeholder"});
    TutorialStep(frame, 2, 0, "Everyone loops together. Tap a performer to mute, solo or remove it.",
                 {"btn_mute", "btn_preview", "btn_remove"});
    TutorialStep(frame, 3, 440, "Watch an ad to unlock a locked character; reset to start a new mix.",
                 {"badge_ad", "btn_reset"});
    // There is no corner cross here: the wide button takes the closeButton role, so the component
    // closes through the same field as the other popups.
    popup.closeButton = UiKit::AddLabelButton(frame, "Ok", "btn_wide_green", "Let's mix!", {0, -330}, {420, 130});
    return root;
}

// Five stars over a submit button; each star is its dark picture with the lit one on top.
GameObject& BuildRatingPopup(grooble::Engine& engine, GameObject* parent) {
    GameObject& root = PopupRoot(engine, parent, "NativeAppRatingPopup");
    GameObject& frame = Frame(root, "Rate us", {1040, 640});
    auto& popup = root.AddComponent<NativeAppRatingPopup>();
    UiKit::AddText(UiKit::Node(frame, "Question", {0, 150}, {900, 80}), "Enjoying Grooble Mix? Tap the stars!", 44,
                   kInk);
    GameObject& row = UiKit::Node(frame, "Stars", {0, 10}, {900, 160});
    // Subtracting 3 centres the row: values 1 to 5 land at -340, -170, 0, 170 and 340, with 20
    // units between stars 150 wide.
    for (int v = 1; v <= 5; ++v) {
        UIButton& button =
            UiKit::AddButton(row, "Star" + std::to_string(v), "star_off", {float(v - 3) * 170, 0}, {150, 150});
        GameObject& lit = UiKit::Fill(button.gameObject(), "Lit");
        // The lit picture covers the whole button, so it must not be a raycast target, or it would
        // take the tap meant for the button beneath.
        UiKit::AddImage(lit, "star_on").raycastTarget = false;
        auto& star = button.gameObject().AddComponent<StarRating>();
        star.valueSubmit = v;
        star.imgStar = &lit;
        star.btnChoice = &button;
        // Added in rising order, so index 0 holds the star worth 1 and index 4 the star worth 5.
        popup.starRatings.emplace_back(&star);
    }
    popup.submitButton = UiKit::AddLabelButton(frame, "Submit", "btn_wide_green", "Submit", {0, -200}, {420, 130});
    popup.closeButton = UiKit::AddButton(frame, "Close", "btn_close", {480, 280}, {110, 110});
    return root;
}

// The monster just made, dancing on a spotlight, and the three ways on.
GameObject& BuildCompletedMixPopup(grooble::Engine& engine, GameObject* parent) {
    GameObject& root = PopupRoot(engine, parent, "PopupCompletedMixCharacters");
    GameObject& frame = Frame(root, "Monster made!", {1200, 860});
    auto& popup = root.AddComponent<PopupCompletedMixCharacters>();
    GameObject& stage = UiKit::Node(frame, "Stage", {0, 40}, {1040, 560});
    UiKit::AddImage(stage, "panel_dark", Color{1, 1, 1, 0.9f}).raycastTarget = false;
    // The content is looked up when the popup is built, not when it is registered. Without it the
    // popup still gets its stage and buttons, and the display list stays empty. The monster's root
    // goes 215 below the stage's centre, which is 65 above its lower edge.
    if (const DataModeMixMonsters* content = MonsterContent::Mode(engine))
        popup.partCharactersMixDisplay = BuildMonsterPreview(engine, stage, *content, {}, 0.36f, {0, -215});
    popup.btnOneMore =
        UiKit::AddLabelButton(frame, "BtnOneMore", "btn_wide_orange", "One more", {-380, -340}, {340, 120});
    popup.btnMixBeats =
        UiKit::AddLabelButton(frame, "BtnMixBeats", "btn_wide_purple", "Mix Beats", {0, -340}, {340, 120});
    popup.btnBackHome = UiKit::AddLabelButton(frame, "BtnHome", "btn_wide_green", "Home", {380, -340}, {340, 120});
    return root;
}

// A small card over the top of the screen that closes itself; no dim, so the player can go on.
GameObject& BuildHintPopup(grooble::Engine& engine, GameObject* parent) {
    // Does not use PopupRoot, because the dim there would take the taps meant for the game.
    GameObject& root = engine.CreateObject({.name = "HintPopup", .parent = parent, .rect = true});
    root.rect().StretchToParent();
    root.AddComponent<grooble::Canvas>();
    auto& grow = root.AddComponent<grooble::TweenAnimation>();
    grow.animationType = grooble::TweenAnimationType::Scale;
    root.transform().localScale = {0.8f, 0.8f, 1};
    grow.endValueV3 = {1, 1, 1};
    grow.duration = 0.18f;
    // OutBack runs a little past the end value and returns, so one tween gives the bounce that
    // PopupRoot makes with two.
    grow.easeType = grooble::Ease::OutBack;
    grow.autoPlay = false;
    grow.ignoreTimeScale = true;
    // Low on the left, clear of the monster in the middle and the picker on the right.
    GameObject& card = UiKit::Node(root, "Card", {-580, -230}, {660, 150});
    // Raycasts are off on the card and on both texts, so a drag that starts on the hint reaches
    // what lies under it. Anything added to the card needs the same.
    UiKit::AddImage(card, "panel").raycastTarget = false;
    UiKit::AddText(UiKit::Node(card, "Hand", {-260, 0}, {110, 110}), "!", 84, kInk).raycastTarget = false;
    UiKit::AddText(UiKit::Node(card, "Text", {50, 0}, {500, 120}), "Drag the part on your monster to move it!", 38,
                   kInk)
        .raycastTarget = false;
    auto& popup = root.AddComponent<HintPopup>();
    // The condition sits on the popup's own object, so the pointer stays valid as long as the
    // popup does.
    popup.condition = &root.AddComponent<TimeCondition>();
    return root;
}

// The link (or code) in a field a player can read whole, the copy button at its right end.
GameObject& DetailField(GameObject& frame, MixPopup& popup) {
    // The sizes come from MixPopup, so the layout here and the component work from the same
    // numbers.
    constexpr float w = MixPopup::kFieldWidth, h = MixPopup::kFieldHeight;
    GameObject& field = UiKit::Node(frame, "Field", {0, -40}, {w, h});
    UiKit::AddImage(field, "panel", Color{1, 1, 1, 0.9f}).raycastTarget = false;
    grooble::Text& detail =
        UiKit::AddText(UiKit::Node(field, "Detail", {0, 0}, {w - 2 * MixPopup::kFieldPadding, h - 20}), "", 30, kInk);
    // With wrapping off the link stays on one line, so a long one shrinks from 30 towards 18
    // instead of breaking.
    detail.wrap = false;
    detail.minFontSize = 18;  // a long line shrinks to stay inside the field
    popup.txtDetail = &detail;
    // The offsets cancel out to a right edge 22 units inside the field's, whatever the copy width:
    // w/2 - 12 - 10. The height leaves 12 above and below.
    UIButton& copy =
        UiKit::AddLabelButton(field, "BtnCopy", "btn_wide_purple", MixPopup::kCopyLabel,
                              {w / 2 - MixPopup::kCopyWidth / 2 - 12, 0}, {MixPopup::kCopyWidth - 20, h - 24});
    popup.btnCopy = &copy;
    // Relies on AddLabelButton naming its text child "Label"; BuildMixPopup does the same for its
    // two buttons, so a rename must reach all three lookups.
    popup.txtCopy = copy.gameObject().Find("Label")->GetComponent<grooble::Text>();
    return field;
}

// A question or a notice about a mix: message, a link or code in a field, one or two buttons.
GameObject& BuildMixPopup(grooble::Engine& engine, GameObject* parent) {
    GameObject& root = PopupRoot(engine, parent, "MixPopup");
    GameObject& frame = Frame(root, "", {1240, 700});
    auto& popup = root.AddComponent<MixPopup>();
    // Frame returns only the panel, so the title is fetched by name. The popup keeps it because
    // the title differs from one message to the next.
    popup.txtTitle = frame.Find("Ribbon")->Find("Title")->GetComponent<grooble::Text>();
    popup.txtMessage = &UiKit::AddText(UiKit::Node(frame, "Message", {0, 130}, {1080, 200}), "", 44, kInk);
    // Handed over as one object with the text and copy button as its children, so hiding the field
    // hides them all.
    popup.field = &DetailField(frame, popup);
    UIButton& yes = UiKit::AddLabelButton(frame, "BtnYes", "btn_wide_green", "OK", {-230, -230}, {400, 130});
    UIButton& no = UiKit::AddLabelButton(frame, "BtnNo", "btn_wide_orange", "No", {230, -230}, {400, 130});
    popup.btnYes = &yes;
    popup.btnNo = &no;
    popup.txtYes = yes.gameObject().Find("Label")->GetComponent<grooble::Text>();
    popup.txtNo = no.gameObject().Find("Label")->GetComponent<grooble::Text>();
    popup.closeButton = UiKit::AddButton(frame, "Close", "btn_close", {570, 300}, {110, 110});
    return root;
}

// The address is derived from the name through PopupUI, so the two cannot drift apart.
void Register(grooble::Engine& engine, const std::string& name, grooble::TemplateBuilder build) {
    engine.RegisterTemplate({.name = name, .path = PopupUI::PopupAddress(name), .build = std::move(build)});
}

}  // namespace

// Each name given here is repeated as the root's name in its builder, so rename both together. The
// lambdas capture nothing: engine and parent arrive with each build, so no state is kept between
// popups.
void RegisterPopupTemplates(grooble::Engine& engine) {
    Register(engine, "SettingPopup",
             [](grooble::Engine& e, GameObject* parent) -> GameObject& { return BuildSettingPopup(e, parent); });
    Register(engine, "LatencyPopup",
             [](grooble::Engine& e, GameObject* parent) -> GameObject& { return BuildLatencyPopup(e, parent); });
    Register(engine, "CreditsPopup",
             [](grooble::Engine& e, GameObject* parent) -> GameObject& { return BuildCreditsPopup(e, parent); });
    Register(engine, "TutorialPopup",
             [](grooble::Engine& e, GameObject* parent) -> GameObject& { return BuildTutorialPopup(e, parent); });
    Register(engine, "NativeAppRatingPopup",
             [](grooble::Engine& e, GameObject* parent) -> GameObject& { return BuildRatingPopup(e, parent); });
    Register(engine, "PopupCompletedMixCharacters",
             [](grooble::Engine& e, GameObject* parent) -> GameObject& { return BuildCompletedMixPopup(e, parent); });
    Register(engine, "HintPopup",
             [](grooble::Engine& e, GameObject* parent) -> GameObject& { return BuildHintPopup(e, parent); });
    Register(engine, "MixPopup",
             [](grooble::Engine& e, GameObject* parent) -> GameObject& { return BuildMixPopup(e, parent); });
}
