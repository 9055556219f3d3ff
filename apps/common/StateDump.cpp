/*
 * Turns the running game into one JSON object for scripts and tests. DumpState puts together a
 * caller's head, a game summary, the object list, the preferences and the mixer's voices; the
 * summary in turn calls a helper for each mode or screen part it finds. The helpers look live
 * objects up in the engine afresh on each call and keep nothing between calls. A part that is not
 * there is mostly left out or written as null, so a reader has to allow for missing keys. Keys
 * keep the order in which they are first written, because the JSON type is the ordered one.
 */
#include "apps/common/StateDump.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "engine/audio/AudioEngine.h"
#include "engine/core/GameObject.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRenderer.h"
#include "engine/ui/UiScene.h"
#include "game/foundation/SoundController.h"
#include "game/foundation/GameDataController.h"
#include "game/foundation/JsonRecord.h"
#include "game/menus/LoadingPresenter.h"
#include "game/monster_mixer/GamePlayModeMixMonsters.h"
#include "game/monster_mixer/PartCharacterDrag.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/ui/Camera.h"
#include "game/services/AutoNetworkChecker.h"
#include "game/beat_mixer/CharacterMixController.h"
#include "game/beat_mixer/CharactersModeMixBeatsController.h"
#include "game/beat_mixer/GamePlayModeMixBeats.h"
#include "game/beat_mixer/ItemCharacterMix.h"
#include "game/beat_mixer/SoundMixItem.h"
#include "game/stage/CharacterItemController.h"
#include "game/stage_core/DataController.h"
#include "game/stage_core/GroobleLevelItem.h"
#include "game/stage_core/LevelAsset.h"
#include "game/stage/LoadLevelController.h"
#include "game/stage/MusicGameplayManager.h"
#include "game/stage/SoundGameplayItem.h"
#include "game/session/MixPopup.h"
#include "game/session/MixShare.h"
#include "game/stage_core/SlotAdLock.h"
#include "game/stage_core/StageRecorder.h"
#include "game/session/OpenStage.h"
#include "game/session/StageDescription.h"
#include "game/stage/StageCombos.h"
#include "engine/ui/KeyboardFocus.h"
#include "game/ui/BasePopup.h"
#include "game/ui/SaveNotice.h"

using namespace grooble;
using ojson = nlohmann::ordered_json;

namespace {

// The class name without its namespace: grooble::Image gives "Image". The demangler allocates its
// result with malloc, hence the free in the deleter; when it fails, the raw type name is used
// instead.
std::string Demangle(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string s = status == 0 && name ? name.get() : type.name();
    // Namespaces say nothing to a script author.
    if (auto colon = s.rfind("::"); colon != std::string::npos) s = s.substr(colon + 2);
    return s;
}

// Rounds to the nearest hundredth, halves away from zero: 0.126 becomes 12.6, then 13, then 0.13.
// This keeps tiny float differences out of the dump.
float Round2(float v) { return float(std::lround(double(v) * 100.0)) / 100.f; }

// Screen pixels (origin bottom-left) of a rect object drawn by an overlay canvas; false for
// anything else.
bool ScreenRect(GameObject& g, Rect& out) {
    if (!g.transform().isRect) return false;
    Canvas* canvas = g.GetComponentInParent<Canvas>();
    // The root canvas decides, not the nearest one: a nested canvas is drawn the way its root is.
    if (!canvas || canvas->rootCanvas()->renderMode != RenderMode::ScreenSpaceOverlay) return false;
    Rect r = g.transform().rect();
    // The result is the upright box around the four transformed corners, so a rotated object gets
    // a larger or turned box. A rect of 100 x 20 turned by 90 degrees comes out as 20 x 100.
    Affine2 m = g.transform().WorldMatrix();
    Vec2 p[4] = {m.Apply({r.x, r.y}), m.Apply({r.xMax(), r.y}), m.Apply({r.x, r.yMax()}),
                 m.Apply({r.xMax(), r.yMax()})};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Vec2& q : p)
        x0 = std::min(x0, q.x), x1 = std::max(x1, q.x), y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
    out = {x0, y0, x1 - x0, y1 - y0};
    return true;
}

