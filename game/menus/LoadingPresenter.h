// The loading screen: fills its bar for `duration` seconds while the icon travels along it,
// then loads "GamePlay" with activation held back and lets it activate once the load stands
// at 0.9 and the connectivity probe reports a connection; then hides its canvas. Survives the
// scene switch (the object stays, hidden). Lives in the "Loading" scene; main thread only.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"

class LoadingPresenter : public grooble::Component {
public:
    static constexpr const char* kGameScene = "GamePlay";

    grooble::Ref<grooble::Image> loadingProgress;  // filled image, 0..1
    grooble::Ref<grooble::Image> icon;
    float duration = 2;  // seconds
    // The screen's own canvas; taken from this object or its children when not set.
    grooble::Ref<grooble::Canvas> canvas;

    void OnLoadSceneGame(float timeLoad);
    grooble::Routine LoadYourAsyncScene(float timeLoad);

    // Where the sequence stands (state dumps and tests).
    enum class Phase { Idle, Bar, Loading, Waiting, Done };
    Phase phase() const { return phase_; }

protected:
    void Awake() override;
    void Start() override;

private:
    Phase phase_ = Phase::Idle;
};
