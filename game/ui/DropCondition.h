// A rule a DropArea asks before it accepts a dragged item. Plain object owned by whoever made
// it (EquipmentSlot owns its DisableDropCondition); DropArea only lists it. Main thread only.
#pragma once

class DraggableComponent;

class DropCondition {
public:
    virtual ~DropCondition() = default;
    virtual bool Check(DraggableComponent* draggable) = 0;
};
