/*
 * Fills one popup from a MixPopupData and runs the answer given to it. InitializePopup copies the
 * data and lays out the field and buttons; OnClickCloseHandler wires the buttons to OnYes, OnNo
 * and OnCopy, which work on that same copy. Yes and No hide the popup and then run their callback,
 * while Copy leaves it open.
 */
#include "game/session/MixPopup.h"

#include "engine/core/GameObject.h"
#include "engine/services/Services.h"

void MixPopup::InitializePopup(const std::any& data) {
    // Data of another type falls back to the defaults: empty texts and a single OK button.
    if (const auto* d = std::any_cast<MixPopupData>(&data)) data_ = *d;
    else data_ = {};
    if (auto* t = txtTitle.Get()) t->SetText(data_.title);
    if (auto* t = txtMessage.Get()) t->SetText(data_.message);
    if (auto* t = txtDetail.Get()) t->SetText(FieldLines(data_.detail));
    if (auto* t = txtYes.Get()) t->SetText(data_.yesLabel);
    if (auto* t = txtNo.Get()) t->SetText(data_.noLabel);
    copied_ = false;
    if (auto* t = txtCopy.Get()) t->SetText(kCopyLabel);
    const bool copyable = data_.copy && !data_.detail.empty();
    if (grooble::GameObject* f = field.Get()) f->SetActive(!data_.detail.empty());
    if (UIButton* b = btnCopy.Get()) b->gameObject().SetActive(copyable);
    // Beside the copy button the text keeps to the field's left part.
    if (auto* t = txtDetail.Get()) {
        auto& r = t->gameObject().rect();
        r.anchoredPosition.x = copyable ? -kCopyWidth / 2 : 0;
        // With the button the text is 1100 - 60 - 260 = 780 units wide and moved 130 to the left;
        // without it, 1040 wide at x 0.
        r.sizeDelta.x = kFieldWidth - kFieldPadding * 2 - (copyable ? kCopyWidth : 0);
    }
    const bool two = !data_.noLabel.empty();
    if (UIButton* b = btnNo.Get()) b->gameObject().SetActive(two);
    // One button stands in the middle; two share the row.
    if (UIButton* b = btnYes.Get()) b->gameObject().rect().anchoredPosition.x = two ? -kButtonOffset : 0;
}

std::string MixPopup::FieldLines(const std::string& detail) {
    if (detail.size() <= kFieldLineChars) return detail;
    // Both divisions round up. For 100 characters, lines is 143 / 44 = 3 and per is 102 / 3 = 34,
    // giving lines of 34, 34 and 32 instead of 44, 44 and 12.
    const size_t lines = (detail.size() + kFieldLineChars - 1) / kFieldLineChars;
    const size_t per = (detail.size() + lines - 1) / lines;
    std::string out;
    for (size_t i = 0; i < detail.size(); i += per) {
        if (!out.empty()) out += '\n';
        out += detail.substr(i, per);
    }
    return out;
}

void MixPopup::OnClickCloseHandler() {
    grooble::Ref<MixPopup> self(this);
    if (UIButton* b = btnYes.Get())
        b->SetUpEvent(
            [self] {
                if (self.IsAlive()) self->OnYes();
            },
            true);
    if (UIButton* b = btnNo.Get())
        b->SetUpEvent(
            [self] {
                if (self.IsAlive()) self->OnNo();
            },
            true);
    if (UIButton* b = closeButton.Get())
        b->SetUpEvent(
            [self] {
                if (self.IsAlive()) self->OnNo();
            },
            true);
    if (UIButton* b = btnCopy.Get())
        b->SetUpEvent(
            [self] {
                if (self.IsAlive()) self->OnCopy();
            },
            true);
}

void MixPopup::OnCopy() {
    if (data_.detail.empty()) return;
    copied_ = grooble::Services::Of(engine()).shareSheet().Copy(data_.detail);
    if (copied_) {
        if (auto* t = txtCopy.Get()) t->SetText(kCopiedLabel);
    } else if (auto* t = txtMessage.Get()) {
        t->SetText(kCopyRefused);
    }
}

void MixPopup::OnYes() {
    // Taken out and cleared before hiding, so a second press finds no callback. Running it last
    // lets it show this popup again without the hide closing it.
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
