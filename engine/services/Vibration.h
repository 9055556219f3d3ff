// The phone's vibration service. The web backend maps it to navigator.vibrate; headless and
// tests record the calls. Main thread only.
#pragma once
#include <cstdint>
#include <vector>

namespace grooble {

class IVibration {
public:
    virtual ~IVibration() = default;
    virtual void Vibrate(int64_t milliseconds) = 0;
    virtual void Cancel() = 0;
};

class RecordingVibration final : public IVibration {
public:
    void Vibrate(int64_t milliseconds) override { calls.push_back(milliseconds); }
    void Cancel() override { ++cancels; }
    std::vector<int64_t> calls;
    int cancels = 0;
};

}  // namespace grooble
