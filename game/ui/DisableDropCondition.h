// The condition that refuses every drop: a slot adds it while it holds an item. Main thread only.
#pragma once
#include "game/ui/DropCondition.h"

class DisableDropCondition : public DropCondition {
public:
    bool Check(DraggableComponent*) override { return false; }
};
