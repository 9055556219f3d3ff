// Opening a shared mix from the page's address: a "#mix=<code>" fragment at start and every
// later hashchange is handed to the game (MixShare::Request), which opens it once the game
// scene runs. Polled once a frame; main thread only.
#pragma once

namespace grooble {
class Engine;
}

void PollMixLink(grooble::Engine& engine);
