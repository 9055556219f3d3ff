// One stage's side of sharing, for the share button and dispatcher (MixShare) on top: the open
// stage as a mix, the check of a mix against what the game has, and putting a checked mix on
// the stage through the calls a player's taps make. MusicStageShare and BeatsStageShare are the
// two; StageShareHost is what they ask of the dispatcher. Main thread only.
#pragma once
#include <optional>
#include <string>

#include "engine/core/Routine.h"
#include "game/stage_core/MixCode.h"

namespace grooble {
class Engine;
class Object;
}  // namespace grooble

class StageShareHost {
public:
    virtual grooble::Engine& ShareEngine() const = 0;
    // What a callback that may come late (content arriving, a rewarded ad) checks is alive.
    virtual const grooble::Object& ShareOwner() const = 0;
    // Says why in a popup; the stage stays as it is.
    virtual void Refuse(const std::string& message) = 0;
    // A checked mix goes onto `kind`: the other stage closed, the popup hidden, an older
    // rebuild ended. Returns the number of this rebuild.
    virtual int BeginRebuild(mix_code::StageKind kind) = 0;
    virtual void RunRebuild(grooble::Routine routine) = 0;
    // False once a newer rebuild has begun.
    virtual bool IsNewest(int run) const = 0;
    // The mix is on the stage, or could not be put there (the player left, or time ran out).
    virtual void FinishRebuild() = 0;
    virtual void AbandonRebuild() = 0;

protected:
    ~StageShareHost() = default;
};

class StageShare {
public:
    static constexpr double kRebuildWaitSeconds = 30;  // unscaled; the slots appear in about 1.4 s

    virtual ~StageShare() = default;
    // The stage as a mix (empty slots at the end left out); none while it is not open.
    virtual std::optional<mix_code::Mix> CurrentMix() const = 0;
    // Empty when the game has everything the mix names; asks for content the mix needs only
    // when it is here already.
    virtual std::string Check(const mix_code::Mix& mix) const = 0;
    // Checks the mix (after its content has arrived, when it is on its way) and puts it on the
    // stage. False when refused at once.
    virtual bool Open(const mix_code::Mix& mix) = 0;
    // Closes the stage when it is open: a mix goes onto the other one.
    virtual void Leave() = 0;
};
