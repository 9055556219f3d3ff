/*
 * Creates the record in Awake; until then MixCharacterLocalDataSave returns null.
 */
#include "game/foundation/GameDataController.h"

#include "engine/core/Engine.h"

void GameDataController::Awake() {
    engine().DontDestroyOnLoad(gameObject());
    mixCharacterLocalData = std::make_unique<MixCharacterLocalData>();
}
