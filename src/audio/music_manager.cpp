/*
 * Looks up the persistent SoundManager on every call and forwards the button's operation to it,
 * keeping no reference between calls.
 */
#include "audio/music_manager.h"

#include <string>

#include "audio/sound_manager.h"
#include "platform/core/log.h"

namespace br {
namespace {
// Takes the operation as a member pointer so that all four share one null check; `op` only names
// it in the warning.
void withInstance(const char* op, void (SoundManager::*fn)()) {
    if (SoundManager* sm = SoundManager::instance()) {
        (sm->*fn)();
        return;
    }
    Log::warning(std::string("MusicManager.") + op + ": no sound object exists");
}
}  // namespace

void MusicManager::playSong() { withInstance("playSong", &SoundManager::playSong); }
void MusicManager::stopSong() { withInstance("stopSong", &SoundManager::stopSong); }
void MusicManager::forward() { withInstance("forward", &SoundManager::forward); }
void MusicManager::backward() { withInstance("backward", &SoundManager::backward); }

}  // namespace br
