/*
 * Renders sound into float buffers and wraps each one as a clip. The makers share one path: check
 * the rate and length, fill a vector of samples, shape tones and noise with the envelope, and hand
 * the result to finish, which clamps it and creates the clip. tone is a sweep with equal ends, and
 * repeat is a join of one clip with itself. layer and join read finished clips back through
 * addResampled, so their inputs may differ in rate. Nothing is remembered between calls.
 */
#include "platform/audio/audio_synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/log.h"

namespace br {
namespace {

// Any rate outside the limits becomes kSampleRate, not the nearest limit. The divisions by the
// rate in appendTone and addResampled work with this checked value.
int checkedRate(const std::string& name, int rate) {
    if (rate >= AudioClip::kMinSampleRate && rate <= AudioClip::kMaxSampleRate) return rate;
    Log::warning("synth '" + name + "': sample rate " + std::to_string(rate) + " Hz is out of range, using " +
                 std::to_string(AudioSynth::kSampleRate));
    return AudioSynth::kSampleRate;
}

float checkedSeconds(const std::string& name, float seconds) {
    // Tested before the cap so that infinity becomes an empty clip, not one of maximum length; NaN
    // would pass both comparisons and reach the rounding in sampleCount.
    if (!std::isfinite(seconds) || seconds < 0.0f) {
        Log::warning("synth '" + name + "': bad length, making an empty clip");
        return 0.0f;
    }
    if (seconds > AudioSynth::kMaxSeconds) {
        Log::warning("synth '" + name + "': length capped at " +
                     std::to_string(static_cast<int>(AudioSynth::kMaxSeconds)) + " s");
        return AudioSynth::kMaxSeconds;
    }
    return seconds;
}

// Non-finite input is replaced first because std::clamp lets NaN through. An infinite amplitude
// therefore gives silence, not full level.
float unit(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
float nonNegative(float v) { return std::isfinite(v) ? std::max(v, 0.0f) : 0.0f; }

size_t sampleCount(float seconds, int rate) {
    // Rounds to the nearest sample: 0.5 s at 22050 Hz is 11025. Callers pass checked lengths, so
    // the product is never negative or too large to convert.
    return static_cast<size_t>(std::llround(static_cast<double>(seconds) * rate));
}

// The step of a band-limited edge at phase 0, for an edge `dt` (cycles per sample) wide: rounding the
// jumps of the square and the saw this way keeps them from ringing and clicking at any rate.
double polyBlep(double t, double dt) {
    // A tone at 0 Hz never moves across an edge, so it gets no correction.
    if (dt <= 0.0) return 0.0;
    // Just after the edge the correction runs from -1 up to 0 one step later; halfway, 0.5 + 0.5 -
    // 0.25 - 1 = -0.25.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    // Just before the edge t becomes -1..0 and the correction climbs from 0 to 1; halfway it is
    // 0.25. Together the two sides span 2, the height of a jump from -1 to 1.
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// Expects `phase` already wrapped to 0..1; `dt` matters only to the shapes that jump.
float wave(Waveform w, double phase, double dt) {
    switch (w) {
        case Waveform::Sine:
            return static_cast<float>(std::sin(2.0 * std::numbers::pi * phase));
        case Waveform::Square: {
            // The square also falls at phase 0.5, so the phase is shifted by half a cycle to put
            // that edge at 0 for polyBlep. The falling edge is subtracted, the rising one added.
            // At phase 0 the result is 1 - 1 = 0, midway between the levels.
            double half = phase + 0.5;
            half -= std::floor(half);
            return static_cast<float>((phase < 0.5 ? 1.0 : -1.0) + polyBlep(phase, dt) - polyBlep(half, dt));
        }
        case Waveform::Triangle:
            // Runs from 1 at phase 0 down to -1 at 0.5 and back, without a jump to round. It
            // starts at its peak, so only the envelope's attack makes it begin from silence.
            return static_cast<float>(4.0 * std::fabs(phase - 0.5) - 1.0);
        case Waveform::Saw:
            // The saw drops from 1 to -1 at the wrap, hence the minus: at phase 0 it gives -1 + 1
            // = 0.
            return static_cast<float>(2.0 * phase - 1.0 - polyBlep(phase, dt));
    }
    return 0.0f;
}

// Appends `count` samples of a tone whose frequency glides from `f0` to `f1`.
void appendTone(std::vector<float>& out, size_t count, float f0, float f1, Waveform w, float amplitude,
                const Envelope& env, int rate) {
    // The tone gets its own buffer so that the envelope spans this tone alone and leaves earlier
    // notes in `out` untouched.
    std::vector<float> part(count);
    // Half the rate is the highest frequency samples can carry, 11025 Hz at 22050. The limit also
    // keeps the step at or below half a cycle, so the two sides of a rounded edge do not overlap.
    const float nyquist = rate * 0.5f;
    f0 = std::clamp(nonNegative(f0), 0.0f, nyquist);
    f1 = std::clamp(nonNegative(f1), 0.0f, nyquist);
    double phase = 0.0;
    for (size_t i = 0; i < count; ++i) {
        // Runs 0..1 so the last sample lies exactly at `f1`; a single sample would divide by zero.
        double t = count > 1 ? static_cast<double>(i) / static_cast<double>(count - 1) : 0.0;
        double hz = f0 + (f1 - f0) * t;
        part[i] = amplitude * wave(w, phase, hz / rate);
        // Phase is summed step by step, not computed as frequency times time, so a glide has no
        // breaks. Wrapping keeps it in the range wave needs.
        phase += hz / rate;
        phase -= std::floor(phase);
    }
    AudioSynth::applyEnvelope(part, rate, env);
    out.insert(out.end(), part.begin(), part.end());
}

// Reads `clip` at `rate` (resampled) into out[offset...], adding to what is there.
void addResampled(std::vector<float>& out, size_t offset, const AudioClip& clip, int rate) {
    // Source samples per output sample: a 44100 Hz clip read at 22050 Hz steps by 2.
    const double ratio = static_cast<double>(clip.sampleRate()) / rate;
    const size_t n = static_cast<size_t>(std::llround(clip.length() * rate));
    // The second bound matters when join has cut the buffer at the cap: the rest of the clip is
    // dropped.
    for (size_t i = 0; i < n && offset + i < out.size(); ++i)
        out[offset + i] += clip.sampleAt(static_cast<double>(i) * ratio, false);
}

AudioClipPtr finish(std::string name, std::vector<float> samples, int rate) {
    // Clamping waits until all mixing is done: 0.8 + 0.8 - 0.7 stays 0.9, where clamping after
    // each addition would give 0.3.
    for (float& s : samples) s = std::clamp(s, -1.0f, 1.0f);
    return AudioClip::create(std::move(name), std::move(samples), rate);
}

}  // namespace

float AudioSynth::noteHz(int midiNote) {
    // Twelve notes double the frequency: 81 gives 880 Hz, 60 about 261.6 Hz. Numbers outside
    // 0..127 are clamped.
    return static_cast<float>(440.0 * std::pow(2.0, (std::clamp(midiNote, 0, 127) - 69) / 12.0));
}

void AudioSynth::applyEnvelope(std::vector<float>& samples, int sampleRate, const Envelope& env) {
    if (samples.empty() || sampleRate <= 0) return;
    const double length = static_cast<double>(samples.size()) / sampleRate;
    double a = nonNegative(env.attack), d = nonNegative(env.decay), r = nonNegative(env.release);
    const double s = unit(env.sustain);
    // With 0.1 + 0.1 + 0.2 s on a 0.2 s sound, k is 0.5 and the parts become 0.05, 0.05 and 0.1 s.
    // The sum exceeds a positive length here, so it cannot be zero.
    if (a + d + r > length) {
        double k = length / (a + d + r);
        a *= k, d *= k, r *= k;
    }
    for (size_t i = 0; i < samples.size(); ++i) {
        double t = static_cast<double>(i) / sampleRate;
        double g;
        // An attack or decay of zero makes its branch unreachable, so neither division can be by
        // zero.
        if (t < a)
            g = t / a;
        else if (t < a + d)
            g = 1.0 - (1.0 - s) * (t - a) / d;
        else if (t < length - r)
            g = s;
        else
            g = r > 0.0 ? s * std::max(0.0, length - t) / r : s;
        samples[i] *= static_cast<float>(g);
    }
}

AudioClipPtr AudioSynth::tone(std::string name, float hz, float seconds, Waveform w, float amplitude,
                              Envelope env, int sampleRate) {
    return sweep(std::move(name), hz, hz, seconds, w, amplitude, env, sampleRate);
}

AudioClipPtr AudioSynth::sweep(std::string name, float fromHz, float toHz, float seconds, Waveform w,
                               float amplitude, Envelope env, int sampleRate) {
    int rate = checkedRate(name, sampleRate);
    float len = checkedSeconds(name, seconds);
    std::vector<float> samples;
    appendTone(samples, sampleCount(len, rate), fromHz, toHz, w, unit(amplitude), env, rate);
    // The name is moved only here, after the checks have used it in their messages.
    return finish(std::move(name), std::move(samples), rate);
}

AudioClipPtr AudioSynth::noise(std::string name, float seconds, float amplitude, uint32_t seed, Envelope env,
                               int sampleRate) {
    int rate = checkedRate(name, sampleRate);
    float len = checkedSeconds(name, seconds);
    std::vector<float> samples(sampleCount(len, rate));
    // xorshift32: the same seed gives the same noise everywhere.
    uint32_t x = seed ? seed : 1u;
    const float amp = unit(amplitude);
    for (float& s : samples) {
        // Zero would map to itself forever, which is why seed 0 is replaced; seeds 0 and 1 give
        // the same noise.
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // Dividing by the largest 32-bit value gives 0..1, which is then stretched to -1..1.
        s = amp * (static_cast<float>(x) / 4294967295.0f * 2.0f - 1.0f);
    }
    applyEnvelope(samples, rate, env);
    return finish(std::move(name), std::move(samples), rate);
}

AudioClipPtr AudioSynth::melody(std::string name, const std::vector<Note>& notes, float bpm, Waveform w,
                                float amplitude, Envelope env, int sampleRate) {
    int rate = checkedRate(name, sampleRate);
    if (!std::isfinite(bpm) || bpm <= 0.0f || bpm > 1000.0f) {
        Log::warning("synth '" + name + "': tempo out of range, using 120 bpm");
        bpm = 120.0f;
    }
    // Seconds per beat: at 120 bpm it is 0.5, so a one-beat note at 22050 Hz takes 11025 samples.
    const double beat = 60.0 / bpm;
    const size_t cap = sampleCount(kMaxSeconds, rate);
    const float amp = unit(amplitude);
    std::vector<float> samples;
    for (const Note& n : notes) {
        size_t count = static_cast<size_t>(std::llround(nonNegative(n.beats) * beat * rate));
        if (samples.size() + count > cap) {
            Log::warning("synth '" + name + "': melody cut at " +
                         std::to_string(static_cast<int>(kMaxSeconds)) + " s");
            // The shortened count goes to appendTone, so the envelope is fitted to what is left
            // and the cut note still fades out.
            count = cap - samples.size();
        }
        // Zero, negative and non-finite frequencies all count as rests, which keep their time as
        // silence.
        if (n.frequency > 0.0f && std::isfinite(n.frequency))
            appendTone(samples, count, n.frequency, n.frequency, w, amp, env, rate);
        else
            samples.insert(samples.end(), count, 0.0f);
        if (samples.size() >= cap) break;
    }
    return finish(std::move(name), std::move(samples), rate);
}

AudioClipPtr AudioSynth::layer(std::string name, const std::vector<AudioClipPtr>& clips, int sampleRate) {
    int rate = checkedRate(name, sampleRate);
    size_t longest = 0;
    // Lengths are compared in output samples, as clips may differ in rate. With no usable clip the
    // result is empty.
    for (const auto& c : clips)
        if (c) longest = std::max(longest, static_cast<size_t>(std::llround(c->length() * rate)));
    std::vector<float> samples(longest, 0.0f);
    for (const auto& c : clips)
        if (c) addResampled(samples, 0, *c, rate);
    return finish(std::move(name), std::move(samples), rate);
}

AudioClipPtr AudioSynth::join(std::string name, const std::vector<AudioClipPtr>& clips, float gapSeconds,
                              int sampleRate) {
    int rate = checkedRate(name, sampleRate);
    const size_t gap = sampleCount(checkedSeconds(name, gapSeconds), rate);
    const size_t cap = sampleCount(kMaxSeconds, rate);
    std::vector<float> samples;
    for (size_t i = 0; i < clips.size(); ++i) {
        if (!clips[i]) continue;
        // Testing the samples, not the index, keeps a gap from opening the result when the first
        // clips are null or empty.
        if (!samples.empty()) samples.resize(std::min(cap, samples.size() + gap), 0.0f);
        size_t at = samples.size();
        size_t n = static_cast<size_t>(std::llround(clips[i]->length() * rate));
        // The buffer must be grown before addResampled, which only adds to existing samples. Once
        // the cap is reached, later clips add nothing.
        samples.resize(std::min(cap, at + n), 0.0f);
        addResampled(samples, at, *clips[i], rate);
    }
    if (samples.size() >= cap) Log::warning("synth '" + name + "': joined clip cut at the length cap");
    return finish(std::move(name), std::move(samples), rate);
}

AudioClipPtr AudioSynth::repeat(std::string name, const AudioClipPtr& clip, int times) {
    if (!clip) {
        Log::warning("synth '" + name + "': nothing to repeat");
        return AudioClip::create(std::move(name), {}, kSampleRate);
    }
    // More repeats than fit under the length cap would only be cut off again.
    double fit = clip->length() > 0.0 ? kMaxSeconds / clip->length() + 1.0 : 1.0;
    // For a 100 s clip `fit` is 300 / 100 + 1 = 4, one more than fits, so join does the exact cut.
    // The limit also bounds the vector made below. Counts below 1, and clips of no length, give
    // one pass.
    times = static_cast<int>(std::clamp(static_cast<double>(times), 1.0, fit));
    return join(std::move(name), std::vector<AudioClipPtr>(static_cast<size_t>(times), clip), 0.0f,
                clip->sampleRate());
}

}  // namespace br
