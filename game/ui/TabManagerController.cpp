/*
 * Subscribes to the show events of its tabs and answers each by hiding the others and showing the
 * one that asked. The default tab goes through the same path at start.
 */
#include "game/ui/TabManagerController.h"

void TabManagerController::Start() {
    for (auto& t : tabControllers)
        if (TabController* tab = t.Get())
            showSubs_.push_back(tab->onShowEvent.Listen(this, &TabManagerController::OnShowTab));
    ShowTab(defaultTab);
}

void TabManagerController::ShowTab(int32_t) {
    // Out of range: no tab is shown, as the set's failure rule asks.
    if (defaultTab < 0 || static_cast<size_t>(defaultTab) >= tabControllers.size()) return;
    // A dead reference passes null, which matches no tab, so none is shown.
    OnShowTab(tabControllers[static_cast<size_t>(defaultTab)].Get());
}

void TabManagerController::OnShowTab(TabController* showTab) {
    // Drops a show request raised during the loop, for example by a hide listener, which would
    // otherwise start a nested switch.
    if (isOnShowTab) return;
    isOnShowTab = true;
    for (auto& t : tabControllers) {
        TabController* tab = t.Get();
        if (!tab) continue;
        if (tab != showTab && tab->IsShowTab()) tab->HideTab();
        else if (tab == showTab && !tab->IsShowTab()) tab->ShowTab();
    }
    isOnShowTab = false;
}
