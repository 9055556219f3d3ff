// The service that talks to the store's in-app review flow (Services::storeReview): obtains a
// review ticket in advance when it starts, launches the flow with it (a forced request first when
// there is none), drops the ticket after one launch, and opens the store's web page of the game
// (settings "storePageUrlPrefix" + "appPackageId") when the flow cannot be used. One scene
// component that survives scene loads, reached through SceneSingleton<AppRating>; main thread.
#pragma once
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/services/StoreReview.h"

class AppRating : public grooble::Component {
public:
    grooble::IStoreReview* _reviewManager = nullptr;  // Services owns it; taken on first use
    std::optional<grooble::ReviewInfo> _playReviewInfo;
    grooble::RoutineHandle _requestRoutine;

    void RateAndReview();
    grooble::Routine LaunchReview();
    // The store page address: the prefix setting followed by the package identifier.
    std::string StorePageUrl();
    bool advanceRequestRunning() const { return requestRunning_; }

protected:
    void Awake() override;
    void Start() override;

private:
    grooble::Routine InitReview(bool force);
    void DirectlyOpen();

    bool requestRunning_ = false;
};
