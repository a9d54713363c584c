/*
 * Opens the default sound output and connects it to an AudioFeed that both threads share. The
 * order matters at either end: the device opens paused, gets its feed and only then starts, and it
 * is closed before the feed is destroyed. Without a device there is no feed, and update() does
 * nothing.
 */
#include "render/sdl_audio_device.h"

#include <string>

#include "platform/core/log.h"

namespace br {

SdlAudioDevice::SdlAudioDevice() {
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    // Counted in sample frames: 1024 at 48000 Hz ask for about 21 ms of sound per callback.
    want.samples = 1024;
    want.callback = &SdlAudioDevice::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // SDL converts the sample format for us; rate and channels we take as the device offers them.
    SDL_AudioDeviceID dev = SDL_OpenAudioDevice(
        nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (dev == 0) {
        Log::warning(std::string("audio: no sound device (") + SDL_GetError() + "); playing silently");
        return;
    }
    // The feed exists before the callback can run: the device starts paused.
    feed_ = std::make_unique<AudioFeed>(have.freq, have.channels);
    device_ = dev;
    Log::info("audio: " + std::to_string(have.freq) + " Hz, " + std::to_string(have.channels) +
              " channels (" + SDL_GetCurrentAudioDriver() + ")");
    SDL_PauseAudioDevice(device_, 0);
}

SdlAudioDevice::~SdlAudioDevice() {
    // Runs before the members are destroyed, so the audio thread is finished with feed_ when it
    // goes.
    if (device_) SDL_CloseAudioDevice(device_);
}

void SdlAudioDevice::update(const std::vector<ActiveVoice>& voices, double frameSeconds) {
    if (feed_) feed_->update(voices, frameSeconds);
}

void SdlAudioDevice::callback(void* self, Uint8* stream, int bytes) {
    auto* device = static_cast<SdlAudioDevice*>(self);
    auto* out = reinterpret_cast<float*>(stream);
    // Counts single floats, not frames: 1024 stereo frames come as 8192 bytes, so 2048 floats.
    size_t count = bytes > 0 ? static_cast<size_t>(bytes) / sizeof(float) : 0;
    if (device->feed_)
        device->feed_->fill(out, count);
    else
        SDL_memset(stream, 0, static_cast<size_t>(bytes));
}

}  // namespace br
