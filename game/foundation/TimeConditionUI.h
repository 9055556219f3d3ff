// A timer that drains (Down) or fills (Up) an image's fill amount as the music's time passes.
#pragma once
#include "engine/ui/Image.h"
#include "game/foundation/TimeCondition.h"

enum class TimeConditionType { Down = 0, Up = 1 };

class TimeConditionUI : public TimeCondition {
public:
    grooble::Ref<grooble::Image> coverFiled;  // taken from the object or its children when not set
    TimeConditionType conditionType = TimeConditionType::Down;

    void OnAddListener(std::function<void()> timingCompleted) override;
    // Seconds into the lap as the player hears it: the picture delay behind timeCurrent, still
    // in the end of the previous lap right after a restart on its boundary.
    float DrawnTiming() const;

protected:
    void Awake() override;
    void UpdateTiming() override;
};
