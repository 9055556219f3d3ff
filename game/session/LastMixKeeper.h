// Keeps the open level's mix as its last mix under "LastMix_<level>", so opening the level again
// can offer it. It writes when the stage says it changed ("StageChanged" on the event bus: a
// placement, a removal, a mute or a preview), not by rebuilding the mix every frame to compare.
// Owned by MixShare, which holds the subscription's owner; main thread only.
#pragma once
#include <functional>
#include <optional>
#include <string>

#include "engine/core/Subscription.h"
#include "game/foundation/CallBackObserver.h"
#include "game/stage_core/MixCode.h"

namespace grooble {
class Component;
class Engine;
}  // namespace grooble

class LastMixKeeper {
public:
    static constexpr const char* kPrefix = "LastMix_";
    static std::string KeyOf(const std::string& level) { return kPrefix + level; }

    // `current`: the open stage as a mix, none while no stage is open. `paused`: true while a
    // mix is being put on the stage or offered; what the stage shows then is not the player's.
    LastMixKeeper(std::function<std::optional<mix_code::Mix>()> current, std::function<bool()> paused);

    // Hears the stage's changes while `owner` lives and until Stop; writes to its engine's prefs.
    void Listen(grooble::Component& owner);
    void Stop() { changedSub_.Reset(); }

    // A stage opened on `level`: its changes are kept from an empty stage on.
    void Opened(const std::string& level);
    // The stage as it is now, written when it differs from what was kept (a pause that ends
    // catches up with what happened during it).
    void Keep();
    // A mix was put on the stage: kept as the level's last mix whatever was kept before.
    void Rebuilt();

private:
    void OnStageChanged(const grooble::ObserverData&) { Keep(); }
    void Write(const mix_code::Mix& mix);

    grooble::Engine* engine_ = nullptr;  // the owner's, from the first Listen
    std::function<std::optional<mix_code::Mix>()> current_;
    std::function<bool()> paused_;
    std::string level_;                  // the level whose last mix is being kept
    std::optional<mix_code::Mix> kept_;  // what the stage was when last kept
    grooble::Subscription changedSub_;
};
