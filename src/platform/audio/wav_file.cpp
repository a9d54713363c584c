/*
 * Builds the whole file, a 44-byte header and then the samples, in one memory buffer and writes it
 * in a single call. The format and size checks come before the file is opened, so a rejected
 * capture leaves an existing file at that path untouched.
 */
#include "platform/audio/wav_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <vector>

namespace br {
namespace {
// Low byte first, as RIFF needs, whatever the host's byte order: 44 becomes 2C 00 00 00.
void put32(std::vector<char>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void put16(std::vector<char>& b, uint16_t v) {
    b.push_back(static_cast<char>(v & 0xff));
    b.push_back(static_cast<char>(v >> 8));
}
}  // namespace

bool writeWav(const std::string& path, std::span<const float> samples, int channels, int sampleRate,
              std::string& error) {
    if (channels < 1 || channels > 8 || sampleRate < 8000 || sampleRate > 192000) {
        error = "a WAV file needs 1 to 8 channels and a rate of 8000 to 192000 Hz";
        return false;
    }
    const uint64_t bytes = static_cast<uint64_t>(samples.size()) * 2;
    // The RIFF size field has 32 bits and holds the data plus the 36 header bytes that follow it;
    // a larger sum would wrap.
    if (bytes > 0xffffffffull - 36) {
        error = "the capture is too long for one WAV file";
        return false;
    }
    std::vector<char> b;
    b.reserve(44 + bytes);
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    put32(b, static_cast<uint32_t>(36 + bytes));
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(b, 16);
    put16(b, 1);  // PCM
    put16(b, static_cast<uint16_t>(channels));
    put32(b, static_cast<uint32_t>(sampleRate));
    put32(b, static_cast<uint32_t>(sampleRate * channels * 2));
    put16(b, static_cast<uint16_t>(channels * 2));
    put16(b, 16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    put32(b, static_cast<uint32_t>(bytes));
    for (float s : samples) {
        // NaN would pass through the clamp and has no defined rounding, so non-finite samples
        // become silence. Scaling by 32767 keeps both ends in range: -1 gives -32767, and 0.5
        // gives 16384.
        const float v = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
        put16(b, static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * 32767.0f))));
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = "cannot open " + path + " for writing";
        return false;
    }
    out.write(b.data(), static_cast<std::streamsize>(b.size()));
    if (!out) {
        error = "could not write all of " + path;
        return false;
    }
    return true;
}

}  // namespace br
