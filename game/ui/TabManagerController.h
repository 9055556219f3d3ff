// A tab set: keeps one of its tabs shown. It listens to every tab's show event and, on one,
// hides the other shown tabs and shows the asked one, in list order.
// Owned by its GameObject; main thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Subscription.h"
#include "game/ui/TabController.h"

class TabManagerController : public grooble::Component {
public:
    std::vector<grooble::Ref<TabController>> tabControllers;
    int32_t defaultTab = 0;

    // Switches to the tab at defaultTab, whatever index is passed.
    void ShowTab(int32_t index);

protected:
    void Start() override;

private:
    void OnShowTab(TabController* showTab);
    bool isOnShowTab = false;
    std::vector<grooble::Subscription> showSubs_;  // one per tab, ending with this set
};
