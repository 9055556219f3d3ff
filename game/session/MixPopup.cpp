#include "game/session/MixPopup.h"

#include "engine/core/GameObject.h"

void MixPopup::InitializePopup(const std::any& data) {
    if (const auto* d = std::any_cast<MixPopupData>(&data)) data_ = *d;
    else data_ = {};
    if (auto* t = txtTitle.Get()) t->SetText(data_.title);
    if (auto* t = txtMessage.Get()) t->SetText(data_.message);
    if (auto* t = txtDetail.Get()) t->SetText(data_.detail);
    if (auto* t = txtYes.Get()) t->SetText(data_.yesLabel);
    if (auto* t = txtNo.Get()) t->SetText(data_.noLabel);
    const bool two = !data_.noLabel.empty();
    if (UIButton* b = btnNo.Get()) b->gameObject().SetActive(two);
    // One button stands in the middle; two share the row.
    if (UIButton* b = btnYes.Get()) b->gameObject().rect().anchoredPosition.x = two ? -kButtonOffset : 0;
}

void MixPopup::OnClickCloseHandler() {
    grooble::Ref<MixPopup> self(this);
    if (UIButton* b = btnYes.Get()) b->SetUpEvent([self] { if (self.IsAlive()) self->OnYes(); }, true);
    if (UIButton* b = btnNo.Get()) b->SetUpEvent([self] { if (self.IsAlive()) self->OnNo(); }, true);
    if (UIButton* b = closeButton.Get()) b->SetUpEvent([self] { if (self.IsAlive()) self->OnNo(); }, true);
}

void MixPopup::OnYes() {
    auto action = std::move(data_.onYes);
    data_.onYes = nullptr;
    data_.onNo = nullptr;
    HidePopup({}, false);
    if (action) action();
}

void MixPopup::OnNo() {
    auto action = std::move(data_.onNo);
    data_.onYes = nullptr;
    data_.onNo = nullptr;
    HidePopup({}, false);
    if (action) action();
}
