/*
 * Creates popups from templates, keeps them in a pool and decides when one may open. A show
 * request looks for an inactive pooled instance of the exact class and otherwise instantiates one;
 * either way ShowPopup hands over the data, and OnOpenPopup follows only if no pooled popup is
 * active. The sequence queue is separate: adding to it does not call OnOpenPopup, and each queued
 * popup's hide action drops the front entry and opens the next one after a delay.
 */
#include "game/ui/PopupUI.h"

#include "engine/tween/Tween.h"

namespace UI::Presenter::Base {

void PopupUI::Awake() {
    BaseUI::Awake();
    engine().DontDestroyOnLoad(gameObject());
}

std::string PopupUI::PopupAddress(const std::string& popupName) {
    return std::string(kPopupFolder) + "/" + popupName + kTemplateExtension;
}

grooble::GameObject* PopupUI::InstantiatePopup(const std::string& popupName) {
    const std::string address = PopupAddress(popupName);
    const grooble::Template* tmpl = engine().FindTemplate(address);
    if (!tmpl) {
        grooble::Log::Error("popup template not found: " + address);
        return nullptr;
    }
    grooble::GameObject* instance = engine().Instantiate(*tmpl, &gameObject());
    if (instance) instance->SetName(popupName);  // stable path "PopupUI/<name>" for scripts and tests
    return instance;
}

BasePopup* PopupUI::ShowPopupNamed(const std::string& className, const std::any& data) {
    for (auto& ref : _popupPoolList) {
        BasePopup* p = ref.Get();
        // Tests activeSelf, not activeInHierarchy: an instance still switched on under an inactive
        // parent counts as in use and is not handed out again. A derived class does not match
        // either.
        if (!p || p->IsDestroyed() || grooble::TypeNameOf(typeid(*p)) != className || p->gameObject().activeSelf())
            continue;
        p->ShowPopup(data, {});
        if (!CheckPopupHasOpen()) p->OnOpenPopup(false, BasePopup::kOverlayOrder);
        return p;
    }
    grooble::Log::Info("Popup name: " + className);
    GameObject* instance = InstantiatePopup(className);
    if (!instance) return nullptr;
    BasePopup* popup = instance->GetComponentInChildren<BasePopup>(true);
    if (!popup || grooble::TypeNameOf(typeid(*popup)) != className) {
        grooble::Log::Error("popup template " + PopupAddress(className) + " has no " + className);
        // The instance is not in the pool yet, so nothing else here would find it again;
        // destroying it keeps a useless object from staying under the manager.
        engine().Destroy(instance);
        return nullptr;
    }
    popup->ShowPopup(data, {});
    // Pooled before the check below, so a popup that ShowPopup has already made active counts as
    // open and OnOpenPopup is skipped.
    _popupPoolList.emplace_back(popup);
    if (!CheckPopupHasOpen()) popup->OnOpenPopup(false, BasePopup::kOverlayOrder);
    return popup;
}

void PopupUI::HideAllPopup() {
    auto pool = _popupPoolList;  // a hide callback may show another popup
    for (auto& ref : pool)
        if (BasePopup* p = ref.Get(); p && p->gameObject().activeInHierarchy()) p->HidePopup({}, false);
}

bool PopupUI::CheckPopupHasOpen() const {
    for (auto& ref : _popupPoolList)
        if (BasePopup* p = ref.Get(); p && p->gameObject().activeInHierarchy()) return true;
    return false;
}

BasePopup* PopupUI::GetPopupHierarchy() const {
    for (auto& ref : _popupPoolList)
        if (BasePopup* p = ref.Get(); p && p->gameObject().activeInHierarchy()) return p;
    return nullptr;
}

void PopupUI::OnOpenNext() {
    if (BasePopup* p = GetPopupHierarchy()) p->OnReOpenPopup();
}

void PopupUI::AddSequencePopup(BasePopup* popup) {
    if (!popup) return;
    lstSequencePopup.emplace_back(popup);
    popup->SetOverlay(BasePopup::kOverlayOrder);
    grooble::Ref<PopupUI> self(this);
    // Drops the front entry whichever popup was hidden, so queued popups must be hidden in the
    // order they were added.
    popup->SetHidePopupAction([self](const std::any&) {
        if (!self.IsAlive()) return;
        if (!self->lstSequencePopup.empty()) self->lstSequencePopup.pop_front();
        self->OpenSequenceHead();
    });
}

void PopupUI::OpenSequenceHead() {
    if (lstSequencePopup.empty()) return;
    grooble::Ref<PopupUI> self(this);
    // The queue is read when the delay ends, not when it starts, so popups added or destroyed in
    // between are taken into account.
    grooble::DOVirtual::DelayedCall(
        static_cast<float>(kSequenceDelay),
        [self] {
            if (!self.IsAlive()) return;
            while (!self->lstSequencePopup.empty() && !self->lstSequencePopup.front().IsAlive())
                self->lstSequencePopup.pop_front();  // a destroyed popup cannot open
            if (!self->lstSequencePopup.empty())
                self->lstSequencePopup.front()->OnOpenPopup(true, BasePopup::kOverlayOrder);
        },
        true);
}

}  // namespace UI::Presenter::Base
