/*
 * Passes hiding on to the base popup and ignores the data it is given.
 */
#include "game/menus/TutorialPopup.h"

void TutorialPopup::InitializePopup(const std::any&) {}

void TutorialPopup::HidePopup(EndCallback endHide_, bool isActive) {
    BasePopup::HidePopup(std::move(endHide_), isActive);
}
