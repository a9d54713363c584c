/*
 * Keeps lists of handles to the registered sources and listeners and drives them from an
 * end-of-frame hook on the runtime. The hook calls advance, which moves the sources on, while
 * voices collects what they play using the listener's volume and position. Pausing the listener
 * stops both.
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

namespace br {

AudioSystem::AudioSystem() : runtime_(&Runtime::current()) {
    // The hook captures this, so the destructor must remove it. The runtime is remembered so that
    // removal goes to the one that holds the hook, whichever is current by then.
    hook_ = runtime_->addHook(Phase::EndOfFrame, [this] { advance(runtime_->time().unscaledDeltaTime); });
}

AudioSystem::~AudioSystem() { runtime_->removeHook(hook_); }

AudioSystem& AudioSystem::get() { return Runtime::current().local<AudioSystem>(); }

uint64_t AudioSystem::newVoiceId() {
    // One counter serves all runtimes in the process. Relaxed order is enough because only
    // uniqueness matters.
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

void AudioSystem::setListenerVolume(float volume) {
    if (!std::isfinite(volume)) {
        Log::warning("AudioListener: ignoring non-finite volume");
        return;
    }
    listenerVolume_ = std::clamp(volume, 0.0f, 1.0f);
}

glm::vec3 AudioSystem::listenerPosition() const {
    for (const auto& h : listeners_)
        if (AudioListener* l = h.get()) return l->transform().position();
    return glm::vec3(0.0f);
}

void AudioSystem::advance(double seconds) {
    if (listenerPaused_) return;
    for (const auto& h : sources_)
        if (AudioSource* s = h.get()) s->advance(seconds);
}

std::vector<ActiveVoice> AudioSystem::voices() const {
    std::vector<ActiveVoice> out;
    if (listenerPaused_) return out;
    const glm::vec3 at = listenerPosition();
    for (const auto& h : sources_)
        if (AudioSource* s = h.get()) s->appendVoices(out, listenerVolume_, at);
    return out;
}

size_t AudioSystem::playingSourceCount() const {
    return static_cast<size_t>(std::count_if(sources_.begin(), sources_.end(), [](const auto& h) {
        AudioSource* s = h.get();
        return s && s->isPlaying();
    }));
}

void AudioSystem::addSource(AudioSource* s) {
    // Drops handles that no longer resolve, so the list does not fill with dead entries.
    // Duplicates are not checked: a source added twice would be advanced twice a frame.
    std::erase_if(sources_, [](const auto& h) { return !h; });
    sources_.emplace_back(s);
}

void AudioSystem::removeSource(AudioSource* s) {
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
