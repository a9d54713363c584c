/*
 * Holds the registered sources and listeners and moves all sound on from an end-of-frame hook.
 * Each advance first mixes the capture, then glides the music level, then, unless silent, moves
 * the sources and tracks them against the listener. voices builds a snapshot from the same
 * sources, pose and gains, and the capture mixes that snapshot. Entries are handles that can go
 * empty, so every walk tests them, and adding or removing sweeps out the dead ones.
 */
#include "platform/audio/audio_system.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/render/camera.h"

namespace br {

AudioSystem::AudioSystem() : runtime_(&Runtime::current()) {
    hook_ = runtime_->addHook(Phase::EndOfFrame, [this] { advance(runtime_->time().unscaledDeltaTime); });
}

// The hook's lambda holds `this`, so it must be removed before the object goes.
AudioSystem::~AudioSystem() { runtime_->removeHook(hook_); }

AudioSystem& AudioSystem::get() { return Runtime::current().local<AudioSystem>(); }

uint64_t AudioSystem::newVoiceId() {
    static std::atomic<uint64_t> next{1};
    // Relaxed order is enough because only uniqueness matters; no other data is published through
    // the counter.
    return next.fetch_add(1, std::memory_order_relaxed);
}

void AudioSystem::setListenerVolume(float volume) {
    if (!std::isfinite(volume)) {
        Log::warning("AudioListener: ignoring non-finite volume");
        return;
    }
    listenerVolume_ = std::clamp(volume, 0.0f, 1.0f);
}

ListenerPose AudioSystem::listenerPose() const {
    const Transform* t = nullptr;
    for (const auto& h : listeners_)
        if (AudioListener* l = h.get()) {
            t = &l->transform();
            break;
        }
    if (!t)
        if (Camera* cam = mainCamera()) t = &cam->transform();
    if (!t) return {};
    return {t->position(), t->right()};
}

Camera* AudioSystem::mainCamera() const {
    // Finding the main camera walks the whole scene; the one found is kept while it stays in use, and
    // looked for again now and then in case another took over beside it.
    Camera* c = camera_.get();
    // The age counts calls, not frames, and grows only while the kept camera is usable; an
    // unusable one is replaced at once.
    if (!c || !c->isActiveAndEnabled() || ++cameraAge_ >= 30) {
        c = Camera::main();
        camera_ = c;
        cameraAge_ = 0;
    }
    return c;
}

bool AudioSystem::silent() const {
    // The game's own pause and the focus pause are kept apart, so neither undoes the other.
    return listenerPaused_ || !runtime_->hasFocus();
}

void AudioSystem::duckMusic(float depth) {
    // Taking the maximum makes the order of callers irrelevant.
    if (std::isfinite(depth)) duckWish_ = std::max(duckWish_, std::clamp(depth, 0.0f, 1.0f));
}

void AudioSystem::advance(double seconds) {
    // Mixed before the sources move, so this stretch is heard from where they stood at its start.
    // It also runs while silent, with no voices, so a pause keeps its length in the capture.
    if (capture_) captureFrame(seconds);
    if (std::isfinite(seconds) && seconds > 0.0) {
        const float target = 1.0f - duckWish_;
        const double tau = target < musicGain_ ? 0.3 : 1.5;
        // The exponential step makes the glide independent of frame rate. With tau 0.3, a full
        // duck covers about 63 % of the way in 0.3 s, whether in one frame or twenty.
        musicGain_ += (target - musicGain_) * static_cast<float>(1.0 - std::exp(-seconds / tau));
    }
    // Wishes last one advance, so whoever wants the music low must ask every frame. Because this
    // precedes the silent check, the level keeps gliding during a pause.
    duckWish_ = 0.0f;
    if (silent()) return;
    const ListenerPose pose = listenerPose();
    for (const auto& h : sources_)
        if (AudioSource* s = h.get()) {
            s->advance(seconds);
            s->track(pose.position, seconds);
        }
}

std::vector<ActiveVoice> AudioSystem::voices() const {
    std::vector<ActiveVoice> out;
    if (silent()) return out;
    const ListenerPose pose = listenerPose();
    for (const auto& h : sources_)
        if (AudioSource* s = h.get()) s->appendVoices(out, listenerVolume_, pose, musicGain_);
    return out;
}

void AudioSystem::startCapture(int sampleRate) {
    capture_ = std::make_unique<Capture>(std::clamp(sampleRate, 8000, 192000));
}

std::vector<float> AudioSystem::stopCapture() {
    std::vector<float> out;
    if (capture_) out = std::move(capture_->samples);
    capture_.reset();
    return out;
}

const std::vector<float>& AudioSystem::captured() const {
    // Lets the function return a reference even without a capture.
    static const std::vector<float> none;
    return capture_ ? capture_->samples : none;
}

void AudioSystem::captureFrame(double seconds) {
    if (!(seconds > 0.0) || !std::isfinite(seconds)) return;
    Capture& c = *capture_;
    // Fractions carry over so rounding never drifts: 0.0101 s at 48000 Hz is 484.8 frames, of
    // which 484 are mixed now and 0.8 is kept.
    c.owed += seconds * c.mixer.sampleRate();
    const int frames = static_cast<int>(std::floor(c.owed));
    if (frames <= 0) return;
    c.owed -= frames;
    // The factor 2 counts both stereo samples of a frame. The test comes before mixing, so the
    // last block may run past the limit; the flag limits the warning to one per capture.
    if (static_cast<double>(c.samples.size()) >= kMaxCaptureSeconds * c.mixer.sampleRate() * 2) {
        if (!c.full) Log::warning("audio capture: full after 600 s; later sound is not kept");
        c.full = true;
        return;
    }
    c.mixer.setVoices(voices());
    const size_t at = c.samples.size();
    c.samples.resize(at + static_cast<size_t>(frames) * 2);
    // The address is taken after the resize, which may move the buffer.
    c.mixer.mix(c.samples.data() + at, frames);
}

size_t AudioSystem::playingSourceCount() const {
    return static_cast<size_t>(std::count_if(sources_.begin(), sources_.end(), [](const auto& h) {
        AudioSource* s = h.get();
        return s && s->isPlaying();
    }));
}

void AudioSystem::addSource(AudioSource* s) {
    std::erase_if(sources_, [](const auto& h) { return !h; });
    sources_.emplace_back(s);
}

void AudioSystem::removeSource(AudioSource* s) {
    // Drops every entry for this source; if it is not listed, only dead handles go.
    std::erase_if(sources_, [s](const auto& h) { return !h || h.get() == s; });
}

void AudioSystem::addListener(AudioListener* l) {
    std::erase_if(listeners_, [](const auto& h) { return !h; });
    listeners_.emplace_back(l);
}

void AudioSystem::removeListener(AudioListener* l) {
    std::erase_if(listeners_, [l](const auto& h) { return !h || h.get() == l; });
}

}  // namespace br
