/*
 * Asks for a rewarded ad when the button is clicked and, once the reward arrives, destroys the
 * lock's object before running the reward callback it copied out.
 */
#include "game/stage_core/SlotAdLock.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "game/foundation/SceneSingleton.h"
#include "game/services/GameAnalytics.h"
#include "game/services/MaxAdsManager.h"

using namespace grooble;

void SlotAdLock::Start() {
    if (UIButton* b = btnAds.Get()) b->SetUpEvent([this] { OnClickAdsHandler(); }, true);
}

void SlotAdLock::OnClickAdsHandler() {
    Ref<SlotAdLock> self(this);
    if (auto* ads = DesignPattern::SceneSingleton<MaxAdsManager>::Instance())
        ads->OnShowRewardAds(
            [self] {
                // The ad outlasts the click, and the lock may be gone by then.
                if (!self.IsAlive()) return;
                auto reward = self->onRewarded;  // placing destroys this lock
                self->engine().Destroy(&self->gameObject());
                if (reward) reward();
            },
            nullptr, kRewardPlacement);
    GameAnalytics::ClickReward(engine(), characterId);
}
