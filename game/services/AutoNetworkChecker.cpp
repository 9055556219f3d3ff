#include "game/services/AutoNetworkChecker.h"

#include <memory>

#include "engine/core/Engine.h"
#include "engine/services/Services.h"
#include "engine/services/Settings.h"

using namespace grooble;

void AutoNetworkChecker::Awake() {
    engine().DontDestroyOnLoad(gameObject());
    if (testUrl.empty()) testUrl = Settings::Of(engine()).GetString(kProbeUrlSetting);
}

void AutoNetworkChecker::Start() { StartCoroutine(ProbeLoop()); }

Routine AutoNetworkChecker::ProbeLoop() {
    for (;;) {
        co_await Probe();
        co_await WaitForSeconds(checkInterval);
    }
}

Routine AutoNetworkChecker::Probe() {
    // Shared with the HTTP callback, which may outlive this component; the request is
    // released with the last owner.
    struct Pending {
        bool done = false;
        bool ok = false;
    };
    auto pending = std::make_shared<Pending>();
    IHttpClient* http = Services::Of(engine()).http();
    if (http && !testUrl.empty()) {
        http->Get(testUrl, [pending](const HttpResult& r) {
            pending->ok = r.Succeeded();
            pending->done = true;
        });
    } else {
        pending->done = true;  // no client or no address: not connected
    }
    // A plain pointer: the frame's `pending` outlives the wait, and GCC 12 mishandles
    // awaiter temporaries that own a shared_ptr.
    const Pending* state = pending.get();
    co_await WaitUntil([state] { return state->done; });
    _isHasNetworkConnected = pending->ok;
    ++probesFinished_;
}
