#include "platform/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_system.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"

namespace br {
namespace {
// Sums of frame times can land a hair short of a clip's length.
constexpr double kEndTolerance = 1e-9;

// std::clamp would let NaN through and into the gain or position arithmetic, so a non-finite value
// keeps the current setting.
float clampSetting(float value, float lo, float hi, float current, const char* what) {
    if (!std::isfinite(value)) {
        Log::warning(std::string("AudioSource: ignoring non-finite ") + what);
        return current;
    }
    return std::clamp(value, lo, hi);
}
}  // namespace

void AudioSource::setClip(AudioClipPtr clip) {
    // Setting the same clip again returns early and does not interrupt it.
    if (clip == clip_) return;
    clip_ = std::move(clip);
    // paused_ is left alone because it also holds the one-shots, which outlive a clip change.
    playing_ = false;
    time_ = 0.0;
}

bool AudioSource::canPlay(const char* what) {
    if (isActiveAndEnabled()) return true;
    // The flag is not reset, so each source logs this at most once.
    if (!warnedInactive_) {
        warnedInactive_ = true;
        std::string name = gameObject() ? gameObject()->name() : std::string("?");
        Log::warning(std::string("AudioSource on ") + name + ": cannot " + what +
                     " while the source is disabled or its object inactive");
    }
    return false;
}

void AudioSource::play() {
    if (!clip_) {
        Log::warning("AudioSource on " + (gameObject() ? gameObject()->name() : std::string("?")) +
                     ": play() without a clip");
        return;
    }
    if (!canPlay("play")) return;
    playing_ = true;
    // Since the flag is shared, this also resumes any one-shots that were being held.
    paused_ = false;
    time_ = 0.0;
    // A restart needs a new id; a device tracking positions by id would otherwise carry on from
    // the old place.
    voiceId_ = AudioSystem::newVoiceId();
}

void AudioSource::stop() {
    playing_ = false;
    paused_ = false;
    time_ = 0.0;
    oneShots_.clear();
}

void AudioSource::pause() {
    // Pausing an idle source does nothing, otherwise a one-shot started later would be held at its
    // start.
    if (playing_ || !oneShots_.empty()) paused_ = true;
}

void AudioSource::unPause() { paused_ = false; }

void AudioSource::playOneShot(AudioClipPtr clip, float volumeScale) {
    if (!clip) {
        Log::warning("AudioSource on " + (gameObject() ? gameObject()->name() : std::string("?")) +
                     ": playOneShot() without a clip");
        return;
    }
    if (!canPlay("play a one-shot")) return;
    // A negative scale becomes 0 and a non-finite one 1; there is no upper limit.
    float scale = std::isfinite(volumeScale) ? std::max(0.0f, volumeScale) : 1.0f;
    oneShots_.push_back({AudioSystem::newVoiceId(), std::move(clip), 0.0, scale});
}

bool AudioSource::isPlaying() const { return !paused_ && (playing_ || !oneShots_.empty()); }

void AudioSource::setVolume(float volume) { volume_ = clampSetting(volume, 0.0f, 1.0f, volume_, "volume"); }
void AudioSource::setPitch(float pitch) { pitch_ = clampSetting(pitch, 0.0f, kMaxPitch, pitch_, "pitch"); }
void AudioSource::setSpatialBlend(float blend) {
    spatialBlend_ = clampSetting(blend, 0.0f, 1.0f, spatialBlend_, "spatial blend");
}
void AudioSource::setMinDistance(float metres) {
    minDistance_ = clampSetting(metres, 0.0f, 1e6f, minDistance_, "min distance");
    // The minimum pushes the maximum up: setting 600 against a maximum of 500 makes both 600.
    // setMaxDistance does not push back but stops at the minimum.
    maxDistance_ = std::max(maxDistance_, minDistance_);
}
void AudioSource::setMaxDistance(float metres) {
    maxDistance_ = clampSetting(metres, minDistance_, 1e6f, maxDistance_, "max distance");
}

void AudioSource::setTime(double seconds) {
    double len = clip_ ? clip_->length() : 0.0;
    // Seeking does not start or stop playback; a playing clip placed at its end finishes or wraps
    // on the next advance.
    time_ = std::isfinite(seconds) ? std::clamp(seconds, 0.0, len) : 0.0;
}

GameObject* AudioSource::playClipAtPoint(AudioClipPtr clip, glm::vec3 position, float volume) {
    if (!clip) {
        Log::warning("playClipAtPoint: no clip");
        return nullptr;
    }
    GameObject* go = GameObject::create("One shot audio");
    go->transform().setPosition(position);
    auto* src = go->addComponent<AudioSource>();
    // The pointer is copied, not moved, because the clip's length is read below for the destroy
    // delay.
    src->setClip(clip);
    src->setSpatialBlend(1.0f);
    src->setVolume(volume);
    src->play();
    destroy(go, static_cast<float>(clip->length()));
    return go;
}

void AudioSource::advance(double seconds) {
    // The negated test rejects NaN as well as zero and negative times.
    if (paused_ || !(seconds > 0.0)) return;
    const double dt = seconds * pitch_;
    if (playing_) {
        const double len = clip_ ? clip_->length() : 0.0;
        time_ += dt;
        if (time_ + kEndTolerance >= len) {
            if (loop && len > 0.0) {
                // Keeps the overshoot so loops stay in time: in a 2 s clip, 1.9 s plus 0.25 s
                // continues at 0.15 s.
                time_ = std::fmod(time_, len);
            } else {
                playing_ = false;
                time_ = 0.0;
            }
        }
    }
    for (OneShot& o : oneShots_) o.time += dt;
    // The clip pointer can be followed unchecked because playOneShot refuses null clips.
    std::erase_if(oneShots_, [](const OneShot& o) { return o.time + kEndTolerance >= o.clip->length(); });
}

void AudioSource::track(glm::vec3 listener, double seconds) {
    if (spatialBlend_ <= 0.0f || !gameObject() || !(seconds > 0.0)) {
        lastDistance_ = -1.0f;
        approach_ = 0.0f;
        return;
    }
    const float d = glm::length(gameObject()->transform().position() - listener);
    if (lastDistance_ >= 0.0f && std::isfinite(d)) {
        const float speed = static_cast<float>((lastDistance_ - d) / seconds);
        // Frame times jitter; a little smoothing keeps the pitch from trembling. Faster than any car is a
        // jump (a reset, another camera view), which must not bend the pitch in the frames after it.
        if (std::fabs(speed) > 80.0f)
            approach_ = 0.0f;
        else
            approach_ += (speed - approach_) * 0.3f;
        if (!std::isfinite(approach_)) approach_ = 0.0f;
    }
    lastDistance_ = std::isfinite(d) ? d : -1.0f;
}

void AudioSource::appendVoices(std::vector<ActiveVoice>& out, float listenerVolume,
                               const ListenerPose& listener, float musicGain) const {
    if (paused_ || (!playing_ && oneShots_.empty())) return;
    GainInputs in;
    in.volume = volume_;
    in.mute = mute;
    in.listenerVolume = listenerVolume * (music ? musicGain : 1.0f);
    in.spatialBlend = spatialBlend_;
    in.minDistance = minDistance_;
    in.maxDistance = maxDistance_;
    float pan = 0.0f, pitch = pitch_;
    if (spatialBlend_ > 0.0f && gameObject()) {
        const glm::vec3 offset = gameObject()->transform().position() - listener.position;
        in.distance = glm::length(offset);
        pan = panFor(offset, listener.right, spatialBlend_);
        pitch = std::clamp(pitch_ * dopplerFactor(approach_, spatialBlend_), 0.0f, kMaxPitch);
    }
    if (playing_) out.push_back({voiceId_, clip_, time_, voiceGain(in), pitch, loop, pan});
    for (const OneShot& o : oneShots_) {
        in.volumeScale = o.scale;
        out.push_back({o.id, o.clip, o.time, voiceGain(in), pitch, false, pan});
    }
}

void AudioSource::onEnable() {
    AudioSystem::get().addSource(this);
    // The clip test avoids play's warning on sources that are enabled before they are given a
    // clip.
    if (playOnAwake && clip_) play();
}

void AudioSource::onDisable() {
    stop();
    AudioSystem::get().removeSource(this);
}

}  // namespace br
