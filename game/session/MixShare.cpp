/*
 * Turns the open stage into a code to share and puts received or kept codes back on a stage.
 * Requested texts wait in an engine-wide queue until Update passes them to Open, which decodes
 * them and picks the music or beats side by the mix's stage kind. A rebuild runs from BeginRebuild
 * to FinishRebuild or AbandonRebuild. While rebuilding_ or offering_ is set, what the stage shows
 * is not yet the player's choice, so it should not replace the kept mix.
 */
#include "game/session/MixShare.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/services/Services.h"
#include "game/beat_mixer/GamePlayModeMixBeats.h"
#include "game/foundation/Observer.h"
#include "game/foundation/ObserverKey.h"
#include "game/foundation/SceneSingleton.h"
#include "game/session/MixPopup.h"
#include "game/stage/LoadLevelController.h"
#include "game/ui/PopupUI.h"

using namespace grooble;
using mix_code::Mix;
using mix_code::StageKind;

namespace {

// Codes asked for before the game scene runs, oldest first.
struct PendingMixCodes {
    std::vector<std::string> texts;
};

constexpr const char* kShareTitle = "Grooble Mix";

}  // namespace

void MixShare::Request(Engine& engine, std::string text) {
    // The queue belongs to the engine, not to a MixShare, so a code can be asked for before this
    // component exists.
    engine.Singleton<PendingMixCodes>().texts.push_back(std::move(text));
}

void MixShare::Start() {
    Ref<MixShare> self(this);
    auto bind = [self](UIButton* b) {
        if (b)
            b->SetUpEvent(
                [self] {
                    if (self.IsAlive()) self->Share();
                },
                true);
    };
    if (LoadLevelController* s = stage.Get()) bind(s->btnShare.Get());
    if (GamePlayModeMixBeats* b = beats.Get()) bind(b->btnShare.Get());
}

void MixShare::OnEnable() {
    stageOpenedSub_ = Observer::Instance().Subscribe(ObserverKey::STAGE_OPENED, this, &MixShare::OnStageOpenedTopic);
    keeper_.Listen(*this);
    keeper_.Keep();  // what changed while it was not listening
}

void MixShare::OnDisable() {
    stageOpenedSub_.Reset();
    keeper_.Stop();
}

void MixShare::OnStageOpenedTopic(const ObserverData& level) {
    if (const auto* id = std::any_cast<std::string>(&level)) OnStageOpened(*id);
}

void MixShare::Update() {
    auto& pending = engine().Singleton<PendingMixCodes>().texts;
    if (!pending.empty()) {
        std::vector<std::string> texts;
        // Swapped out first, so a request made while a mix is opening lands in the emptied queue
        // and waits for the next Update instead of growing the vector being iterated.
        texts.swap(pending);
        for (const std::string& t : texts) Open(t);
    }
}

// --- the stage as a mix ---------------------------------------------------------------------

std::optional<Mix> MixShare::CurrentMix() const {
    if (std::optional<Mix> mix = music_.CurrentMix()) return mix;
    return beats_.CurrentMix();
}

// --- sharing ---------------------------------------------------------------------------------

void MixShare::Share() {
    const std::optional<Mix> mix = CurrentMix();
    if (!mix) return;
    if (mix->Filled() == 0) {
        Notice("Share your mix", "Nothing to share yet: put a character on the stage first.", "");
        return;
    }
    IShareSheet& sheet = Services::Of(engine()).shareSheet();
    Shared shared;
    shared.code = mix_code::Encode(*mix);
    const std::string page = sheet.PageAddress();
    // An empty page address leaves the link empty, and the bare code is then shared and shown in
    // its place.
    if (!page.empty()) shared.link = page + "#mix=" + shared.code;
    shared.outcome = sheet.Share(kShareTitle, shared.link.empty() ? shared.code : "Listen to my mix!", shared.link);
    Log::Info("mix shared: " + shared.code);
    const std::string& what = shared.link.empty() ? shared.code : shared.link;
    std::string message;
    switch (shared.outcome) {
        case ShareOutcome::SheetOpened: message = "Pick where to send your mix."; break;
        case ShareOutcome::Copied:
            message = shared.link.empty()
                          ? "The mix code is on the clipboard. Paste it into the game (Ctrl+V) to open the mix."
                          : "The link to your mix is on the clipboard.";
            break;
        case ShareOutcome::NotShared: message = "Copy this to share your mix:"; break;
    }
    lastShared_ = shared;
    Notice("Share your mix", message, what, true);
}

