/*
 * Runs one back step; false means there was nothing to do.
 */
#include "apps/common/BackKey.h"

#include "game/session/BackNavigation.h"

bool HandleBackKey(grooble::Engine& engine) { return BackNavigation::Back(engine) != BackNavigation::Result::Nothing; }
