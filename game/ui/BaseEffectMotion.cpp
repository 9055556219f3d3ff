/*
 * Stores the scales and the target for later use; starts no motion.
 */
#include "game/ui/BaseEffectMotion.h"

void BaseEffectMotion::OnSet(grooble::Vec3 effectFrom, grooble::Vec3 effectTo, grooble::GameObject* objectTarget) {
    scaleFrom = effectFrom;
    scaleTo = effectTo;
    objectMove = objectTarget;
}
