/*
 * Measures interleaved sample buffers. integratedLoudness filters left and right separately,
 * gathers their power in short steps, and averages the overlapping blocks that pass an absolute
 * and then a relative gate. measureCapture takes each channel out with channelOf and reports peak,
 * constant offset and sudden bends in the waveform as clicks. Filters are built anew for each
 * measurement, so calls do not affect one another.
 */
#include "platform/audio/loudness.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace br {
namespace {

// A second-order filter with its leading feedback coefficient scaled to 1. The state belongs to
// one signal, so each channel needs its own copy.
struct Biquad {
    double b0, b1, b2, a1, a2;
    double z1 = 0.0, z2 = 0.0;
    double run(double x) {
        double y = b0 * x + z1;
        // z1 must be updated first, as it needs the z2 of the previous sample.
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// The two K-weighting stages, made for any rate from their analogue prototypes.
Biquad shelf(int rate) {
    const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
    // The tangent makes up for the frequency warping of the digital form, so the corner stays at
    // f0 at every rate.
    const double k = std::tan(std::numbers::pi * f0 / rate);
    const double vh = std::pow(10.0, gainDb / 20.0), vb = std::pow(vh, 0.4996667741545416);
    const double a0 = 1.0 + k / q + k * k;
    return {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
            2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

Biquad highPass(int rate) {
    const double f0 = 38.13547087602444, q = 0.5003270373238773;
    const double k = std::tan(std::numbers::pi * f0 / rate);
    const double a0 = 1.0 + k / q + k * k;
    // The first three coefficients sum to 0, so a constant offset fades out of the measurement.
    return {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

// The floor keeps digital silence finite: it gives about -200.7 instead of minus infinity.
double lufs(double meanSquare) { return -0.691 + 10.0 * std::log10(std::max(meanSquare, 1e-20)); }

}  // namespace

double integratedLoudness(std::span<const float> stereo, int sampleRate) {
    constexpr double kGate = -70.0;
    if (sampleRate < 8000) return kGate;
    const size_t frames = stereo.size() / 2;
    // Mean square of each 100 ms step, weighted; blocks are four steps (400 ms, 75 % overlap).
    const size_t step = static_cast<size_t>(sampleRate / 10);
    Biquad sl = shelf(sampleRate), sr = shelf(sampleRate), hl = highPass(sampleRate),
           hr = highPass(sampleRate);
    std::vector<double> steps;
    double acc = 0.0;
    for (size_t i = 0; i < frames; ++i) {
        const double l = hl.run(sl.run(stereo[2 * i])), r = hr.run(sr.run(stereo[2 * i + 1]));
        acc += l * l + r * r;
        // A last step that is not full is left out.
        if ((i + 1) % step == 0) {
            steps.push_back(acc / static_cast<double>(step));
            acc = 0.0;
        }
    }
    std::vector<double> blocks;
    // Sound shorter than four steps forms no block and so ends up at the -70 floor.
    for (size_t i = 3; i < steps.size(); ++i)
        blocks.push_back((steps[i - 3] + steps[i - 2] + steps[i - 1] + steps[i]) / 4.0);
    auto gatedMean = [&](double gate) {
        double sum = 0.0;
        size_t n = 0;
        for (double b : blocks)
            if (lufs(b) > gate) sum += b, ++n;
        // Mean squares are never negative, so -1 can stand for no block passing.
        return n ? sum / static_cast<double>(n) : -1.0;
    };
    const double above = gatedMean(kGate);
    if (above < 0.0) return kGate;
    // Blocks at -20 and -50 average about -23, which sets the gate at -33; the quiet block drops
    // out and the result is -20.
    const double relative = lufs(above) - 10.0;
    const double mean = gatedMean(std::max(kGate, relative));
    return mean < 0.0 ? kGate : lufs(mean);
}

std::vector<float> channelOf(std::span<const float> samples, int channels, int channel) {
    std::vector<float> out;
    if (channels <= 0 || channel < 0 || channel >= channels) return out;
    const size_t ch = static_cast<size_t>(channels);
    out.reserve(samples.size() / ch);
    // Starts at the channel's own offset and strides one frame: channel 1 of 2 takes samples 1, 3,
    // 5.
    for (size_t i = static_cast<size_t>(channel); i < samples.size(); i += ch) out.push_back(samples[i]);
    return out;
}

CaptureFigures measureCapture(std::span<const float> samples, int channels, int sampleRate, double threshold,
                              double overMedian) {
    CaptureFigures f;
    if (channels <= 0 || sampleRate <= 0 || samples.empty()) return f;
    for (float s : samples) f.peak = std::max(f.peak, static_cast<double>(std::fabs(s)));
    const size_t refractory = static_cast<size_t>(sampleRate / 100);
    for (int c = 0; c < channels; ++c) {
        std::vector<float> x = channelOf(samples, channels, c);
        double mean = 0.0;
        for (float s : x) mean += s;
        f.dc = std::max(f.dc, std::fabs(mean / static_cast<double>(x.size())));
        if (x.size() < 3) continue;
        std::vector<double> jump(x.size() - 2);
        // The second difference ignores steady slopes: 0.1, 0.2, 0.3 gives about 0, while 0, 0,
        // 0.5 gives 0.5.
        for (size_t i = 0; i + 2 < x.size(); ++i)
            jump[i] = std::fabs(static_cast<double>(x[i + 2]) - 2.0 * x[i + 1] + x[i]);
        // A copy is reordered for the median because the click search below needs `jump` in time
        // order.
        std::vector<double> sorted = jump;
        std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2), sorted.end());
        const double median = sorted[sorted.size() / 2];
        // Scales with the material: for threshold 0.1, median 0.01 and factor 20 the limit is 0.2,
        // so bright sound is not counted as clicks throughout.
        const double limit = std::max(threshold, median * overMedian);
        size_t last = 0;
        bool any = false;
        // One edge bends the wave over several samples, so jumps within 10 ms of the last counted
        // click, 480 samples at 48000 Hz, are skipped. `any` lets the first click count however
        // early it comes.
        for (size_t i = 0; i < jump.size(); ++i)
            if (jump[i] > limit && (!any || i - last >= refractory)) {
                ++f.clicks;
                last = i;
                any = true;
            }
    }
    // Clicks are summed over the channels but time is counted once, so a click on both stereo
    // sides counts as two.
    f.clicksPerSecond = static_cast<double>(f.clicks) /
                        (static_cast<double>(samples.size() / static_cast<size_t>(channels)) / sampleRate);
    return f;
}

}  // namespace br
