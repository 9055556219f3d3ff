/*
 * Forwards pointer clicks to onClick, dropping them while interactable is false.
 */
#include "engine/ui/Button.h"

namespace grooble {

void Button::OnPointerClick(PointerEventData&) {
    if (interactable) onClick.Invoke();
}

}  // namespace grooble
