#include "game/beat_mixer/GamePlayModeMixBeats.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/assets/AssetCatalogue.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/LayoutGroup.h"
#include "game/beat_mixer/CharactersModeMixBeatsController.h"
#include "game/beat_mixer/ItemCharacterMix.h"
#include "game/foundation/GameDataController.h"
#include "game/foundation/Observer.h"
#include "game/foundation/ObserverKey.h"
#include "game/foundation/SceneSingleton.h"
#include "game/stage_core/ContentWaitOverlay.h"
#include "game/monsters/MonsterContent.h"
#include "game/stage_core/MenuTapGameController.h"
#include "game/stage_core/MixCode.h"

using namespace grooble;

// Bound at Start: a view built outside a scene build gets its fields after AddComponent.
void GamePlayModeMixBeats::Start() {
    if (UIButton* b = btnClickBackHome.Get()) b->SetUpEvent([this] { OnHideMode(); }, true);
}

float GamePlayModeMixBeats::PaletteHeight(int entries) {
    const int rows = entries / kPaletteColumns;
    // 8 entries give 2 * 330 + 10 = 670; 9 give 2 * 330 + 330 = 990; none give 10.
    return float(rows) * kPaletteRowHeight + (entries % kPaletteColumns == 0 ? kPaletteFullRowsPad : kPaletteRowHeight);
}

bool GamePlayModeMixBeats::isOpen() const { return gameObject().activeSelf(); }

void GamePlayModeMixBeats::OnReStartNewGame() {
    // The performers and palette entries are built from the monster content: wait for it.
    AssetCatalogue& catalogue = AssetCatalogue::Of(engine());
    if (catalogue.GroupStatus(MonsterContent::kGroup).state != ContentState::Ready) {
        if (ContentWaitOverlay* overlay = waitOverlay.Get()) {
            Ref<GamePlayModeMixBeats> self(this);
            overlay->Wait(
                MonsterContent::kGroup, "Mix Beats",
                [self] {
                    if (self.IsAlive()) self->Open();
                },
                [self] {
                    if (self.IsAlive()) self->OnHideMode();
                });
            return;
        }
    }
    Open();
}

void GamePlayModeMixBeats::Open() {
    CharactersModeMixBeatsController* stage = modeMixBeatsController.Get();
    if (stage) stage->OnSetTimeResetPlay(CharactersModeMixBeatsController::kLoopSeconds);
    ClearPalette();
    gameObject().SetActive(true);
    if (stage) stage->OnRefresh();

    // The entries and performers destroyed above go at the end of the frame, still pointing
    // into the list they were made from: it stays alive one opening longer.
    previous_ = std::move(monsters_);
    monsters_.clear();
    if (auto* data = DesignPattern::SceneSingleton<GameDataController>::Instance())
        if (MixCharacterLocalData* saved = data->MixCharacterLocalDataSave()) monsters_ = saved->OnGetCharacterMix();
    monsters_.insert(monsters_.end(), guests.begin(), guests.end());
    GameObject* content = container.Get();
    if (content && characterMixObject) {
        for (const CharactersMixInfo& monster : monsters_) {
            GameObject* g = engine().Instantiate(*characterMixObject, content);
            auto* entry = g ? g->GetComponentInChildren<ItemCharacterMix>(true) : nullptr;
            if (!entry) continue;
            g->SetName("Monster_" + std::to_string(monster.id));  // a stable path per monster
            entry->OnInit(&monster);
            lstItems.emplace_back(entry);
        }
    }
    const int n = int(lstItems.size());
    if (content) content->rect().sizeDelta = {content->rect().sizeDelta.x, PaletteHeight(n)};
    ShowVisibleEntries();
    if (GameObject* empty = emptyState.Get()) empty->SetActive(n == 0);
    Observer::Instance().Notify(ObserverKey::STAGE_OPENED, std::string(mix_code::kBeatsLevel));
}

void GamePlayModeMixBeats::ShowVisibleEntries() {
    GameObject* content = container.Get();
    GameObject* view = content ? content->parent() : nullptr;
    const auto* grid = content ? content->GetComponent<GridLayoutGroup>() : nullptr;
    if (!view || lstItems.empty()) return;
    // Rows counted down from the content's top edge in its own units, from the grid's
    // settings, so the answer holds before the layout pass has placed new entries.
    const int columns = grid ? std::max(1, grid->Columns()) : kPaletteColumns;
    const float padTop = grid ? grid->padding.top : 0;
    const float cell = grid ? grid->cellSize.y : kPaletteRowHeight;
    const float stride = grid ? grid->cellSize.y + grid->spacing.y : kPaletteRowHeight;
    // The viewport's rect in the content's local units.
    const Affine2 toContent = content->transform().WorldMatrix().Inverse() * view->transform().WorldMatrix();
    const Rect v = view->transform().rect();
    float low = std::numeric_limits<float>::max(), high = std::numeric_limits<float>::lowest();
    for (Vec2 corner : {Vec2{v.x, v.y}, Vec2{v.xMax(), v.y}, Vec2{v.x, v.yMax()}, Vec2{v.xMax(), v.yMax()}}) {
        const float y = toContent.Apply(corner).y;
        low = std::min(low, y);
        high = std::max(high, y);
    }
    const float top = content->transform().rect().yMax();
    const float seenFrom = top - high, seenTo = top - low;  // depth below the top edge
    // Row r spans [padTop + r * stride, + cell]: seen when it overlaps [seenFrom, seenTo].
    const double firstRow = std::floor((seenFrom - padTop - cell) / stride) + 1;
    const double lastRow = std::ceil((seenTo - padTop) / stride) - 1;
    for (size_t i = 0; i < lstItems.size(); ++i) {
        ItemCharacterMix* item = lstItems[i].Get();
        if (!item) continue;
        const double row = double(i / size_t(columns));
        const bool seen = row >= firstRow && row <= lastRow;
        if (seen != item->isShown() && (seen || item->isResting())) item->SetShown(seen);
    }
}

void GamePlayModeMixBeats::ClearPalette() {
    // Entries already destroyed elsewhere resolve to null and are passed over.
    for (Ref<ItemCharacterMix>& item : lstItems)
        if (ItemCharacterMix* i = item.Get()) engine().Destroy(&i->gameObject());
    lstItems.clear();
}

void GamePlayModeMixBeats::OnHideMode() {
    ClearPalette();
    // Guests belong to one opening; left here, they would be appended again the next time the mode
    // opens.
    guests.clear();
    if (CharactersModeMixBeatsController* stage = modeMixBeatsController.Get()) stage->ClearStage();
    gameObject().SetActive(false);
    if (auto* bar = DesignPattern::SceneSingleton<MenuTapGameController>::Instance()) bar->OnShow(true);
}
