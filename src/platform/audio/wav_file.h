#pragma once
// Writes a capture as a 16-bit PCM WAV file, so a person can hear what a headless run sounded like.

#include <span>
#include <string>

namespace br {

/// Writes interleaved `channels`-channel float samples (-1..1, clamped) at `sampleRate` Hz to `path`.
/// Returns false with a message in `error` when the file cannot be written or the format is bad.
bool writeWav(const std::string& path, std::span<const float> samples, int channels, int sampleRate,
              std::string& error);

}  // namespace br
