/*
 * Plays keyframed animations on numbered tracks and writes their pose into a skeleton.
 * SetAnimation starts an entry at once or queues it, Update advances the times and starts queued
 * entries that are due, and Apply resets what replaced animations drove, then samples the tracks
 * in ascending order. Where two tracks drive the same property, the higher one therefore wins.
 * Entries point to animations they do not own, so one passed by reference must outlive its entry
 * and the reset that follows its replacement.
 */
#include "engine/skeleton/AnimationState.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/core/Log.h"

namespace grooble {

namespace {
// Index of the last key at or before `time`; 0 when `time` is before every key.
template <typename Key>
size_t KeyAt(const std::vector<Key>& keys, float time) {
    // The keys must be sorted by time. With keys at 0, 1 and 2, times 1 and 1.5 both give index 1.
    // An empty list also gives 0, so callers that index the result need at least one key.
    auto it = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Key& k) { return t < k.time; });
    return it == keys.begin() ? 0 : static_cast<size_t>(it - keys.begin()) - 1;
}

// Fraction of the way from key i to key i + 1 at `time`, shaped by key i's curve.
template <typename Key>
float Mix(const std::vector<Key>& keys, size_t i, float time) {
    const Key& a = keys[i];
    const Key& b = keys[i + 1];
    float span = b.time - a.time;
    // Keys at 1 and 3 with time 1.5 give 0.25 before the curve. Two keys at the same time would
    // divide by zero, so they count as fully passed.
    float x = span > 0 ? (time - a.time) / span : 1.f;
    return a.curve.Apply(x);
}

Vec2 SampleBone(const BoneTimeline& tl, float time) {
    const auto& keys = tl.keys;
    size_t i = KeyAt(keys, time);
    // Holds the first key before the timeline starts and the last one after it ends, which also
    // keeps Mix from reading past the end.
    if (time <= keys[i].time || i + 1 == keys.size()) return {keys[i].x, keys[i].y};
    float m = Mix(keys, i, time);
    return {keys[i].x + (keys[i + 1].x - keys[i].x) * m, keys[i].y + (keys[i + 1].y - keys[i].y) * m};
}

Color SampleColor(const SlotColorTimeline& tl, float time) {
    const auto& keys = tl.keys;
    size_t i = KeyAt(keys, time);
    if (time <= keys[i].time || i + 1 == keys.size()) return keys[i].color;
    float m = Mix(keys, i, time);
    const Color& a = keys[i].color;
    const Color& b = keys[i + 1].color;
    return {a.r + (b.r - a.r) * m, a.g + (b.g - a.g) * m, a.b + (b.b - a.b) * m, a.a + (b.a - a.a) * m};
}
}  // namespace

// Bone keys are relative to the setup pose: rotation and translation are added, scale is
// multiplied. A setup rotation of 30 with a key of 15 gives 45 however often it is applied,
// because nothing builds on the previous frame.
void ApplyAnimation(const Animation& animation, Skeleton& skeleton, float time) {
    const auto& setup = skeleton.data().bones();
    auto& bones = skeleton.bones();
    for (const BoneTimeline& tl : animation.bones) {
        Vec2 v = SampleBone(tl, time);
        Bone& b = bones[tl.bone];
        const BoneData& s = setup[tl.bone];
        switch (tl.property) {
            // Rotation uses only the x channel, blended as a plain number with no wrap: halfway
            // from 350 to 10 is 180.
            case BoneProperty::Rotate: b.rotation = s.rotation + v.x; break;
            case BoneProperty::Translate:
                b.x = s.x + v.x;
                b.y = s.y + v.y;
                break;
            case BoneProperty::Scale:
                b.scaleX = s.scaleX * v.x;
                b.scaleY = s.scaleY * v.y;
                break;
        }
    }
    for (const SlotAttachmentTimeline& tl : animation.attachments) {
        // Attachments switch at their key and do not blend. Before the first key, that key's name
        // already applies.
        int name = tl.keys[KeyAt(tl.keys, time)].name;
        if (skeleton.slots()[tl.slot].attachmentName != name) skeleton.SetAttachment(tl.slot, name);
    }
    for (const SlotColorTimeline& tl : animation.colors) skeleton.slots()[tl.slot].color = SampleColor(tl, time);
}

// Restores only the properties this animation has timelines for, so the rest of the pose stays as
// it is.
void ResetToSetupPose(const Animation& animation, Skeleton& skeleton) {
    const auto& setupBones = skeleton.data().bones();
    const auto& setupSlots = skeleton.data().slots();
    for (const BoneTimeline& tl : animation.bones) {
        Bone& b = skeleton.bones()[tl.bone];
        const BoneData& s = setupBones[tl.bone];
        switch (tl.property) {
            case BoneProperty::Rotate: b.rotation = s.rotation; break;
            case BoneProperty::Translate:
                b.x = s.x;
                b.y = s.y;
                break;
            case BoneProperty::Scale:
                b.scaleX = s.scaleX;
                b.scaleY = s.scaleY;
                break;
        }
    }
    for (const SlotAttachmentTimeline& tl : animation.attachments) {
        skeleton.SetAttachment(tl.slot, setupSlots[tl.slot].attachment);
    }
    for (const SlotColorTimeline& tl : animation.colors) skeleton.slots()[tl.slot].color = setupSlots[tl.slot].color;
}

