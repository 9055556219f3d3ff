// The interface every audio output implements: the offline renderer
// (headless), the SDL2 callback device (desktop) and the web backend's ring
// buffer. A device pulls mixed frames from the Mixer on its own schedule and
// tells the clock how far it has got. Start/Stop and position() are called on
// the main thread; the device calls Mixer::Render on its audio thread (or, for
// offline and web, on the main thread when it is pumped).
#pragma once
#include <cstdint>

namespace grooble::audio {

class Mixer;

struct DevicePosition {
    int64_t frames = 0;      // mixer frames rendered so far
    double wallSeconds = 0;  // steady-clock time when `frames` was reached; 0 = not real time
};

class IAudioDevice {
public:
    virtual ~IAudioDevice() = default;
    // Begins pulling from `mixer`; false (and a logged error) when no output can be opened.
    virtual bool Start(Mixer& mixer) = 0;
    // Stops pulling; after it returns the device no longer touches the mixer.
    virtual void Stop() = 0;
    virtual DevicePosition position() const = 0;
    // Frames the device asks for at a time (the clock's look-ahead must exceed it).
    virtual int blockFrames() const = 0;
    // True when the device's own clock drives game time (SDL, web); false when
    // the game drives the device (offline rendering follows simulated time).
    virtual bool realtime() const = 0;
    // Frames between a frame taken from the mixer and the moment it leaves the speaker, as the
    // platform reports it (buffers, the output's own latency); 0 where nothing is known.
    virtual int64_t outputLatencyFrames() const { return 0; }
};

}  // namespace grooble::audio
