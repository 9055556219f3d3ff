// The popup manager: creates every popup under its own object from the template addressed
// "Assets/Popup/" + class name + ".prefab", reuses hidden instances of exactly the asked class,
// keeps at most one popup visible, and runs the one-after-another queue. One scene component
// that survives scene loads, reached through SceneSingleton<PopupUI>; main thread only.
#pragma once
#include <any>
#include <deque>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/foundation/TypeName.h"
#include "game/ui/BasePopup.h"
#include "game/ui/BaseUI.h"

namespace UI::Presenter::Base {

class PopupUI : public BaseUI {
public:
    static constexpr const char* kPopupFolder = "Assets/Popup";
    static constexpr const char* kTemplateExtension = ".prefab";
    static constexpr double kSequenceDelay = 1.0;  // seconds of real time between queued popups

    std::vector<grooble::Ref<BasePopup>> _popupPoolList;  // every instance made, in creation order
    std::deque<grooble::Ref<BasePopup>> lstSequencePopup;
    grooble::Ref<grooble::Component> popupListener;  // held, not switched here
    grooble::Ref<grooble::Component> playerListener;

    // Shows a popup of exactly class T and returns it; null (with an error naming the address)
    // when its template is missing or carries no T, and nothing is added to the pool then.
    template <class T>
    T* ShowPopup(const std::any& data = {}, bool isReusable = true, std::string popupName = "",
                 BasePopup::EndCallback endShow = {}) {
        if (isReusable) {
            for (auto& ref : _popupPoolList) {
                BasePopup* p = ref.Get();
                if (!p || typeid(*p) != typeid(T) || p->gameObject().activeSelf()) continue;
                p->ShowPopup(data, endShow);
                if (!CheckPopupHasOpen()) p->OnOpenPopup(false, BasePopup::kOverlayOrder);
                return static_cast<T*>(p);
            }
        }
        const std::string className = grooble::TypeName<T>();
        grooble::Log::Info("Popup name: " + className);
        if (popupName.empty()) popupName = className;
        GameObject* instance = InstantiatePopup(popupName);
        if (!instance) return nullptr;
        T* popup = instance->GetComponentInChildren<T>(true);
        if (!popup) return RejectInstance<T>(*instance, popupName);
        popup->ShowPopup(data, endShow);
        _popupPoolList.emplace_back(popup);
        if (!CheckPopupHasOpen()) popup->OnOpenPopup(false, BasePopup::kOverlayOrder);
        return popup;
    }

    // The same by class name, for callers below the popup's own folder.
    BasePopup* ShowPopupNamed(const std::string& className, const std::any& data = {});

    void HideAllPopup();
    template <class T>
    void HidePopup() {
        for (auto& ref : _popupPoolList)
            if (BasePopup* p = ref.Get(); p && typeid(*p) == typeid(T)) p->HidePopup({}, false);
    }
    bool CheckPopupHasOpen() const;
    BasePopup* GetPopupHierarchy() const;
    void OnOpenNext();
    void AddSequencePopup(BasePopup* popup);
    int GetAllPopupQueue() const { return static_cast<int>(lstSequencePopup.size()); }

    // The template address of a popup name: "Assets/Popup/<name>.prefab".
    static std::string PopupAddress(const std::string& popupName);

protected:
    void Awake() override;

private:
    using GameObject = grooble::GameObject;
    GameObject* InstantiatePopup(const std::string& popupName);
    template <class T>
    T* RejectInstance(GameObject& instance, const std::string& popupName) {
        grooble::Log::Error("popup template " + PopupAddress(popupName) + " has no " + grooble::TypeName<T>());
        engine().Destroy(&instance);
        return nullptr;
    }
    void OpenSequenceHead();
};

}  // namespace UI::Presenter::Base

using UI::Presenter::Base::PopupUI;