// With a duration of 2 and a track time of 5, a looping entry is at 1 and a single play holds at
// 2. A loop at an exact multiple is back at 0.
float TrackEntry::AnimationTime() const {
    double duration = animation_->duration;
    if (duration <= 0) return 0;
    if (loop_) return static_cast<float>(std::fmod(trackTime_, duration));
    return static_cast<float>(std::min(trackTime_, duration));
}

int TrackEntry::CompletedLoops() const {
    double duration = animation_->duration;
    // An animation without length counts as completed once as soon as time has moved, looping or
    // not.
    if (duration <= 0) return trackTime_ > 0 ? 1 : 0;
    int loops = static_cast<int>(std::floor(trackTime_ / duration));
    return loop_ ? loops : std::min(loops, 1);
}

AnimationState::AnimationState(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) { assert(data_); }

const TrackEntry* AnimationState::SetAnimation(int track, std::string_view name, bool loop, double delay) {
    const Animation* animation = data_->FindAnimation(name);
    if (!animation) {
        // An unknown name leaves the track and its queued entries as they were.
        Log::Error("Skeleton \"" + data_->name() + "\" has no animation named \"" + std::string(name) + "\"");
        return nullptr;
    }
    return SetAnimation(track, *animation, loop, delay);
}

const TrackEntry* AnimationState::SetAnimation(int track, const Animation& animation, bool loop, double delay) {
    assert(track >= 0);
    auto entry = std::make_unique<TrackEntry>();
    entry->animation_ = &animation;
    entry->loop_ = loop;
    // The entry keeps this address when it later moves from the queue to its track, since only the
    // owning pointer moves. The pointer is good until the entry is replaced or cleared.
    const TrackEntry* made = entry.get();
    if (delay > 0) {
        pending_.push_back({track, delay, std::move(entry)});
    } else {
        Replace(track, std::move(entry));
    }
    return made;
}

void AnimationState::Replace(int track, std::unique_ptr<TrackEntry> entry) {
    if (track >= static_cast<int>(tracks_.size())) tracks_.resize(static_cast<size_t>(track) + 1);
    auto& slot = tracks_[static_cast<size_t>(track)];
    // The reset waits for Apply, where there is a skeleton to reset. Restarting the same animation
    // needs none, because its timelines are all written again.
    if (slot && slot->animation_ != entry->animation_) replaced_.push_back(slot->animation_);
    slot = std::move(entry);
}

void AnimationState::ClearTrack(int track) {
    // Queued entries go too, or one would start later on the cleared track. Nothing is noted for a
    // reset, so the skeleton keeps the last pose written.
    std::erase_if(pending_, [track](const Pending& p) { return p.track == track; });
    if (track >= 0 && track < static_cast<int>(tracks_.size())) tracks_[static_cast<size_t>(track)].reset();
}

void AnimationState::ClearTracks() {
    pending_.clear();
    tracks_.clear();
}

const TrackEntry* AnimationState::GetCurrent(int track) const {
    if (track < 0 || track >= static_cast<int>(tracks_.size())) return nullptr;
    return tracks_[static_cast<size_t>(track)].get();
}

void AnimationState::Update(float deltaSeconds) {
    // A negative delta counts as zero. The scaled step also runs down the delays, so at a
    // timeScale of 2 a delay of 1 lasts half a second.
    double step = static_cast<double>(std::max(deltaSeconds, 0.f)) * timeScale;
    // Runs before queued entries are started, so a new entry does not get this step on top of its
    // overshoot.
    for (auto& entry : tracks_) {
        if (entry) entry->trackTime_ += step;
    }
    // A delayed entry that comes due inside this step has been playing for the overshoot.
    size_t kept = 0;
    for (size_t i = 0; i < pending_.size(); ++i) {
        Pending& p = pending_[i];
        p.remaining -= step;
        if (p.remaining <= 0) {
            // With 0.1 remaining and a step of 0.25 the entry starts at 0.15.
            p.entry->trackTime_ = -p.remaining;
            Replace(p.track, std::move(p.entry));
        } else {
            // Entries still waiting close the gaps in their old order, and the check avoids moving
            // one onto itself. Order matters: of two entries due on one track in the same step,
            // the one queued later ends up playing.
            if (kept != i) pending_[kept] = std::move(p);
            ++kept;
        }
    }
    pending_.resize(kept);
}

void AnimationState::Apply(Skeleton& skeleton) {
    // Timelines address bones and slots by index, so the skeleton must use this very data object,
    // not an equal copy.
    assert(&skeleton.data() == data_.get());
    // Resets come before any sampling; afterwards they would wipe values the current tracks have
    // just written.
    for (const Animation* old : replaced_) ResetToSetupPose(*old, skeleton);
    replaced_.clear();
    for (auto& entry : tracks_) {
        if (entry) ApplyAnimation(*entry->animation_, skeleton, entry->AnimationTime());
    }
}

}  // namespace grooble
