#include "game/ui/DropCondition.h"
