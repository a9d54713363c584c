/*
 * Forwards volume and pause to the audio system, so they are shared by all listeners and not kept
 * per component, and registers the component there only while it is enabled.
 */
#include "platform/audio/audio_listener.h"

#include "platform/audio/audio_system.h"

namespace br {

float AudioListener::volume() { return AudioSystem::get().listenerVolume(); }
void AudioListener::setVolume(float volume) { AudioSystem::get().setListenerVolume(volume); }
bool AudioListener::paused() { return AudioSystem::get().listenerPaused(); }
void AudioListener::setPaused(bool paused) { AudioSystem::get().setListenerPaused(paused); }

void AudioListener::onEnable() { AudioSystem::get().addListener(this); }
void AudioListener::onDisable() { AudioSystem::get().removeListener(this); }

}  // namespace br
