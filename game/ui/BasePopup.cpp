/*
 * Runs a popup's show and hide as one chain of tweens, walked forwards or backwards. Awake
 * subscribes to the tweens; ShowPopup fills the popup and restarts the first one, and each
 * completion starts the next until lastComplete_ runs. HidePopup keeps its ending in firstRewind_
 * and plays the chain back, and the rewind of the first tween runs that ending. ShowPopup leaves
 * the object inactive, so OnOpenPopup has to follow before the popup can be seen.
 */
#include "game/ui/BasePopup.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace UI::Presenter::Base {

void BasePopup::Awake() {
    if (!canvas) canvas = grooble::Ref<grooble::Canvas>(GetComponent<grooble::Canvas>());
    tweens.clear();
    for (auto* t : gameObject().GetComponents<grooble::TweenAnimation>()) tweens.emplace_back(t);
    grooble::Ref<BasePopup> self(this);
    // Each callback keeps its tween's index, so the list must not be reordered after this. The
    // callbacks can outlive the popup, hence the check on self.
    for (size_t i = 0; i < tweens.size(); ++i) {
        tweens[i]->onComplete.push_back([self, i] {
            if (self.IsAlive()) self->OnTweenComplete(i);
        });
        tweens[i]->onRewind.push_back([self, i] {
            if (self.IsAlive()) self->OnTweenRewind(i);
        });
    }
    OnClickCloseHandler();
}

// Awake calls this to wire the button; it is not the click itself. An override replaces what the
// click does.
void BasePopup::OnClickCloseHandler() {
    if (!closeButton) return;
    grooble::Ref<BasePopup> self(this);
    closeButton->SetUpEvent(
        [self] {
            if (self.IsAlive()) self->HidePopup({}, false);
        },
        true);
}

void BasePopup::OnTweenComplete(size_t i) {
    if (i + 1 < tweens.size()) {
        if (tweens[i + 1]) tweens[i + 1]->DOPlayForward();
    } else if (lastComplete_) {
        // Called through a copy, because the callback may show this popup again and replace
        // lastComplete_ while it runs.
        auto callback = lastComplete_;
        callback(std::any{});
    }
}

void BasePopup::OnTweenRewind(size_t i) {
    if (i > 0) {
        if (tweens[i - 1]) tweens[i - 1]->DOPlayBackwards();
    } else if (firstRewind_) {
        // Emptied before the call, so the ending runs once and a hide started from inside it can
        // store its own.
        auto end = std::move(firstRewind_);
        firstRewind_ = nullptr;
        end();
    }
}

void BasePopup::SetCanvas(bool enabled) {
    if (canvas) canvas->SetEnabled(enabled);
}

void BasePopup::ShowPopup(const std::any& data, EndCallback endShow) {
    engine().SetRenderFrameInterval(2);
    InitializePopup(data);
    SetCanvas(true);
    gameObject().SetAsLastSibling();
    gameObject().SetActive(false);
    firstRewind_ = nullptr;  // a hide still rewinding is overtaken by this show
    // The same callback serves the end of the show and, as endHide, the end of a hide.
    // SetHidePopupAction must therefore come after ShowPopup to have an effect.
    lastComplete_ = endShow;
    if (!tweens.empty() && tweens[0]) tweens[0]->DORestart();
    endHide = std::move(endShow);
}

void BasePopup::OnOpenPopup(bool isOverride, int /*sortOrder*/) {
    gameObject().SetActive(true);
    SetCanvas(true);
    if (isOverride) SetOverlay(kOverlayOrder);  // the base always sorts at 200
}

void BasePopup::SetOverlay(int sortOrder) {
    if (!canvas) return;
    canvas->overrideSorting = true;
    canvas->sortingOrder = sortOrder;
}

float BasePopup::TweenPosition(size_t i) {
    if (!tweens[i]) return 0;
    auto* state = grooble::TweenManager::Of(engine()).Find(tweens[i]->tween().id());
    return state ? static_cast<float>(state->position) : 0;
}

void BasePopup::HidePopup(EndCallback endHide_, bool isActive) {
    engine().SetRenderFrameInterval(1);
    gameObject().SetActive(false);
    SetCanvas(false);
    grooble::Ref<BasePopup> self(this);
    auto finish = [self, endHide_ = std::move(endHide_), isActive] {
        if (!self.IsAlive()) return;
        self->gameObject().SetActive(isActive);
        if (endHide_) endHide_(std::any{});
        if (self->endHide) {
            auto stored = self->endHide;
            stored(std::any{});
        }
    };
    // Play back from the last tween that has moved; a hide during the show sequence would
    // otherwise ask a tween still at its start to play backwards, and the callbacks never ran.
    size_t from = tweens.size();
    while (from > 0 && TweenPosition(from - 1) <= 0) --from;
    // With three tweens at positions 0.3, 0.1 and 0, from stops at 2: tween 1 plays back, its
    // rewind starts tween 0, and that one's rewind runs finish. If none has moved, no rewind would
    // come, so finish runs at once.
    if (from == 0) {
        finish();
        return;
    }
    firstRewind_ = std::move(finish);
    tweens[from - 1]->DOPlayBackwards();
}

// The run-time class name without its namespaces: "A::B::Foo" gives "Foo". If demangling fails,
// the mangled name is used instead.
std::string BasePopup::GetPopupName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    std::string full = status == 0 && name ? name.get() : mangled;
    auto cut = full.rfind("::");
    return cut == std::string::npos ? full : full.substr(cut + 2);
}

void BasePopup::OnReOpenPopup() { OnOpenPopup(false, kOverlayOrder); }

void BasePopup::DeActivePopup() {
    gameObject().SetActive(false);
    SetCanvas(false);
}

}  // namespace UI::Presenter::Base
