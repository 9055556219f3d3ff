#include "apps/common/BackKey.h"

#include "game/stage/LoadLevelController.h"
#include "game/ui/BasePopup.h"

bool HandleBackKey(grooble::Engine& engine) {
    // The last popup in creation order among the visible ones is the front-most.
    BasePopup* front = nullptr;
    for (BasePopup* p : engine.FindObjectsOfType<BasePopup>())
        if (!p->canvas || p->canvas->enabled()) front = p;
    if (front) {
        front->OnClickCloseHandler();
        return true;
    }
    if (auto* stage = engine.FindObjectOfType<LoadLevelController>()) {
        stage->OnBackMenuHandler();
        return true;
    }
    return false;
}
