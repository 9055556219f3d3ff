/*
 * Finds and plays the secret combos of the open level. OnLoopTick drives it: on a loop boundary it
 * continues or ends the current bonus, then starts a queued replay or the first combo whose
 * members all sound. Begin and End stamp times on the tick, while Update compares those stamps
 * with the time being heard, so the scene can start and stop later than the logic does. Found
 * combos are PlayerPrefs keys, which the label, the hints and the replay button read. Update and
 * OnLoopTick both look for a changed level first, as indices into its combos would otherwise go
 * stale.
 */
#include "game/stage/StageCombos.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioEngine.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/skeleton/SkeletonGraphic.h"
#include "game/stage/CharacterItemController.h"
#include "game/stage_core/LevelAsset.h"
#include "game/stage/MusicGameplayManager.h"
#include "game/stage/SoundGameplayItem.h"

using namespace grooble;

std::string StageCombos::BonusText(int found, int total) {
    return "Bonuses " + std::to_string(found) + "/" + std::to_string(total);
}

int StageCombos::FoundCount(const PlayerPrefs& prefs, const LevelAsset& level) {
    int n = 0;
    for (const ComboAsset& c : level.combos) n += prefs.HasKey(c.id) ? 1 : 0;
    return n;
}

// Takes the first combo not found yet and returns its first member missing from the stage: for
// members a, b, c with a on stage, the answer is b. If all are there, it returns the first member.
// Empty when no unfound combo has members.
std::string StageCombos::HintMember(const LevelAsset& level, const std::function<bool(const std::string&)>& found,
                                    const std::vector<std::string>& onStage) {
    for (const ComboAsset& c : level.combos) {
        if (found(c.id) || c.members.empty()) continue;
        for (const std::string& m : c.members)
            if (std::find(onStage.begin(), onStage.end(), m) == onStage.end()) return m;
        return c.members.front();
    }
    return "";
}

const ComboAsset* StageCombos::playing() const {
    // playing_ is -1 when no bonus runs, so a null result also serves as the test for that.
    if (!level_ || playing_ < 0 || playing_ >= int(level_->combos.size())) return nullptr;
    return &level_->combos[size_t(playing_)];
}

std::vector<std::string> StageCombos::Found() const {
    std::vector<std::string> out;
    if (!level_) return out;
    const PlayerPrefs& prefs = PlayerPrefs::Of(engine());
    for (const ComboAsset& c : level_->combos)
        if (prefs.HasKey(c.id)) out.push_back(c.id);
    return out;
}

void StageCombos::Start() {
    if (UIButton* b = bonusButton.Get()) b->SetUpEvent([this] { OnClickBonus(); }, true);
    if (AudioSource* src = phraseSource.Get()) src->SetRoomSend(0);  // the phrase carries its own room
    if (GameObject* s = scene.Get()) s->SetActive(false);
    RefreshLabel();
}

// A bonus must not outlive its stage: leaving the level hides the screen.
void StageCombos::OnDisable() {
    // End must run while level_ is still set, because playing() looks the combo up there. Clearing
    // level_ afterwards makes the next Update or tick open the level afresh.
    if (playing()) End(true);
    if (GameObject* s = scene.Get()) s->SetActive(false);
    shownCombo_ = -1;
    level_ = nullptr;
}

double StageCombos::TickTime() const {
    const Time& t = engine().time();
    // A tick within a fixed step is stamped with that step's time. A tap or Update comes outside
    // one and takes the frame's time.
    return t.inFixedStep ? t.fixedTime : t.time;
}

std::vector<std::string> StageCombos::OnStage() const {
    std::vector<std::string> ids;
    if (MusicGameplayManager* m = manager.Get())
        for (SoundGameplayItem* slot : m->Slots())
            if (CharacterItemController* c = slot->CurrentCharacterItemController(); c && c->Config())
                ids.push_back(c->Config()->id);
    return ids;
}

// Sounding as the tick decides it: not muted, or previewed while a preview is on.
bool StageCombos::AllSounding(const ComboAsset& combo) const {
    MusicGameplayManager* m = manager.Get();
    // A combo without members would pass the loop below unchecked, so it is turned away here.
    if (!m || combo.members.empty()) return false;
    for (const std::string& id : combo.members) {
        bool sounds = false;
        for (SoundGameplayItem* slot : m->Slots()) {
            CharacterItemController* c = slot->CurrentCharacterItemController();
            if (!c || !c->Config() || c->Config()->id != id) continue;
            // During a preview the previewed performers are what is heard, so the mute state is
            // not consulted.
            sounds = m->playMusicMode == PlayMusicMode::Normal ? !c->IsMuted() : c->IsPreview();
        }
        if (!sounds) return false;
    }
    return true;
}

