#include "game/ui/DisableDropCondition.h"
