// Which performers a loop-clock tick restarts: every unmuted one, or only the previewed one.
#pragma once

enum class PlayMusicMode { Normal = 0, Preview = 1 };