void StageCombos::OnLoopTick() {
    MusicGameplayManager* m = manager.Get();
    if (!m || !isActiveAndEnabled()) return;
    if (m->_levelData != level_) OpenLevel(m->_levelData);
    if (!level_) return;
    if (const ComboAsset* combo = playing()) {
        ++loopsPlayed_;
        // Begin sets the count to 0 on the starting tick. With 2 loops, the next tick makes it 1
        // and the dance goes on, and the one after makes it 2 and the bonus ends.
        const bool through = loopsPlayed_ >= combo->loops;
        // A replay needs no members on stage, so missing ones cannot break it.
        const bool broken = !replay_ && !AllSounding(*combo);
        if (!through && !broken) {
            // The performers have just restarted their own animations on this tick, so the dance
            // has to be set again.
            DanceMembers(*combo);
            return;
        }
        // No return follows: the tick that ends one bonus can also start the next.
        End(!through);
    }
    for (const ComboAsset& c : level_->combos)
        if (!AllSounding(c)) spent_.erase(c.id);
    if (queuedReplay_ >= 0) {
        const int index = queuedReplay_;
        // Cleared before Begin, so that one tap gives one replay. A replay goes ahead of any combo
        // that is complete on this tick.
        queuedReplay_ = -1;
        Begin(index, true);
        return;
    }
    for (size_t i = 0; i < level_->combos.size(); ++i)
        if (!spent_.count(level_->combos[i].id) && AllSounding(level_->combos[i])) {
            Begin(int(i), false);
            return;
        }
    // A replay that played on an empty stage leaves it as it found it.
    if (m->GetCharacterCount() == 0) m->Stop();
}

void StageCombos::Begin(int index, bool replay) {
    const ComboAsset& combo = level_->combos[size_t(index)];
    playing_ = index;
    replay_ = replay;
    loopsPlayed_ = 0;
    // Replays are marked too; otherwise a replayed combo whose members are all sounding would
    // start once more right after it.
    spent_.insert(combo.id);
    if (AudioSource* src = phraseSource.Get()) {
        src->clip = combo.phrase;
        src->SetLoop(false);
        src->SetVolume(1.0f);
        src->Play();
    }
    startFrame_ = AudioEngine::Of(engine()).StampFrame();
    // The loop is rounded to whole frames before it is multiplied, so all loops count the same
    // length. At a rate of 48000, a loop of 6.4 s is 307200 frames, and 2 loops are 614400.
    endFrame_ = startFrame_ + int64_t(combo.loops) * std::llround(double(level_->timeReset) * audio::kSampleRate);
    shownFrom_ = TickTime();
    // Negative means the end is not known yet; End fills it in.
    shownUntil_ = -1;
    shownCombo_ = index;
    ShowScene();
    DanceMembers(combo);
    if (!replay) {
        PlayerPrefs& prefs = PlayerPrefs::Of(engine());
        // The key is written on the first find only. A replay skips this block, so it also leaves
        // the hint and its timer alone.
        if (!prefs.HasKey(combo.id)) {
            prefs.SetInt(combo.id, 1);
            prefs.Save();
            Log::Info("Bonus found " + combo.id);
        }
        hintClock_ = 0;
        hint_.clear();
        RefreshLabel();
    }
    Log::Info("Bonus " + combo.id + (replay ? " replay" : " start"));
}

void StageCombos::End(bool early) {
    // At a tick the stop is stamped on the tick's frame; the clip has ended there anyway when it
    // played through.
    if (AudioSource* src = phraseSource.Get()) src->Stop();
    // A bonus that played through keeps the end frame worked out in Begin; one cut short ends now.
    if (early) endFrame_ = AudioEngine::Of(engine()).StampFrame();
    shownUntil_ = TickTime();
    // shownCombo_ is kept on purpose: the scene still needs it until the heard time reaches
    // shownUntil_.
    playing_ = -1;
    replay_ = false;
}

void StageCombos::DanceMembers(const ComboAsset& combo) {
    MusicGameplayManager* m = manager.Get();
    if (!m || combo.animation.empty()) return;
    for (SoundGameplayItem* slot : m->Slots()) {
        CharacterItemController* c = slot->CurrentCharacterItemController();
        if (!c || !c->Config() || c->IsMuted()) continue;
        if (std::find(combo.members.begin(), combo.members.end(), c->Config()->id) == combo.members.end()) continue;
        // Skeletons without the combo's animation keep the one they are playing.
        if (SkeletonGraphic* g = c->animation.Get(); g && g->FindAnimation(combo.animation))
            g->SetAnimation(0, combo.animation, true);
    }
}