// Three plain numbers in braces make a JSON array, such as [1.5, 2.0, 0.0].
ojson Vec3Json(Vec3 p) { return {Round2(p.x), Round2(p.y), Round2(p.z)}; }

// The Mix Monsters view, found open or closed.
GamePlayModeMixMonsters* MixMonstersMode(Engine& engine) {
    // The second argument lets the search find an inactive view too. The result is null when the
    // scene has no such view, or when the view lacks the component.
    GameObject* view = engine.FindByPath("Canvas/MixMonstersView", true);
    return view ? view->GetComponent<GamePlayModeMixMonsters>() : nullptr;
}

// Also called while the view is closed; "open" tells the two cases apart.
ojson DumpMixMonsters(Engine& engine, GamePlayModeMixMonsters& mode) {
    ojson m;
    m["open"] = mode.gameObject().activeInHierarchy();
    m["step"] = mode.currentStep();
    m["steps"] = mode.stepCount();
    const int step = mode.currentStep();
    // The step may lie outside the data. With four parts, steps 0 to 3 get a type and a label; for
    // -1 or 4 both keys are left out.
    if (mode.dataModeMixMonsters && step >= 0 && step < int(mode.dataModeMixMonsters->dataParts.size())) {
        const PartElementData& main = mode.dataModeMixMonsters->dataParts[size_t(step)].partDataMain;
        m["stepType"] = EnumName(main.idPart);
        m["stepLabel"] = main.partName;
    }
    // Both arms are wrapped in ojson because a conditional needs one common type; null means no
    // pick.
    m["lastPick"] = mode.endPartElementDataSelected ? ojson(mode.endPartElementDataSelected->partName) : ojson(nullptr);
    m["next"] = mode.nextButton && mode.nextButton->gameObject().activeInHierarchy();
    m["done"] = mode.doneButton && mode.doneButton->gameObject().activeInHierarchy();
    m["hintArmed"] = mode.isCanShowHint;
    m["revealing"] = mode.revealsRunning() > 0;
    ojson items = ojson::array();
    // An item that no longer exists is skipped. "selected" is not read from a flag but worked out
    // from the picture: it is true when the item currently shows its first selected sprite.
    for (const auto& ref : mode.lstItemPartControl)
        if (ItemPartControl* item = ref.Get())
            items.push_back({{"name", item->dataInit.partName},
                             {"path", item->gameObject().Path()},
                             {"shown", item->gameObject().activeInHierarchy()},
                             {"locked", item->isLocked()},
                             {"selected", item->image && item->image->sprite == item->partSpritesSelected[0]}});
    m["items"] = items;
    // "picks" is the short form, part type to picked name, and holds only parts that have a pick.
    // "parts" lists every living part in order. If two parts shared a type, "picks" would keep the
    // later one while "parts" showed both.
    ojson picks = ojson::object();
    ojson parts = ojson::array();
    // Without a character view both stay empty, but the keys are still written.
    if (CharactersMixController* view = mode.charactersMixControllerClone.Get()) {
        for (const auto& ref : view->parts) {
            PartCharacterControl* part = ref.Get();
            if (!part) continue;
            ojson p;
            p["type"] = EnumName(part->partType);
            p["path"] = part->gameObject().Path();
            p["pick"] = part->GetPartData() ? ojson(part->GetPartData()->partName) : ojson(nullptr);
            p["position"] = Vec3Json(part->transform().localPosition);
            // Only draggable parts get this key, so its absence means the part is of another kind,
            // not that it is blocked.
            if (auto* drag = dynamic_cast<PartCharacterDrag*>(part))
                p["touchable"] = drag->Collider() && drag->Collider()->enabled();
            // The name of the animation on track 0. No skeleton, no animation state or an empty
            // track leaves the key out.
            if (SkeletonAnimation* s = part->skeletonAnimation.Get(); s && s->animationState())
                if (const TrackEntry* t = s->animationState()->GetCurrent(0)) p["dance"] = t->animation().name;
            if (part->GetPartData()) picks[EnumName(part->partType)] = part->GetPartData()->partName;
            parts.push_back(std::move(p));
        }
    }
    m["picks"] = picks;
    m["parts"] = parts;
    // Written only when there is a main camera.
    if (Camera* cam = Camera::main(engine))
        m["camera"] = {{"size", Round2(cam->orthographicSize)}, {"position", Vec3Json(cam->transform().position())}};
    return m;
}

}  // namespace

