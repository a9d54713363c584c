/*
 * Turns a race manager's events and its per-frame state into HUD texts and sounds. bindRace
 * subscribes the private handlers; from then on the countdown and start events write the countdown
 * text and set off sounds and music, while update polls the manager for position, lap, checkpoint,
 * time and speed. The two paths meet in startedAt_, which raceStarted stamps and update reads to
 * take "GO!" away. Text handles and the sound managers are looked up at the moment of use and
 * skipped when null, so a scene may leave a widget out.
 */
#include "race/race_hud.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "audio/sound_manager.h"
#include "audio/sound_managers.h"
#include "platform/core/game_object.h"
#include "platform/core/runtime.h"
#include "platform/core/time.h"
#include "platform/racing/race_manager.h"
#include "platform/racing/race_statistics.h"
#include "platform/store/pref_store.h"
#include "platform/ui/widgets.h"
#include "platform/vehicles/car_controller.h"
#include "progress/keys.h"
#include "race/game_manager_race.h"

namespace br {
namespace {

void show(const Handle<Text>& t, std::string s) {
    if (Text* text = t.get()) text->setText(std::move(s));
}

void showObject(const Handle<Text>& t, bool on) {
    if (Text* text = t.get()) text->gameObject()->setActive(on);
}

}  // namespace

// The last two digits are looked at first, because 11, 12 and 13 keep "th" whatever their last
// digit says: 112 gives tens 12 and "112th", while 21 falls through to its last digit and gives
// "21st".
std::string RaceHud::ordinal(int place) {
    const int tens = place % 100;
    const char* suffix = "th";
    if (tens < 11 || tens > 13) {
        switch (place % 10) {
            case 1:
                suffix = "st";
                break;
            case 2:
                suffix = "nd";
                break;
            case 3:
                suffix = "rd";
                break;
            default:
                break;
        }
    }
    return std::to_string(place) + suffix;
}

std::string RaceHud::clock(float seconds) {
    if (!std::isfinite(seconds) || seconds < 0.0f) seconds = 0.0f;
    // Cut off rather than rounded, so the clock never shows a tenth that has not passed: 83.47 s
    // becomes 834 tenths, then 834 / 600 = 1, 83 % 60 = 23 and 834 % 10 = 4, shown as "1:23.4".
    const int tenths = static_cast<int>(seconds * 10.0f);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d:%02d.%d", tenths / 600, (tenths / 10) % 60, tenths % 10);
    return buf;
}

void RaceHud::bindRace() {
    RaceManager* m = race.get();
    if (!m) return;
    m->countdownStarted.add(this, &RaceHud::countdownStarted);
    m->countdownTick.add(this, &RaceHud::countdownTick);
    m->raceStarted.add(this, &RaceHud::raceStarted);
    m->checkpointPassed.add(this, &RaceHud::checkpointPassed);
    m->speedTrap.add(this, &RaceHud::speedTrap);
    m->raceEnded.add(this, &RaceHud::raceEnded);
}

int RaceHud::racerCount() const {
    int n = 0;
    if (const RaceManager* m = race.get())
        for (const auto& h : m->racers) n += h ? 1 : 0;
    return n;
}

// Without a manager, or for an index it has no statistics for, the answer is no, so the checkpoint
// and speed trap sounds stay silent.
bool RaceHud::isPlayer(int racer) const {
    const RaceManager* m = race.get();
    const RaceStatistics* s = m ? m->racer(racer) : nullptr;
    return s && s->isPlayer;
}

// The music starts either here or in raceStarted, depending on musicStart; the two settings
// exclude each other, so one race start does not trigger it twice.
void RaceHud::countdownStarted() {
    SoundManagers* sm = SoundManagers::instance();
    if (sm && sm->musicStart == SoundManagers::MusicStart::BeforeCountdown) sm->StartMusic();
}

void RaceHud::countdownTick(int secondsLeft) {
    show(countdownText, std::to_string(secondsLeft));
    showObject(countdownText, true);
    if (SoundManagers* sm = SoundManagers::instance()) sm->PlayDefaultSound(sm->defaultSounds.countdownSound);
}

void RaceHud::raceStarted() {
    show(countdownText, "GO!");
    showObject(countdownText, true);
    startedAt_ = Time::time();
    if (SoundManagers* sm = SoundManagers::instance()) {
        sm->PlayDefaultSound(sm->defaultSounds.startRaceSound);
        if (sm->musicStart == SoundManagers::MusicStart::AfterCountdown) sm->StartMusic();
    }
}

void RaceHud::checkpointPassed(int racer, int /*checkpoint*/) {
    if (!isPlayer(racer)) return;
    if (SoundManagers* sm = SoundManagers::instance())
        sm->PlayDefaultSound(sm->defaultSounds.checkpointSound);
}

void RaceHud::speedTrap(int racer, float /*kmh*/) {
    if (!isPlayer(racer)) return;
    if (SoundManagers* sm = SoundManagers::instance()) sm->PlayDefaultSound(sm->defaultSounds.speedTrapSound);
}

void RaceHud::raceEnded() {
    const RaceManager* m = race.get();
    // Only a place behind the winner gets the line. It is written before the level controller is
    // called, so the text is ready when the panel opens.
    if (const RaceStatistics* p = m ? m->player() : nullptr; p && p->rank > 1)
        show(failedText, "You finished " + ordinal(p->rank) + " of " + std::to_string(racerCount()));
    if (gameManagerRace* g = gameManagerRace::instance()) g->LevelCongrationPanal();
}

void RaceHud::VolumeChanged(float value) {
    // std::clamp would let NaN through, so a value that is not finite becomes full volume before
    // it can reach the stored preference.
    const float v = std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 1.0f;
    Runtime::current().prefs().setFloat(keys::masterVolume.name, v);
    if (SoundManagers* sm = SoundManagers::instance()) sm->SetVolume();
}

void RaceHud::start() {
    // The race music replaces the menu's and the missions'.
    if (SoundManager* sm = SoundManager::instance())
        for (const Handle<GameObject>* h : {&sm->mainMenuSound, &sm->gamePlaySound})
            if (GameObject* g = h->get()) g->setActive(false);
}

void RaceHud::update() {
    RaceManager* m = race.get();
    if (!m) return;
    // startedAt_ is -1 until a race has started, and the Countdown check keeps the digits visible
    // even if an earlier start left its stamp. With a start at 12.0 and goSeconds 1, the text goes
    // on the first frame later than 13.0.
    if (m->state() != RaceManager::State::Countdown && startedAt_ >= 0.0 &&
        Time::time() - startedAt_ > goSeconds)
        showObject(countdownText, false);
    const RaceStatistics* p = m->player();
    const int racers = racerCount();
    if (p) {
        show(positionText, std::to_string(std::max(1, p->rank)) + "/" + std::to_string(racers));
        const int laps = std::max(1, m->laps);
        // lapsDone counts completed laps, so the running one is one more, capped for the finish:
        // of 3 laps, 0 done shows "Lap 1/3" and 3 done still shows "Lap 3/3".
        show(lapText, "Lap " + std::to_string(std::min(p->lapsDone + 1, laps)) + "/" + std::to_string(laps));
        const int gates = static_cast<int>(m->checkpoints.size());
        const int passed = p->finished ? gates : p->nextCheckpoint;
        show(checkpointText, "Checkpoint " + std::to_string(passed) + "/" + std::to_string(gates));
    }
    // The player's clock freezes at the finish time while the race itself may run on; with no
    // player the race time is shown.
    show(timeText, clock(p && p->finished ? p->finishTime : m->raceTime()));
    if (CarController* car = playerCar.get()) {
        // Hidden at the finish: it no longer drives.
        const float kmh =
            car->gameObject()->activeInHierarchy() ? std::abs(car->forwardSpeed()) * 3.6f : 0.0f;
        // The factor 3.6 turns metres per second into km/h and the absolute value shows reversing
        // as positive: -5 m/s reads "18 km/h". lround has no defined result for NaN or infinity,
        // hence the 0.
        show(speedText, std::to_string(std::isfinite(kmh) ? std::lround(kmh) : 0L) + " km/h");
    }
}

}  // namespace br