void StageCombos::OnClickBonus() {
    if (!level_ || level_->combos.empty()) return;
    const PlayerPrefs& prefs = PlayerPrefs::Of(engine());
    const int n = int(level_->combos.size());
    int pick = -1;
    for (int k = 1; k <= n && pick < 0; ++k) {
        // Goes round the found combos from the one after the last replay. With 3 combos and
        // lastReplay_ at -1 the order is 0, 1, 2; after 0 it is 1, 2, 0, so a single found combo
        // can be picked again.
        const int i = (lastReplay_ + k) % n;
        if (prefs.HasKey(level_->combos[size_t(i)].id)) pick = i;
    }
    if (pick < 0) return;  // nothing found yet: the label says 0/3
    lastReplay_ = pick;
    // One place, not a queue: a second tap before the tick replaces the first.
    queuedReplay_ = pick;
    MusicGameplayManager* m = manager.Get();
    // A playing stage replays on its grid; an empty one has no clock, so this tap is the tick.
    if (m && m->GetCharacterCount() == 0 && !playing()) {
        m->PlayAllMusic();
        OnLoopTick();
    }
}

void StageCombos::OpenLevel(const LevelAsset* level) {
    // Has to come before level_ changes, since playing_ is an index into the old level's combos.
    if (playing()) End(true);
    level_ = level;
    spent_.clear();
    queuedReplay_ = -1;
    lastReplay_ = -1;
    hintClock_ = 0;
    hint_.clear();
    shownCombo_ = -1;
    if (GameObject* s = scene.Get()) s->SetActive(false);
    RefreshLabel();
}

void StageCombos::RefreshLabel() {
    const int total = level_ ? int(level_->combos.size()) : 0;
    if (UIButton* b = bonusButton.Get()) b->gameObject().SetActive(total > 0);
    if (Text* t = bonusLabel.Get(); t && level_)
        t->SetText(BonusText(FoundCount(PlayerPrefs::Of(engine()), *level_), total));
    if (Text* h = hintLabel.Get()) {
        h->SetText(hint_);
        // An empty hint hides its label, and so clearing hint_ and calling this is enough to
        // remove it.
        h->gameObject().SetActive(!hint_.empty());
    }
}

void StageCombos::ShowScene() {
    if (!level_ || shownCombo_ < 0 || shownCombo_ >= int(level_->combos.size())) return;
    const ComboAsset& combo = level_->combos[size_t(shownCombo_)];
    if (Image* b = backdrop.Get()) {
        b->sprite = combo.backdrop;
        // Without a picture, the backdrop becomes a plain area in the combo's light colour.
        b->color = combo.backdrop ? Color::White() : combo.lightColor;
    }
    if (Image* l = light.Get()) {
        l->sprite = combo.light;
        l->color = combo.lightColor;
    }
    if (Text* t = comboName.Get()) t->SetText(combo.name);
}

void StageCombos::Update() {
    MusicGameplayManager* m = manager.Get();
    if (!m) return;
    if (m->_levelData != level_) OpenLevel(m->_levelData);
    if (!level_) return;
    // The last member gone stops the clock, so no tick would end the bonus.
    const bool clockRuns = m->timeConditionReset && m->timeConditionReset->gameObject().activeSelf();
    if (playing() && !replay_ && !clockRuns) End(true);

    const Time& t = engine().time();
    const double heard = t.MusicPictureTime();
    // With stamps of 10 and 26 s, the scene is up while the heard time runs from 10 to just under
    // 26, even if End has already been called.
    const bool show = shownCombo_ >= 0 && heard >= shownFrom_ && (shownUntil_ < 0 || heard < shownUntil_);
    if (GameObject* s = scene.Get(); s && s->activeSelf() != show) s->SetActive(show);
    if (show)
        if (Image* l = light.Get()) {
            // A flash on every beat of the loop as heard, fading before the next.
            const double beats = level_->beatsPerLoop > 0 ? level_->beatsPerLoop : 16;
            // A loop of 8 s with 16 beats gives 0.5 s a beat.
            const double beat = double(level_->timeReset) / beats;
            const double phase = std::fmod(std::max(0.0, heard - shownFrom_), beat) / beat;
            Color c = level_->combos[size_t(shownCombo_)].lightColor;
            // The alpha is 0.45 on the beat and falls to about 0.13 just before the next.
            c.a = float(0.12 + 0.33 * std::exp(-4.0 * phase));
            l->color = c;
        }

    const PlayerPrefs& prefs = PlayerPrefs::Of(engine());
    // One hint stays up until a combo starts by itself or another level opens, both of which also
    // restart the timer. Once all combos are found there are no more hints.
    if (!hint_.empty() || FoundCount(prefs, *level_) == int(level_->combos.size())) return;
    hintClock_ += t.unscaledDeltaTime;
    if (hintClock_ < hintSeconds) return;
    const std::string id = HintMember(
        *level_, [&prefs](const std::string& k) { return prefs.HasKey(k); }, OnStage());
    // The id stands in when the level has no item with that id or the item has no name.
    std::string name = id;
    for (const auto& item : level_->levelItems)
        if (item->id == id && !item->name.empty()) name = item->name;
    if (!name.empty()) hint_ = "Hint: " + name + " is part of a secret combo";
    RefreshLabel();
}
