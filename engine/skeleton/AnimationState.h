// Plays animations on a skeleton: numbered tracks, each showing one animation, applied in track order
// (a higher track overrides what a lower one keys). Update only advances time (seconds of game time);
// Apply poses the skeleton. Owned by a skeleton display beside its Skeleton; main thread.
#pragma once
#include <memory>
#include <string_view>
#include <vector>

#include "engine/skeleton/Skeleton.h"

namespace grooble {

// Poses `skeleton` with `animation` at `time` seconds: keyed bone and slot properties only.
void ApplyAnimation(const Animation& animation, Skeleton& skeleton, float time);
// Returns every property `animation` keys to the setup pose.
void ResetToSetupPose(const Animation& animation, Skeleton& skeleton);

class TrackEntry {
public:
    const Animation& animation() const { return *animation_; }
    bool loop() const { return loop_; }
    double trackTime() const { return trackTime_; }  // seconds since the animation was set
    // The time inside the animation: wraps for looping entries, holds the last frame otherwise.
    float AnimationTime() const;
    int CompletedLoops() const;
    bool IsComplete() const { return trackTime_ >= animation_->duration; }

private:
    friend class AnimationState;
    const Animation* animation_ = nullptr;
    bool loop_ = false;
    double trackTime_ = 0;  // double, so hours of looping still wrap on the exact frame
};

class AnimationState {
public:
    explicit AnimationState(std::shared_ptr<const SkeletonData> data);

    const SkeletonData& data() const { return *data_; }

    // Starts `name` on `track` from its first frame. A name the data lacks logs an error naming the
    // skeleton and the animation, leaves the track as it was and returns null. The entry pointer is
    // valid until the track changes.
    // With a `delay` (seconds of Update time) the track keeps what it shows until that much has
    // passed and the new entry then starts as if it had been set that much later, to the
    // sub-frame: a display whose every change is delayed by D shows at time t the pose an
    // undelayed one showed at t - D. The pointer is valid until the track changes.
    const TrackEntry* SetAnimation(int track, std::string_view name, bool loop, double delay = 0);
    const TrackEntry* SetAnimation(int track, const Animation& animation, bool loop, double delay = 0);
    // Stops a track at once, dropping its delayed entries; the pose stays as the track left it
    // (SetToSetupPose resets it).
    void ClearTrack(int track);
    void ClearTracks();
    const TrackEntry* GetCurrent(int track) const;

    void Update(float deltaSeconds);
    // Poses the skeleton; properties the replaced animation of a track keyed go back to setup first,
    // so nothing of an old dance lingers in the new one.
    void Apply(Skeleton& skeleton);

    float timeScale = 1;

private:
    std::shared_ptr<const SkeletonData> data_;
    struct Pending {
        int track;
        double remaining;  // seconds until it takes the track
        std::unique_ptr<TrackEntry> entry;
    };
    void Replace(int track, std::unique_ptr<TrackEntry> entry);

    std::vector<std::unique_ptr<TrackEntry>> tracks_;
    std::vector<Pending> pending_;  // in the order they were set
    std::vector<const Animation*> replaced_;
};

}  // namespace grooble
