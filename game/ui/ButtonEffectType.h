// The kinds of button press effects. Shared by UIButton and its effects; plain values.
#pragma once

enum class ButtonEffectType { Click = 0, Select = 1, Hover = 2 };
