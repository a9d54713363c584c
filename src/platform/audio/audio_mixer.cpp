#include "platform/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>

namespace br {
namespace {

// One-pole step for a time constant of `seconds` at `rate` Hz.
float stepFor(double seconds, int rate) {
    return static_cast<float>(1.0 - std::exp(-1.0 / (seconds * rate)));
}

constexpr double kGainGlide = 0.006;    // s: gain and pan changes
constexpr double kStartGlide = 0.0015;  // s: a new voice's fade-in, short enough to keep a hit's attack
constexpr double kStopGlide = 0.003;    // s: a voice that goes fades out
constexpr double kPitchGlide = 0.03;    // s: pitch changes
constexpr double kLookAhead = 0.0015;   // s
constexpr double kRelease = 0.12;       // s
constexpr float kSilent = 1e-4f;        // a leaving voice below this on both sides is dropped

}  // namespace

AudioMixer::AudioMixer(int sampleRate, int channels)
    : sampleRate_(std::max(sampleRate, 8000)),
      channels_(std::max(channels, 1)),
      gainStep_(stepFor(kGainGlide, sampleRate_)),
      startStep_(stepFor(kStartGlide, sampleRate_)),
      stopStep_(stepFor(kStopGlide, sampleRate_)),
      pitchStep_(stepFor(kPitchGlide, sampleRate_)),
      dcPole_(static_cast<float>(1.0 - 2.0 * std::numbers::pi * 10.0 / sampleRate_)),
      delayL_(static_cast<size_t>(std::ceil(kLookAhead * sampleRate_)), 0.0f),
      delayR_(delayL_.size(), 0.0f),
      attackStep_(stepFor(kLookAhead / 5.0, sampleRate_)),
      releaseStep_(stepFor(kRelease, sampleRate_)) {}

void AudioMixer::setMasterGain(float gain) {
    if (std::isfinite(gain)) masterTarget_ = std::max(0.0f, gain);
}

void AudioMixer::setVoices(const std::vector<ActiveVoice>& voices) {
    std::unordered_map<uint64_t, const ActiveVoice*> now;
    now.reserve(voices.size());
    for (const ActiveVoice& v : voices) now.emplace(v.id, &v);
    for (Voice& m : voices_) {
        auto it = now.find(m.v.id);
        if (it == now.end()) {
            m.leaving = true;
            continue;
        }
        const ActiveVoice& g = *it->second;
        m.v.gain = g.gain;
        m.v.pan = g.pan;
        m.v.pitch = g.pitch;
        m.v.loop = g.loop;
        if (m.v.clip != g.clip) {
            m.v.clip = g.clip;
            m.v.position = g.position;
        }
        m.leaving = false;
        now.erase(it);
    }
    for (const ActiveVoice& v : voices)
        if (now.count(v.id)) {
            Voice m;
            m.v = v;
            m.pitch = v.pitch;
            voices_.push_back(std::move(m));
        }
}

void AudioMixer::mix(float* out, int frames) {
    if (!out || frames <= 0) return;
    const size_t n = static_cast<size_t>(frames);
    left_.assign(n, 0.0f);
    right_.assign(n, 0.0f);
    const bool stereo = channels_ >= 2;
    for (Voice& m : voices_) {
        float toL = 0.0f, toR = 0.0f;
        if (!m.leaving) {
            PanGains g = stereo ? panGains(m.v.pan) : PanGains{1.0f, 1.0f};
            toL = g.left * m.v.gain;
            toR = g.right * m.v.gain;
        }
        const float step = m.leaving ? stopStep_ : m.starting ? startStep_ : gainStep_;
        if (!addVoice(m.v, left_.data(), right_.data(), frames, sampleRate_, m.gainL, m.gainR, toL, toR,
                      m.pitch, m.v.pitch, step, pitchStep_))
            m.leaving = true, m.gainL = m.gainR = 0.0f;
        if (m.starting && std::fabs(m.gainL - toL) < 0.01f * (toL + 1e-3f) &&
            std::fabs(m.gainR - toR) < 0.01f * (toR + 1e-3f))
            m.starting = false;
    }
    std::erase_if(voices_, [](const Voice& m) {
        return m.v.finished() || (m.leaving && m.gainL < kSilent && m.gainR < kSilent);
    });
    bus(out, frames);
}

void AudioMixer::bus(float* out, int frames) {
    const size_t ch = static_cast<size_t>(channels_);
    const size_t look = delayL_.size();
    for (int i = 0; i < frames; ++i) {
        master_ += (masterTarget_ - master_) * gainStep_;
        float l = left_[static_cast<size_t>(i)] * master_;
        float r = right_[static_cast<size_t>(i)] * master_;
        if (channels_ == 1) l = r = 0.5f * (l + r);
        // DC blocker: y = x - x[-1] + pole * y[-1].
        const float yl = l - dcInL_ + dcPole_ * dcOutL_;
        const float yr = r - dcInR_ + dcPole_ * dcOutR_;
        dcInL_ = l, dcInR_ = r, dcOutL_ = yl, dcOutR_ = yr;
        // Limiter: the gain this sample needs, held for the look-ahead, reached before it is heard.
        const float peak = std::max(std::fabs(yl), std::fabs(yr));
        const float need = peak > kCeiling ? kCeiling / peak : 1.0f;
        if (need <= holdGain_) {
            holdGain_ = need;
            holdLeft_ = static_cast<int>(look);
        } else if (holdLeft_ > 0) {
            --holdLeft_;
        } else {
            holdGain_ = need;
        }
        limitGain_ += (holdGain_ - limitGain_) * (holdGain_ < limitGain_ ? attackStep_ : releaseStep_);
        const float dl = delayL_[delayAt_], dr = delayR_[delayAt_];
        delayL_[delayAt_] = yl;
        delayR_[delayAt_] = yr;
        delayAt_ = delayAt_ + 1 == look ? 0 : delayAt_ + 1;
        // What the gain could not catch (a peak right after a quiet stretch) is clipped at the ceiling.
        const float ol = std::clamp(dl * limitGain_, -kCeiling, kCeiling);
        const float orr = std::clamp(dr * limitGain_, -kCeiling, kCeiling);
        float* frame = out + static_cast<size_t>(i) * ch;
        frame[0] = ol;
        if (ch >= 2) frame[1] = orr;
        for (size_t c = 2; c < ch; ++c) frame[c] = 0.5f * (ol + orr);
    }
}

}  // namespace br