ojson DumpObjects(Engine& engine) {
    ojson list = ojson::array();
    // Must come before the walk: the rects below are read from the transforms, and a pending
    // layout change would otherwise show old places.
    RefreshLayout(engine);
    ForEachInHierarchyOrder(engine, [&](GameObject& g) {
        ojson o;
        o["path"] = g.Path();
        ojson components = ojson::array();
        // A destroyed component can still be in the list, so it is filtered out here.
        for (auto& c : g.components())
            if (!c->IsDestroyed()) {
                // typeid on a reference to a polymorphic object gives its real class, so the list
                // says "Image" and not "Component".
                const Component& component = *c;
                components.push_back(Demangle(typeid(component)));
            }
        o["components"] = components;
        Rect r;
        // Each object gets exactly one of the two keys: "rect" in screen pixels for overlay UI,
        // "position" in world units for the rest. The numbers of one cannot be compared with the
        // other's.
        if (ScreenRect(g, r)) o["rect"] = {Round2(r.x), Round2(r.y), Round2(r.width), Round2(r.height)};
        else {
            const Vec3 p = g.transform().position();
            o["position"] = {Round2(p.x), Round2(p.y), Round2(p.z)};
        }
        // A null sprite means an Image without a picture; no "sprite" key means no Image at all.
        // The fill is given only for the Filled type.
        if (auto* img = g.GetComponent<Image>()) {
            o["sprite"] = img->sprite ? ojson(img->sprite->name) : ojson(nullptr);
            if (img->type == Image::Type::Filled) o["fill"] = Round2(img->fillAmount());
        }
        if (auto* text = g.GetComponent<Text>()) o["text"] = text->text;
        list.push_back(std::move(o));
    });
    return list;
}