// --- opening ---------------------------------------------------------------------------------

void MixShare::Notice(const std::string& title, const std::string& message, const std::string& detail, bool copy) {
    auto* popups = DesignPattern::SceneSingleton<PopupUI>::Instance();
    if (!popups) return;
    popups->ShowPopup<MixPopup>(MixPopupData{.title = title, .message = message, .detail = detail, .copy = copy});
}

void MixShare::Refuse(const std::string& message) {
    lastRefusal_ = message;
    Log::Info("mix refused: " + message);
    Notice("Oops!", message, "");
}

bool MixShare::Open(const std::string& text) {
    const std::string code = mix_code::CodeFromText(text);
    const mix_code::Decoded d = mix_code::Decode(code);
    if (!d.mix) {
        Refuse(mix_code::Message(d));
        return false;
    }
    // Cleared before the stage opens the mix, so a refusal raised there is not wiped.
    lastRefusal_.clear();
    return On(d.mix->stage).Open(*d.mix);
}

StageShare& MixShare::On(StageKind kind) {
    if (kind == StageKind::Music) return music_;
    return beats_;
}

// Clears the way for a rebuild on the given stage and returns its run number. The opposite stage
// is left and an earlier rebuild routine is stopped. A routine holding an older number can tell
// from run_ that it has been superseded.
int MixShare::BeginRebuild(StageKind kind) {
    On(kind == StageKind::Music ? StageKind::Beats : StageKind::Music).Leave();
    if (auto* popups = DesignPattern::SceneSingleton<PopupUI>::Instance()) popups->HidePopup<MixPopup>();
    // The offer may have been hidden unanswered, so its flag is dropped here; left set, it would
    // outlast the rebuild.
    offering_ = false;
    rebuilding_ = true;
    StopCoroutine(rebuild_);
    return ++run_;
}

void MixShare::FinishRebuild() {
    rebuilding_ = false;
    rebuild_ = {};
    keeper_.Rebuilt();
}

void MixShare::AbandonRebuild() {
    // The flag has to fall before Keep, which does nothing while the keeper is paused.
    rebuilding_ = false;
    keeper_.Keep();  // the player's own changes meanwhile
}

// --- keeping the last mix --------------------------------------------------------------------

void MixShare::OnStageOpened(const std::string& level) {
    // Comes before the rebuild check so that the keeper follows the new level even then; Keep
    // drops a mix of another level.
    keeper_.Opened(level);
    if (rebuilding_) return;  // a shared or kept mix is being put on this stage
    PlayerPrefs& prefs = PlayerPrefs::Of(engine());
    const std::string key = LastMixKey(level);
    if (!prefs.HasKey(key)) return;
    const mix_code::Decoded d = mix_code::Decode(prefs.GetString(key));
    // A stored code that does not decode, names another level or has nothing placed is passed over
    // silently, with no refusal shown.
    if (!d.mix || d.mix->level != level || d.mix->Filled() == 0) return;
    auto* popups = DesignPattern::SceneSingleton<PopupUI>::Instance();
    if (!popups) return;
    // Marks the question as open, so that changes made behind the popup do not overwrite the
    // stored mix before it is answered.
    offering_ = true;
    Ref<MixShare> self(this);
    const std::string code = prefs.GetString(key);
    popups->ShowPopup<MixPopup>(MixPopupData{.title = "Welcome back",
                                             .message = "Continue your mix?",
                                             .yesLabel = "Yes",
                                             .noLabel = "No",
                                             .onYes =
                                                 [self, code] {
                                                     if (!self.IsAlive()) return;
                                                     self->offering_ = false;
                                                     self->ContinueKept(code);
                                                 },
                                             .onNo =
                                                 [self] {
                                                     if (!self.IsAlive()) return;
                                                     self->offering_ = false;
                                                     // With the question closed, what the player changed
                                                     // behind the popup is now saved over the stored mix.
                                                     self->keeper_.Keep();
                                                 }});
}

void MixShare::ContinueKept(const std::string& code) {
    const mix_code::Decoded d = mix_code::Decode(code);
    // The music side may continue in place on the level already open. When it declines, or the
    // code does not decode, Open takes the full path, including the refusal message.
    if (d.mix && music_.ContinueOnOpenLevel(*d.mix)) return;
    Open(code);  // Mix Beats opens again, with any monster of the mix the player has not saved
}
