#include "game/scenes/MixBeatsBuilder.h"

#include "engine/core/GameObject.h"

using namespace grooble;

GamePlayModeMixBeats& BuildMixBeatsView(Engine& e, GameObject& canvasRoot) {
    GameObject& view = e.CreateObject({.name = "MixBeatsView", .parent = &canvasRoot, .rect = true});
    auto& mode = view.AddComponent<GamePlayModeMixBeats>();
    view.SetActive(false);
    return mode;
}
