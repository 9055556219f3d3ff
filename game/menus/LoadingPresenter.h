// The loading screen: fills its bar for `duration` seconds while the icon travels along it
// (seconds the platform already spent loading count towards them: LoadingHeadStart),
// then waits for the menu's content where it streams in (the web's "boot" group, which
// downloads during the bar) and for its atlases to decode, loads "GamePlay" with activation
// held back and lets it activate once the load stands at 0.9 and the connectivity probe
// reports a connection (saying so when that wait is long); then hides its canvas. Survives the
// scene switch (the object stays, hidden). Lives in the "Loading" scene; main thread only.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

// Seconds the platform spent loading before the game ran (the web page's download and
// compile): the bar starts that far along, so the whole load takes the bar's duration. Set on
// the engine (Engine::Singleton) before the first frame; 0 where nothing loads first.
struct LoadingHeadStart {
    double seconds = 0;
};

class LoadingPresenter : public grooble::Component {
public:
    static constexpr const char* kGameScene = "GamePlay";

    grooble::Ref<grooble::Image> loadingProgress;  // filled image, 0..1
    grooble::Ref<grooble::Image> icon;
    float duration = 2;  // seconds
    // The bar never starts further along than this, so it always shows some filling.
    static constexpr float kMaxHeadStart = 0.9f;
    // The screen's own canvas; taken from this object or its children when not set.
    grooble::Ref<grooble::Canvas> canvas;
    // Shown while the full bar has waited this long for the connectivity probe, hidden as
    // soon as it reports a connection, so a player offline knows why nothing happens.
    grooble::Ref<grooble::GameObject> offlineNotice;
    static constexpr float kOfflineNoticeSeconds = 3;
    static constexpr const char* kOfflineText = "Waiting for an internet connection...";
    // The content group the menu needs (web/tools/pack.py); Ready at once where nothing streams.
    static constexpr const char* kMenuGroup = "boot";
    // A failed menu group is asked for again this often while the player waits.
    static constexpr float kMenuRetrySeconds = 3;

    void OnLoadSceneGame(float timeLoad);
    grooble::Routine LoadYourAsyncScene(float timeLoad);
    grooble::Routine WaitForMenuContent();

    // Where the sequence stands (state dumps and tests).
    enum class Phase { Idle, Bar, Content, Loading, Waiting, Done };
    Phase phase() const { return phase_; }

protected:
    void Awake() override;
    void Start() override;

private:
    Phase phase_ = Phase::Idle;
    float headFill_ = 0;            // 0..kMaxHeadStart, where the first bar starts
    bool menuContentLate_ = false;  // the menu's group had not arrived when the screen started
};
