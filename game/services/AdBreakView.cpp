/*
 * Builds the ad break's objects in code and repaints them on the mediation client's calls. Attach
 * finds or creates the view and registers it with the client, which can then open, update, unlock
 * and close it. OpenAdBreak stores the duration from which UpdateAdBreak later derives the bar and
 * the bounce, so it has to come before the updates. Presses travel the other way: the card and the
 * close button only tell the client, and the view takes no decision about the reward or about
 * closing itself.
 */
#include "game/services/AdBreakView.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "game/ui/UIButton.h"
#include "game/ui/UiKit.h"

using grooble::Color;
using grooble::Vec2;

namespace {
// While the countdown runs the close button is a faint outline with the seconds left on it:
// nothing about it says "press me" until it works.
constexpr Color kCloseWaiting{1, 1, 1, 0.18f};
}

AdBreakView& AdBreakView::Attach(grooble::Engine& engine, grooble::LocalAdMediation& client) {
    // The view outlives scene loads, so a repeated Attach finds it among the root objects and only
    // points it at the given client; a second tree is never stacked on the first.
    for (grooble::GameObject* root : engine.RootObjects())
        if (auto* v = root->GetComponent<AdBreakView>()) {
            v->client_ = &client;
            client.SetView(v->gameObject(), *v);
            return *v;
        }
    grooble::GameObject& root = engine.CreateObject({.name = "AdBreak", .rect = true});
    engine.DontDestroyOnLoad(root);
    auto& canvas = root.AddComponent<grooble::Canvas>();
    canvas.sortingOrder = kSortingOrder;
    root.AddComponent<grooble::CanvasScaler>().matchWidthOrHeight = 1;
    auto& view = root.AddComponent<AdBreakView>();
    view.client_ = &client;

    // All visible parts hang under this child. Opening and closing toggle the child alone, while
    // the root that carries the component stays active.
    grooble::GameObject& screen = UiKit::Fill(root, "Screen");
    // Opaque: the game's own buttons must not show through the break (they cannot be pressed).
    UiKit::AddImage(screen, "", Color{0.03f, 0.02f, 0.08f, 1});  // blocks taps to the game
    view.screen = screen;

    // The corners follow the screen's edges, so 4:3 to 21:9 screens keep them on screen.
    grooble::GameObject& sponsored = UiKit::Node(screen, "Sponsored", {110, -60}, {140, 56});
    // Both anchors share the top left corner, so the label keeps its fixed size and its offset of
    // 110 right and 60 down counts from that corner.
    sponsored.rect().anchorMin = sponsored.rect().anchorMax = {0, 1};
    UiKit::AddImage(sponsored, "", Color{1, 0.82f, 0.4f, 0.16f});
    UiKit::AddText(sponsored, "Ad", 34, Color{1, 0.82f, 0.4f, 1});

    grooble::GameObject& card = UiKit::Node(screen, "Card", {0, 40}, {1100, 640});
    UiKit::AddImage(card, "panel", Color::White());
    UIButton& cardButton = UiKit::AddButton(card, "Tap", "", {0, 0}, {1100, 640});
    // The button covers the whole 1100 by 640 card to take taps anywhere on it, and is drawn clear
    // so that the panel stays visible.
    cardButton.GetComponent<grooble::Image>()->color = Color::Clear();
    // The button handlers hold this reference instead of a bare pointer and test it on each press,
    // so a press after the view is destroyed does nothing.
    grooble::Ref<AdBreakView> self(view);
    cardButton.SetUpEvent(
        [self] {
            if (self.IsAlive() && self->client_) self->client_->PressAd();
        },
        true);
    UiKit::AddImage(UiKit::Node(card, "Logo", {0, 110}, {720, 256}), "logo");
    UiKit::AddText(UiKit::Node(card, "Headline", {0, -110}, {1000, 90}), "Grooble Mix Deluxe: 100 new beats!", 52,
                   Color{0.25f, 0.15f, 0.55f, 1});
    UiKit::AddText(UiKit::Node(card, "Tagline", {0, -200}, {1000, 60}), "Mix, dance, repeat.", 36,
                   Color{0.45f, 0.35f, 0.75f, 1});
    view.card = card;

    grooble::GameObject& progressBg = UiKit::Node(screen, "ProgressBack", {0, -380}, {900, 28});
    UiKit::AddImage(progressBg, "progress_bg");
    grooble::GameObject& progress = UiKit::Node(screen, "Progress", {0, -380}, {900, 28});
    auto& fill = UiKit::AddImage(progress, "progress_fill");
    // A filled image shows a share of its width, which lets UpdateAdBreak move the bar with one
    // number from 0 to 1 instead of resizing the object.
    fill.type = grooble::Image::Type::Filled;
    fill.fillMethod = grooble::Image::FillMethod::Horizontal;
    view.imgProgress = fill;

    grooble::GameObject& countdown = UiKit::Node(screen, "Countdown", {0, -450}, {900, 70});
    view.txtCountdown = UiKit::AddText(countdown, "", 40);

    UIButton& close = UiKit::AddButton(screen, "Close", "btn_close", {-100, -100}, {110, 110});
    // Anchored to the top right corner, so the negative offsets lead inwards from the screen's
    // edges.
    close.gameObject().rect().anchorMin = close.gameObject().rect().anchorMax = {1, 1};
    close.SetUpEvent(
        [self] {
            if (self.IsAlive() && self->client_) self->client_->PressClose();
        },
        true);
    view.btnClose = close;
    view.imgClose = close.GetComponent<grooble::Image>();
    view.txtCloseWait = UiKit::AddText(UiKit::Fill(close.gameObject(), "Wait"), "", 44, Color{1, 1, 1, 0.7f});

    // Hidden until the first OpenAdBreak. The client receives the view only after this, when its
    // references are filled, so none of its calls can meet a half-built view.
    screen.SetActive(false);
    client.SetView(root, view);
    return view;
}

