/*
 * Shows press effects and delivers clicks, with a lock after each click. Awake gathers the
 * effects, a press shows them all, and the release hides those of the Click type. A click invokes
 * ClickEvent, then the vibration, then OnCheckClickCallBack. _canClick is the shared lock: a click
 * clears it, a delayed call sets it again, and meanwhile neither clicks nor presses take effect.
 */
#include "game/ui/UIButton.h"

#include "engine/core/Engine.h"
#include "engine/tween/Tween.h"
#include "game/foundation/SceneSingleton.h"
#include "game/foundation/VibrateController.h"

using namespace grooble;

namespace {
constexpr int64_t kTickMilliseconds = 30;
constexpr int kTickAmplitude = 30;
}  // namespace

void UIButton::Awake() {
    // Effects assigned beforehand are kept and no search is made.
    if (!_effects.empty()) return;
    std::vector<IEffect*> found =
        showEffectInChildren ? gameObject().GetComponentsInChildren<IEffect>() : gameObject().GetComponents<IEffect>();
    for (IEffect* e : found)
        if (auto* c = dynamic_cast<Component*>(e)) _effects.emplace_back(c);
}

Button* UIButton::BtnClick() {
    if (!btnClick) btnClick = GetComponent<Button>();
    return btnClick.Get();
}

void UIButton::SetUpEvent(std::function<void()> action, bool isClearListeners) {
    if (isClearListeners) ClickEvent.RemoveAllListeners();
    ClickEvent.AddListener(std::move(action));
}

void UIButton::ShowEffect() {
    for (auto& r : _effects)
        if (auto* e = dynamic_cast<IEffect*>(r.Get())) e->Show(nullptr);
}

void UIButton::HideEffect(ButtonEffectType effectType) {
    for (auto& r : _effects)
        if (auto* e = dynamic_cast<IEffect*>(r.Get()); e && e->EffectType() == effectType) e->Hide(nullptr);
}

void UIButton::InteractionButton(bool isInteractable) {
    if (Button* b = BtnClick()) b->interactable = isInteractable;
}

void UIButton::OnPointerDown(PointerEventData&) {
    if (_canClick) ShowEffect();
}

// Ignores the lock, so an effect shown by the press is still undone.
void UIButton::OnPointerUp(PointerEventData&) { HideEffect(ButtonEffectType::Click); }

void UIButton::OnPointerClick(PointerEventData&) {
    if (!_canClick) return;
    // Cleared before the listeners run, so a click raised from inside one is ignored.
    _canClick = false;
    // Not tied to the button's object: the Ref makes a destroyed button a no-op.
    Ref<UIButton> self(this);
    DOVirtual::DelayedCall(
        timeUnlock,
        [self] {
            if (self.IsAlive()) self->_canClick = true;
        },
        false);
    ClickEvent.Invoke();
    if (auto* v = DesignPattern::SceneSingleton<VibrateController>::Instance())
        v->Vibrate(kTickMilliseconds, kTickAmplitude);
    OnCheckClickCallBack();
}
