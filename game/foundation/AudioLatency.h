// The latency setting: how many milliseconds the picture of the music (dances, beat effects, the
// loop-clock bar, the record timer) is drawn behind game time, so it meets the sound where the
// player hears it. Stored under "AudioLatencyMs"; with nothing stored it follows what the
// platform reports: the clock's look-ahead, the limiter's delay and the device's own output
// latency (the web's outputLatency + baseLatency, the SDL buffer). An offline device reports
// none: nobody hears it, so headless runs draw at game time. Static; main thread.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

namespace grooble {
class Engine;
}

class AudioLatency {
public:
    static constexpr const char* KEY_LATENCY = "AudioLatencyMs";
    static constexpr int kMaxMs = 1000;

    // Milliseconds from frames between a stamp and the moment it is heard (48 kHz), rounded.
    static int DefaultMs(int64_t heardDelayFrames);
    // What the platform reports now, in milliseconds (0 on an offline device).
    static int ReportedMs(grooble::Engine& engine);
    // The stored value, clamped to [0, kMaxMs], or the reported one when none is stored.
    static int Ms(grooble::Engine& engine);
    static bool IsStored(grooble::Engine& engine);
    // Stores `ms` (clamped), writes the store and applies it.
    static void SetMs(grooble::Engine& engine, int ms);
    // Forgets the stored value: the reported one applies again.
    static void UseReported(grooble::Engine& engine);
    // Sets the engine's picture delay from Ms(); the sound service calls it every frame, so a
    // reported latency that changes (the web's look-ahead grows on a slow page) is followed.
    static void Apply(grooble::Engine& engine);
};

// The tap-along test: a clap sounds on every beat, the player taps when it is heard. Each tap's
// distance after the clap it belongs to is one reading; their median is the latency, so a few
// early, late or missed taps do not move it. Plain data; main thread.
class LatencyCalibration {
public:
    static constexpr int kMinTaps = 5;

    // Claps at `firstClap` + k * `beatSeconds` (game seconds: the claps' stamps).
    LatencyCalibration(double firstClap, double beatSeconds);

    // A tap at game time `at`. It belongs to the clap before it, or to the next one when it
    // comes less than a tenth of a beat early. Taps before the first clap are ignored.
    void OnTap(double at);
    const std::vector<double>& offsets() const { return offsets_; }  // seconds, in tap order
    // The median offset in milliseconds (rounded, clamped to [0, AudioLatency::kMaxMs]), once
    // there are kMinTaps taps.
    std::optional<int> ResultMs() const;
    double ClapTime(int k) const { return firstClap_ + k * beat_; }

private:
    double firstClap_;
    double beat_;
    std::vector<double> offsets_;
};