// Tells the client to drop the view, so that it does not keep a pointer to a destroyed component.
void AdBreakView::OnDestroy() {
    if (client_) client_->ClearView();
}

bool AdBreakView::isOpen() const { return screen && screen->activeSelf(); }

// The placement is not used. The duration is stored before the first repaint because the repaint
// divides by it: with 5 seconds the break opens on "Reward in 5 s", an empty bar and a card at its
// normal size.
void AdBreakView::OpenAdBreak(const std::string&, double durationSeconds) {
    duration_ = durationSeconds;
    if (screen) screen->SetActive(true);
    gameObject().SetAsLastSibling();
    SetCloseWorks(false);
    UpdateAdBreak(durationSeconds);
}

// Colour, click response and the visibility of the seconds change together here, so the button
// cannot look ready while it is still locked, or the reverse.
void AdBreakView::SetCloseWorks(bool works) {
    if (imgClose) imgClose->color = works ? Color::White() : kCloseWaiting;
    // No press effect (grow, click sound) from a button that does nothing yet.
    if (UIButton* b = btnClose.Get()) b->SetCanClick(works);
    if (txtCloseWait) txtCloseWait->gameObject().SetActive(!works);
}

void AdBreakView::UpdateAdBreak(double remainingSeconds) {
    if (txtCountdown)
        txtCountdown->text = remainingSeconds > 0
                                 ? "Reward in " + std::to_string(static_cast<int>(std::ceil(remainingSeconds))) + " s"
                                 : "Reward granted! Close the ad";
    // A duration of zero gives a full bar instead of a division by zero.
    if (imgProgress)
        imgProgress->SetFillAmount(duration_ > 0 ? static_cast<float>(1 - remainingSeconds / duration_) : 1);
    if (txtCloseWait)
        txtCloseWait->text = remainingSeconds > 0 ? std::to_string(static_cast<int>(std::ceil(remainingSeconds))) : "";
    if (card) {
        // A gentle bounce, 1.5 beats per second, so the break reads as an animated ad.
        const double t = duration_ - remainingSeconds;
        // The scale swings between 0.97 and 1.03: a sixth of a second in, the sine is 1 and the
        // card is largest; at half a second it is -1 and the card is smallest.
        const float s = 1.0f + 0.03f * static_cast<float>(std::sin(t * 3.0 * 3.14159265));
        card->transform().localScale = {s, s, 1};
    }
}

// The repaint with 0 fills the bar and shows the reward text even if the last update still had a
// fraction of a second left.
void AdBreakView::EnableAdBreakClose() {
    SetCloseWorks(true);
    UpdateAdBreak(0);
}

void AdBreakView::CloseAdBreak() {
    if (screen) screen->SetActive(false);
}
