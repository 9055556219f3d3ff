// The connectivity probe: fetches testUrl, waits checkInterval seconds after each probe
// finishes, for the life of the run, and keeps the latest answer in one flag that the
// loading screen reads. The fetch goes through the engine's HTTP client (Services); only a
// transfer that worked with a non-error status counts as connected. A scene component that
// survives scene loads; reached through SceneSingleton<AutoNetworkChecker>. Main thread only.
#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

class AutoNetworkChecker : public grooble::Component {
public:
    // Settings key of the probed address (used when testUrl is left empty in the scene).
    static constexpr const char* kProbeUrlSetting = "probeUrl";

    std::string testUrl;
    float checkInterval = 5;  // seconds between the end of one probe and the next

    bool IsHasNetworkConnected() const { return _isHasNetworkConnected; }
    // Probes finished so far (state dumps and tests).
    int probesFinished() const { return probesFinished_; }

protected:
    void Awake() override;
    void Start() override;

private:
    grooble::Routine ProbeLoop();
    grooble::Routine Probe();

    bool _isHasNetworkConnected = false;
    int probesFinished_ = 0;
};