namespace {
// The secret combos of the open level: the bonus playing (or "idle"), its frames, the found ones.
ojson DumpBonus(const StageCombos& combos) {
    // The level must not be null, as its combos are read without a check; DumpGameSummary tests it
    // before calling.
    const ComboAsset* playing = combos.playing();
    ojson all = ojson::array();
    for (const ComboAsset& c : combos.level()->combos) all.push_back(c.id);
    return {{"state", playing ? (combos.replaying() ? "replay" : "playing") : "idle"},
            {"combo", playing ? ojson(playing->id) : ojson(nullptr)},
            {"startFrame", combos.startFrame()},
            {"endFrame", combos.endFrame()},
            {"found", combos.Found()},
            {"combos", all},
            {"label", StageCombos::BonusText(int(combos.Found().size()), int(all.size()))},
            {"hint", combos.hint()}};
}

// The slots of a stage, each with its performer (a character, or a monster with its beat and
// voice) or its lock.
ojson DumpSlots(const OpenStage& stage) {
    // Serves both kinds of stage. The kind picks the key that names the performer, "monster" or
    // "character", and which further keys are written.
    const bool beats = stage.kind == mix_code::StageKind::Beats;
    const char* who = beats ? "monster" : "character";
    ojson slots = ojson::array();
    int index = 0;
    for (const OpenStageSlot& slot : stage.slots) {
        ojson e;
        // Counts empty and locked slots too, so the index is the slot's place in the stage's list
        // and not the number of the performer.
        e["index"] = index++;
        e["path"] = slot.slot->Path();
        // A performer that has not been configured yet is reported like an empty slot.
        if (StagePerformerCore* p = slot.performer; p && slot.configured) {
            if (beats) {
                e[who] = slot.monster->id;
                e["beat"] = slot.beat;
            } else {
                e[who] = slot.configId;
            }
            e["muted"] = p->IsMuted();
            e["preview"] = p->IsPreview();
            e["variation"] = p->soundIndex;  // the one the next tick plays: 1 main, 2 alternate
            // Source details are given for beats stages only, and only while the performer has an
            // audio source.
            if (AudioSource* src = p->audioSource.Get(); src && beats)
                e["audio"] = {
                    {"clip", src->clip.name()}, {"startFrame", src->startFrame()}, {"volume", Round2(src->volume())}};
        } else {
            // The performer key is still written, as null, so a script can test it on any slot.
            // "locked" appears only with a lock: true on a beats stage, the character's id on the
            // other kind.
            e[who] = nullptr;
            if (slot.lock) e["locked"] = beats ? ojson(true) : ojson(slot.lock->characterId);
        }
        slots.push_back(std::move(e));
    }
    return slots;
}

// The open Mix Beats mode: palette (saved order), slots with their monsters, the loop clock.
ojson DumpMixBeats(GamePlayModeMixBeats& mode) {
    ojson o;
    ojson palette = ojson::array();
    // Palette entries without a living item or without monster info are left out, so the list can
    // be shorter than lstItems.
    for (auto& ref : mode.lstItems)
        if (ItemCharacterMix* item = ref.Get(); item && item->charactersMixInfo)
            palette.push_back({{"id", item->charactersMixInfo->id},
                               {"beat", item->charactersMixInfo->soundID},
                               {"onStage", item->isOnStage()}});
    o["palette"] = palette;
    if (GameObject* c = mode.container.Get()) o["paletteHeight"] = c->rect().sizeDelta.y;
    o["emptyState"] = mode.emptyState && mode.emptyState->activeSelf();
    CharactersModeMixBeatsController* manager = mode.modeMixBeatsController.Get();
    // Without a controller the answer ends here, with the palette and the empty state but no slots
    // or clock.
    if (!manager) return o;
    o["playMusicMode"] = manager->playMusicMode == PlayMusicMode::Preview ? "Preview" : "Normal";
    o["resetting"] = manager->isResetting();
    o["previewBackdrop"] = manager->bgPreviewObject && manager->bgPreviewObject->activeSelf();
    o["slots"] = DumpSlots(OpenStageOf(mode));
    // Elapsed and target are written unrounded, so a script can compare them exactly.
    if (TimeCondition* clock = manager->timeConditionReset.Get())
        o["loopClock"] = {
            {"running", clock->isRunning()}, {"elapsed", clock->timeCurrentValue()}, {"target", clock->timeTarget}};
    return o;
}
}  // namespace

namespace {
// The stage as a share code, the last code shared, the last refusal and an open mix popup.
ojson DumpMixShare(Engine& engine, MixShare& share) {
    ojson o;
    // The code is built from the stage as it is now, while "shared" below keeps the code of the
    // last share; the two differ once the stage changes.
    const std::optional<mix_code::Mix> mix = share.CurrentMix();
    o["code"] = mix ? ojson(mix_code::Encode(*mix)) : ojson(nullptr);
    if (const auto& shared = share.lastShared()) {
        // Indexed by the outcome's number, so the names must stay in the order of the enum.
        static const char* kOutcomes[] = {"sheet", "copied", "notShared"};
        o["shared"] = {{"code", shared->code}, {"link", shared->link}, {"outcome", kOutcomes[int(shared->outcome)]}};
    }
    o["refusal"] = share.lastRefusal();
    o["rebuilding"] = share.rebuilding();
    o["offering"] = share.offering();
    // Each popup overwrites the same key, so with several open the last one found is shown.
    for (MixPopup* p : engine.FindObjectsOfType<MixPopup>())
        o["popup"] = {{"title", p->shown().title},
                      {"message", p->shown().message},
                      {"detail", p->shown().detail},
                      {"copied", p->copied()}};
    return o;
}
}  // namespace

