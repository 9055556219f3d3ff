// A place a dragged item can be dropped on: accepts when every condition agrees (an empty
// list accepts everything) and tells its handlers about the item dropped. The draggable
// finds it on the hit object itself at release. Owned by its GameObject; main thread only.
#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/UiEvent.h"

class DraggableComponent;
class DropCondition;

class DropArea : public grooble::Component {
public:
    // Not owned: each condition belongs to whoever added it and must outlive its listing.
    std::vector<DropCondition*> DropConditions;
    grooble::UiEvent<DraggableComponent*> OnDropHandler;

    bool Accepts(DraggableComponent* draggable) const;
    void Drop(DraggableComponent* draggable);
    void RemoveCondition(DropCondition* condition);
};
