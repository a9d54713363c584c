// Cost of mixing one device buffer, of the per-frame voice snapshot, and of making the game's clips.
#include <benchmark/benchmark.h>

#include <vector>

#include "audio/game_clips.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_synth.h"
#include "platform/audio/audio_system.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"

namespace br {
namespace {

// A 512-frame stereo buffer at 48 kHz from clips at 22.05 kHz (resampled, as the device does), through
// the device's mixer: per-sample glides, panning, DC blocker and limiter.
void BM_MixVoices(benchmark::State& state) {
    Log::setStderr(false);
    Runtime rt;
    auto clip = AudioSynth::noise("n", 5.0f);
    std::vector<ActiveVoice> voices;
    for (int i = 0; i < state.range(0); ++i)
        voices.push_back(
            {static_cast<uint64_t>(i + 1), clip, 0.01 * i, 0.2f, 1.0f, true, 0.1f * (i % 5) - 0.2f});
    AudioMixer mixer(48000, 2);
    mixer.setVoices(voices);
    std::vector<float> out(512 * 2);
    for (auto _ : state) {
        mixer.mix(out.data(), 512);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * 512 * state.range(0));
}
BENCHMARK(BM_MixVoices)->Arg(1)->Arg(8)->Arg(32);

void BM_VoiceSnapshot(benchmark::State& state) {
    Log::setStderr(false);
    Runtime rt;
    auto clip = AudioSynth::tone("t", 440.0f, 10.0f);
    for (int i = 0; i < state.range(0); ++i) {
        auto* s = GameObject::create("s")->addComponent<AudioSource>();
        s->setSpatialBlend(1.0f);
        s->setClip(clip);
        s->loop = true;
        s->play();
    }
    for (auto _ : state) benchmark::DoNotOptimize(AudioSystem::get().voices());
}
BENCHMARK(BM_VoiceSnapshot)->Arg(8)->Arg(64);

void BM_PreloadGameClips(benchmark::State& state) {
    Log::setStderr(false);
    for (auto _ : state) {
        Runtime rt;
        GameClips::get().preload();
    }
}
BENCHMARK(BM_PreloadGameClips)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace br
