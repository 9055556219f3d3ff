#include "game/menus/LoadingPresenter.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Tween.h"
#include "game/foundation/SceneSingleton.h"
#include "game/services/AutoNetworkChecker.h"

using namespace grooble;

namespace {
constexpr Vec3 kIconStart{-202, 2, 0};  // UI units, along the bar
constexpr float kIconEndX = 215;        // UI units
}  // namespace

void LoadingPresenter::Awake() {
    engine().DontDestroyOnLoad(gameObject());
    if (!canvas) canvas = gameObject().GetComponentInChildren<Canvas>(true);
}

void LoadingPresenter::Start() { OnLoadSceneGame(0); }

void LoadingPresenter::OnLoadSceneGame(float timeLoad) {
    phase_ = Phase::Bar;
    if (loadingProgress) loadingProgress->SetFillAmount(0);
    if (icon) icon->transform().SetLocalPosition(kIconStart);
    if (canvas) canvas->SetEnabled(true);

    // The load starts only when the bar is full, whatever happens to the icon.
    Ref<LoadingPresenter> self(this);
    Ref<Image> bar = loadingProgress;
    const float from = bar ? bar->fillAmount() : 0.f;
    DOValue(this, from, 1, duration, [bar](float v) {
        if (bar) bar->SetFillAmount(v);
    })
        .SetEase(Ease::Linear)
        .OnComplete([self, timeLoad] {
            if (self.IsAlive()) self->StartCoroutine(self->LoadYourAsyncScene(timeLoad));
        });
    if (icon) DOLocalMoveX(icon->gameObject(), kIconEndX, duration).SetEase(Ease::Linear);
}

Routine LoadingPresenter::LoadYourAsyncScene(float timeLoad) {
    phase_ = Phase::Loading;
    AsyncOperation& asyncLoad = engine().LoadSceneAsync(kGameScene);
    asyncLoad.allowSceneActivation = false;
    while (!asyncLoad.isDone) {
        if (asyncLoad.progress >= 0.9f) {
            phase_ = Phase::Waiting;
            AutoNetworkChecker* checker = DesignPattern::SceneSingleton<AutoNetworkChecker>::Instance();
            if (checker && checker->IsHasNetworkConnected()) asyncLoad.allowSceneActivation = true;
        }
        co_await NextFrame();
    }
    co_await WaitForSeconds(timeLoad);
    if (canvas) canvas->SetEnabled(false);
    phase_ = Phase::Done;
}
