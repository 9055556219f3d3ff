// The Mix Monsters mode: a view of the game scene that walks the player through the steps of
// the monster content, one part type per step (markers, a picker that pops its items in one
// every 0.1 s, Next / Done), assembles the monster in the building view (world space, framed by
// the camera), saves it on Done and opens the completion popup. Restart starts a new monster;
// Back returns to the menu without saving. The content arrives late on the web: opening before
// it is here waits on the content overlay, then builds the content's views and goes on.
// Opened by the home menu; owned by its GameObject; main thread only.
#pragma once
#include <functional>
#include <optional>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/Subscription.h"
#include "game/monster_mixer/CharactersMixController.h"
#include "game/monsters/DataModeMixMonsters.h"
#include "game/monster_mixer/ItemPartControl.h"
#include "game/monster_mixer/PartCharacter.h"
#include "game/ui/UIButton.h"

class ContentWaitOverlay;

class GamePlayModeMixMonsters : public grooble::Component {
public:
    static constexpr int kColumns = 5;
    static constexpr float kRowHeight = 220;    // UI units per picker row
    static constexpr float kPadFull = 200;      // UI units below whole rows
    static constexpr float kPadPartial = 400;   // UI units when the last row is partial
    static constexpr float kRevealStep = 0.1f;  // seconds between items popping in
    static constexpr float kPopSeconds = 0.25f;
    static constexpr const char* kBuildingViewName = "MonsterBuild";

    // The picker content's height for `items` items: whole rows of 5 at 220, plus 200, or 400
    // when a partial row remains.
    static float PickerContentHeight(int items);

    const DataModeMixMonsters* dataModeMixMonsters = nullptr;
    std::vector<grooble::Ref<PartCharacter>> partsUI;
    grooble::Ref<grooble::GameObject> partsContainer;
    grooble::Ref<UIButton> nextButton;  // a NextPartButton in the scene
    grooble::Ref<UIButton> restartButton;
    grooble::Ref<UIButton> settingsButton;
    grooble::Ref<UIButton> doneButton;
    grooble::Ref<UIButton> btnBack;
    const grooble::Template* charactersMixController = nullptr;  // the building view's template
    grooble::Ref<grooble::AudioSource> audioSource;              // the beat preview
    std::vector<grooble::Ref<ItemPartControl>> lstItemPartControl;
    std::function<void(const PartElementData&)> partSelected;  // declared, never used
    int _partIndex = 0;
    bool isCanShowHint = false;
    ObjectState partSelect = ObjectState::Head;
    std::optional<PartElementData> endPartElementDataSelected;
    grooble::Ref<CharactersMixController> charactersMixControllerClone;

    // Scene glue. The building view is drawn in world space, below every canvas, so the view
    // hides the menu while it shows and shows the world backdrop with it.
    grooble::Ref<grooble::GameObject> menuCovered;
    grooble::Ref<grooble::GameObject> worldStage;
    grooble::Ref<ContentWaitOverlay> waitOverlay;
    // Builds what depends on the content (the markers) once it is here; set by the scene.
    std::function<void(GamePlayModeMixMonsters&)> onContentReady;

    void OnReStartNewGame();
    void OnPartSelected(const PartElementData& partElementData);

    int revealsRunning() const { return revealsRunning_; }
    int stepCount() const { return int(partsUI.size()); }
    // The step whose items the picker holds (0-based), or -1 before the first.
    int currentStep() const { return _partIndex - 1; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnMusicSwitched(const grooble::ObserverData&);
    bool EnsureContent();
    void OnNextPart();
    void OnRefreshUI();
    void OnCreatePartsItemByType(ObjectState type);
    ItemPartControl* OnCreateItemPartControl(const grooble::Template& itemPrefab, ObjectState objectType);
    grooble::Routine StartShowItem();
    void OnClickNextPartHandler();
    void OnDoneMixCharacter();
    void OnClickSettingHandler();
    void OnPlaySoundCharacters(const std::string& soundId);
    void OnStopSoundHandler();
    void OnBack();
    void OnRestart();
    void DestroyBuildingView();

    int revealsRunning_ = 0;
    bool previewWanted_ = false;  // a beat is picked and previewing (silent while music is off)
    grooble::Subscription musicSub_;
};