ojson DumpGameSummary(Engine& engine) {
    ojson s;
    auto* loading = engine.FindObjectOfType<LoadingPresenter>();
    auto* probe = engine.FindObjectOfType<AutoNetworkChecker>();
    auto* stageScreen = engine.FindObjectOfType<LoadLevelController>();
    // A loading screen that is not done wins over a stage, and a stage wins over the menu. An open
    // Mix Monsters view replaces only "menu", so it never hides loading or a stage.
    std::string screen = "menu";
    if (loading && loading->phase() != LoadingPresenter::Phase::Done) screen = "loading";
    else if (stageScreen) screen = "stage";
    GamePlayModeMixMonsters* monsters = MixMonstersMode(engine);
    if (screen == "menu" && monsters && monsters->gameObject().activeInHierarchy()) screen = "mixMonsters";
    s["screen"] = screen;
    s["description"] = DescribeScreen(engine);
    if (auto* focus = engine.GetSubsystem<KeyboardFocus>())
        s["focus"] = {{"path", focus->focused() ? ojson(focus->focused()->Path()) : ojson(nullptr)},
                      {"shown", focus->visible()}};
    if (loading) {
        static const char* kPhases[] = {"idle", "bar", "content", "loading", "waiting", "done"};
        // Phase names follow the enum's order. Without a progress image the fill is 0, the same as
        // an empty bar.
        s["loading"] = {{"phase", kPhases[int(loading->phase())]},
                        {"fill", loading->loadingProgress ? Round2(loading->loadingProgress->fillAmount()) : 0.f}};
    }
    if (probe) s["network"] = {{"connected", probe->IsHasNetworkConnected()}, {"probes", probe->probesFinished()}};
    if (auto* data = engine.FindObjectOfType<DataController>()) s["selectMode"] = data->selectMode;

    // Both objects are needed: the manager supplies the level, mode and clock, the stage screen
    // supplies the slots. If either is missing, the whole "stage" key is left out.
    if (auto* manager = engine.FindObjectOfType<MusicGameplayManager>(); manager && stageScreen) {
        ojson stage;
        stage["level"] = manager->_levelData ? ojson(manager->_levelData->modeId) : ojson(nullptr);
        stage["playMusicMode"] = manager->playMusicMode == PlayMusicMode::Preview ? "Preview" : "Normal";
        stage["slots"] = DumpSlots(OpenStageOf(*stageScreen));
        if (TimeCondition* clock = manager->timeConditionReset.Get())
            stage["loopClock"] = {
                {"running", clock->isRunning()}, {"elapsed", clock->timeCurrentValue()}, {"target", clock->timeTarget}};
        // This test guards DumpBonus, which reads the level's combos directly.
        if (StageCombos* combos = manager->combos.Get(); combos && combos->level()) stage["bonus"] = DumpBonus(*combos);
        s["stage"] = stage;
    }
    if (auto* beats = engine.FindObjectOfType<GamePlayModeMixBeats>()) {
        // Replaces whatever screen was chosen above, "loading" included. The key keeps its early
        // place in the output, since only its value changes.
        s["screen"] = "mixBeats";
        s["mixBeats"] = DumpMixBeats(*beats);
    }
    if (auto* sound = engine.FindObjectOfType<SoundController>(); sound && sound->audioSource) {
        AudioSource& music = *sound->audioSource;
        s["music"] = {{"clip", music.clip.name()},
                      {"volume", Round2(music.volume())},
                      {"playing", music.isPlaying()},
                      {"startFrame", music.startFrame()}};
    }
    // Written whenever the view exists, even closed, so this key alone does not mean the mode is
    // on screen.
    if (monsters) s["mixMonsters"] = DumpMixMonsters(engine, *monsters);
    if (auto* records = engine.FindObjectOfType<GameDataController>();
        records && records->MixCharacterLocalDataSave()) {
        // The list is wrapped in a DataMix so the record serialiser can write it; its text is then
        // parsed again and only the list is kept. The monsters thus appear with the serialiser's
        // own field names.
        DataMix all;
        all.listCharacterMix = records->MixCharacterLocalDataSave()->OnGetCharacterMix();
        s["savedMonsters"] = ojson::parse(json_record::ToJson(all))["listCharacterMix"];
        s["unreadMonsters"] = records->MixCharacterLocalDataSave()->unreadCount();
    }
    if (auto* share = engine.FindObjectOfType<MixShare>()) s["mix"] = DumpMixShare(engine, *share);
    if (auto* recorder = engine.FindObjectOfType<StageRecorder>()) {
        // The same names, in the same order, as the record commands answer with; change both
        // together.
        static const char* kPhases[] = {"idle", "armed", "recording", "finishing", "review"};
        // The frame counts come from the audio engine's recorder, the phase and file from the
        // stage's. The two need not change at the same moment, so "finishing" can go with a count
        // that is still growing.
        const audio::MixRecorder& take = AudioEngine::Of(engine).recorder();
        s["recorder"] = {{"phase", kPhases[int(recorder->phase())]},
                         {"listening", recorder->listening()},
                         {"startFrame", take.beganFrame()},
                         {"frames", take.frames()},
                         {"seconds", Round2(recorder->elapsedSeconds())},
                         {"lostFrames", take.lostFrames()},
                         {"reachedCap", take.reachedCap()},
                         {"file", recorder->FileBaseName()},
                         {"saved", recorder->lastSaved()},
                         {"error", recorder->lastError()}};
    }
    ojson popups = ojson::array();
    // typeid on the dereferenced pointer names the actual popup class, not BasePopup. With no
    // popup the list is empty, and the key is still there.
    for (BasePopup* p : engine.FindObjectsOfType<BasePopup>()) popups.push_back(Demangle(typeid(*p)));
    s["popups"] = popups;
    static const char* kPrefsStatus[] = {"ok", "readOnly", "saveFailing"};
    ojson saving = {{"status", kPrefsStatus[int(PlayerPrefs::Of(engine).status())]}};
    // The notice is added only when its object exists; the status is written either way.
    if (auto* notice = engine.FindObjectOfType<SaveNotice>())
        saving["notice"] = {
            {"showing", notice->isShowing()}, {"shown", notice->timesShown()}, {"text", notice->shownText()}};
    s["saving"] = saving;
    return s;
}

