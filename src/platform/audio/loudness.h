#pragma once
// How loud a mix is, as a listener hears it: the integrated loudness (LUFS) of stereo sound, K-weighted
// (a high shelf for the head, a high pass for the ear) and gated in 400 ms blocks (silence and quiet
// stretches 10 LU under the rest do not count). And the plain figures of a capture: peak, DC, clicks.

#include <span>
#include <vector>

namespace br {

/// Integrated loudness in LUFS of `frames` interleaved stereo frames at `sampleRate` Hz (at least 8000);
/// -70 (the gate) when nothing is loud enough to count, or the capture is shorter than one block.
double integratedLoudness(std::span<const float> stereo, int sampleRate);

/// Figures of interleaved `channels`-channel samples.
struct CaptureFigures {
    double peak = 0.0;  // largest |sample|
    double dc = 0.0;    // largest |mean| of a channel
    double clicksPerSecond = 0.0;
    size_t clicks = 0;
};

/// A click is a jump in the signal's slope (second difference) above `threshold` of full scale in one
/// sample and at least `overMedian` times the channel's median jump, counted at most once every 10 ms.
CaptureFigures measureCapture(std::span<const float> samples, int channels, int sampleRate,
                              double threshold = 0.05, double overMedian = 300.0);

/// The samples of one channel of an interleaved capture.
std::vector<float> channelOf(std::span<const float> samples, int channels, int channel);

}  // namespace br
