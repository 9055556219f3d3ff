#include "game/menus/LoadingPresenter.h"

#include <algorithm>
#include <utility>

#include "engine/assets/AssetCatalogue.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Tween.h"
#include "game/foundation/SceneSingleton.h"
#include "game/services/AutoNetworkChecker.h"
#include "game/stage_core/StageContent.h"

using namespace grooble;

namespace {
constexpr Vec3 kIconStart{-202, 2, 0};  // UI units, along the bar
constexpr float kIconEndX = 215;        // UI units
}  // namespace

void LoadingPresenter::Awake() {
    engine().DontDestroyOnLoad(gameObject());
    if (!canvas) canvas = gameObject().GetComponentInChildren<Canvas>(true);
}

void LoadingPresenter::Start() {
    const double head = engine().Singleton<LoadingHeadStart>().seconds;
    headFill_ = duration > 0 && head > 0 ? std::min(kMaxHeadStart, float(head / duration)) : 0.f;
    menuContentLate_ = AssetCatalogue::Of(engine()).GroupStatus(kMenuGroup).state != ContentState::Ready;
    OnLoadSceneGame(0);
}

void LoadingPresenter::OnLoadSceneGame(float timeLoad) {
    phase_ = Phase::Bar;
    // From where the head start puts it (the first run only); the rest fills at the bar's speed.
    const float from = std::exchange(headFill_, 0.f);
    const float rest = duration * (1 - from);
    if (loadingProgress) loadingProgress->SetFillAmount(from);
    if (icon)
        icon->transform().SetLocalPosition(
            {kIconStart.x + (kIconEndX - kIconStart.x) * from, kIconStart.y, kIconStart.z});
    if (canvas) canvas->SetEnabled(true);

    // The load starts only when the bar is full, whatever happens to the icon.
    Ref<LoadingPresenter> self(this);
    Ref<Image> bar = loadingProgress;
    DOValue(this, from, 1, rest,
            [bar](float v) {
                if (bar) bar->SetFillAmount(v);
            })
        .SetEase(Ease::Linear)
        .OnComplete([self, timeLoad] {
            if (self.IsAlive()) self->StartCoroutine(self->LoadYourAsyncScene(timeLoad));
        });
    if (icon) DOLocalMoveX(icon->gameObject(), kIconEndX, rest).SetEase(Ease::Linear);
}

// The menu's content, where it arrives during the bar: the game scene builds from it, so it
// must be here, and its atlases decoded off the main thread rather than in the build's frame.
Routine LoadingPresenter::WaitForMenuContent() {
    phase_ = Phase::Content;
    AssetCatalogue& catalogue = AssetCatalogue::Of(engine());
    double failedFor = 0;  // seconds of real time since the group failed
    for (;;) {
        const ContentGroupStatus status = catalogue.GroupStatus(kMenuGroup);
        if (status.state == ContentState::Ready) break;
        if (status.state == ContentState::Failed) {
            failedFor += engine().time().unscaledDeltaTime;
            if (GameObject* n = offlineNotice.Get(); n && !n->activeSelf()) n->SetActive(true);
            if (failedFor >= kMenuRetrySeconds) {
                failedFor = 0;
                catalogue.RetryGroup(kMenuGroup);
            }
        }
        co_await NextFrame();
    }
    if (GameObject* n = offlineNotice.Get(); n && n->activeSelf()) n->SetActive(false);
    if (catalogue.FindFile(StageContent::kCataloguePath)) StageContent::RequestAtlases(engine());
    while (StageContent::AtlasesDecoding(engine())) co_await NextFrame();
}

Routine LoadingPresenter::LoadYourAsyncScene(float timeLoad) {
    if (std::exchange(menuContentLate_, false)) co_await WaitForMenuContent();
    phase_ = Phase::Loading;
    AsyncOperation& asyncLoad = engine().LoadSceneAsync(kGameScene);
    asyncLoad.allowSceneActivation = false;
    double waitedOffline = 0;  // seconds of real time the loaded scene has waited for a connection
    auto showNotice = [this](bool show) {
        if (GameObject* n = offlineNotice.Get(); n && n->activeSelf() != show) n->SetActive(show);
    };
    while (!asyncLoad.isDone) {
        if (asyncLoad.progress >= 0.9f) {
            phase_ = Phase::Waiting;
            AutoNetworkChecker* checker = DesignPattern::SceneSingleton<AutoNetworkChecker>::Instance();
            const bool connected = checker && checker->IsHasNetworkConnected();
            if (connected) asyncLoad.allowSceneActivation = true;
            waitedOffline = connected ? 0 : waitedOffline + engine().time().unscaledDeltaTime;
            showNotice(!connected && waitedOffline >= kOfflineNoticeSeconds);
        }
        co_await NextFrame();
    }
    showNotice(false);
    co_await WaitForSeconds(timeLoad);
    if (canvas) canvas->SetEnabled(false);
    phase_ = Phase::Done;
}