ojson DumpPrefs(Engine& engine) {
    ojson o = ojson::object();
    for (const auto& [key, value] : PlayerPrefs::Of(engine).entries()) {
        const std::string& name = key;  // Clang before 16 cannot capture a structured binding
        // A preference holds one of several types; the visitor writes it as the matching JSON
        // type, so a number stays a number and a text stays a text.
        std::visit([&](const auto& v) { o[name] = v; }, value);
    }
    return o;
}

ojson DumpVoices(Engine& engine) {
    ojson list = ojson::array();
    // One entry for each voice the mixer reports at this moment; silence gives an empty list.
    for (const audio::VoiceInfo& v : AudioEngine::Of(engine).mixer().Voices())
        list.push_back({{"channel", audio::ChannelSlot(v.channel)},
                        {"clip", v.clip},
                        {"startFrame", v.startFrame},
                        {"loop", v.loop},
                        {"oneShot", v.oneShot}});
    return list;
}

// The head's keys come first in the output. A head that already has a key named here, such as
// "game", loses its value to the one written below. The log may be null, and then the key is left
// out.
ojson DumpState(Engine& engine, ojson head, const ojson* log) {
    ojson s = std::move(head);
    s["game"] = DumpGameSummary(engine);
    s["objects"] = DumpObjects(engine);
    s["prefs"] = DumpPrefs(engine);
    if (log) s["log"] = *log;
    s["voices"] = DumpVoices(engine);
    // The mixer's current frame, to measure the voices' start frames against: a voice with
    // startFrame 1000 at mixerFrame 5000 began 4000 frames ago.
    s["mixerFrame"] = AudioEngine::Of(engine).mixer().frame();
    return s;
}
