// Clips the drawing and the raycast of everything below its object to its rect (the
// bounding box of the rect in frame pixels). Scroll view viewports carry one.
// Owned by its GameObject; main thread only.
#pragma once
#include "engine/core/Component.h"

namespace grooble {

class RectMask2D : public Component {};

}  // namespace grooble
