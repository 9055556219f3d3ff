/*
 * Conditions are asked in list order up to the first refusal, and Drop itself asks none.
 */
#include "game/ui/DropArea.h"

#include <algorithm>

#include "game/ui/DropCondition.h"

bool DropArea::Accepts(DraggableComponent* draggable) const {
    return std::all_of(DropConditions.begin(), DropConditions.end(),
                       [&](DropCondition* c) { return !c || c->Check(draggable); });
}

void DropArea::Drop(DraggableComponent* draggable) { OnDropHandler.Invoke(draggable); }

// Removes one listing: a duplicate stays, and an unlisted condition changes nothing.
void DropArea::RemoveCondition(DropCondition* condition) {
    auto it = std::find(DropConditions.begin(), DropConditions.end(), condition);
    if (it != DropConditions.end()) DropConditions.erase(it);
}
