/*
 * Holds the player on a panel until one content group has arrived and its pictures are decoded,
 * then hands control on. Wait records the group and callbacks and shows the panel; Update polls
 * the catalogue every frame and either refreshes the panel or finishes. A non-empty group_ marks a
 * wait as running, and both endings, arrival and cancelling, go through Cancel to clear it.
 */
#include "game/stage_core/ContentWaitOverlay.h"

#include <cmath>

#include "engine/assets/AssetCatalogue.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "game/stage_core/StageContent.h"

using namespace grooble;

void ContentWaitOverlay::Start() {
    if (UIButton* b = btnRetry.Get()) b->SetUpEvent([this] { AssetCatalogue::Of(engine()).RetryGroup(group_); }, true);
    if (UIButton* b = btnCancel.Get()) b->SetUpEvent([this] { Cancel(); }, true);
}

void ContentWaitOverlay::Wait(std::string group, std::string title, std::function<void()> onReady,
                              std::function<void()> onCancel) {
    group_ = std::move(group);
    title_ = std::move(title);
    onReady_ = std::move(onReady);
    onCancel_ = std::move(onCancel);
    gameObject().SetActive(true);
    AssetCatalogue::Of(engine()).RequestGroup(group_);  // ahead of the packs nobody waits for
    // Drawn at once, so the panel does not come up with the text of the wait before.
    Refresh();
}

void ContentWaitOverlay::Cancel() {
    group_.clear();
    onReady_ = nullptr;
    // Moved to a local first: the callback may start a new Wait, whose fresh state must not be
    // cleared afterwards.
    auto cancelled = std::move(onCancel_);
    onCancel_ = nullptr;
    gameObject().SetActive(false);
    if (cancelled) cancelled();
}

void ContentWaitOverlay::Update() {
    if (group_.empty()) return;
    if (AssetCatalogue::Of(engine()).GroupStatus(group_).state == ContentState::Ready) {
        // The level's pictures decode off the main thread; it opens once they are in.
        if (!StageContent::AtlasesDecoding(engine())) StageContent::RequestAtlases(engine());
        // Asked again because the request above may have started decoding; if nothing is left to
        // decode, the level opens in this same frame.
        if (StageContent::AtlasesDecoding(engine())) return;
        // Taken out before Cancel, which drops onReady_.
        auto ready = std::move(onReady_);
        onCancel_ = nullptr;  // arrived, not cancelled
        Cancel();
        if (ready) ready();
        return;
    }
    Refresh();
}

void ContentWaitOverlay::Refresh() {
    const ContentGroupStatus status = AssetCatalogue::Of(engine()).GroupStatus(group_);
    const bool failed = status.state == ContentState::Failed;
    if (Text* t = txtStatus.Get()) {
        // Rounded down, so 0.999 shows 99% and 100% appears only at full progress.
        const int percent = int(std::floor(100 * status.progress()));
        t->SetText(failed
                       ? title_ + " could not be downloaded (" + status.error + "). Check the connection and try again."
                       : "Loading " + title_ + "… " + std::to_string(percent) + "%");
    }
    if (Image* f = fillProgress.Get()) f->SetFillAmount(status.progress());
    if (UIButton* b = btnRetry.Get()) b->gameObject().SetActive(failed);
    // Cancel sits beside Retry, or alone in the middle.
    if (UIButton* b = btnCancel.Get()) b->gameObject().rect().anchoredPosition.x = failed ? kButtonOffset : 0;
}
