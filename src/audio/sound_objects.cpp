/*
 * Builds the two sound objects by creating a root, adding its sources and manager, and filling the
 * manager's fields with clips from the shared library. Nothing is played here; the managers and
 * the sources' own settings decide that later.
 */
#include "audio/sound_objects.h"

#include <string>

#include "audio/game_clips.h"
#include "audio/sound_manager.h"
#include "platform/audio/audio_source.h"

namespace br {
namespace {

// Carries no clip and doesn't start by itself; the manager decides what it plays.
AudioSource* effectsSource(GameObject* on) {
    auto* src = on->addComponent<AudioSource>();
    src->playOnAwake = false;
    return src;
}

// Starting the music takes only activating the holder, since its source plays on awake and loops.
// It is returned inactive so that no music starts until one is chosen.
GameObject* musicHolder(GameObject* parent, std::string_view name, std::string_view clip) {
    GameObject* holder = GameObject::create(std::string(name), parent);
    auto* src = holder->addComponent<AudioSource>();
    src->setClip(gameClip(clip));
    src->loop = true;
    src->playOnAwake = true;
    src->music = true;
    src->setVolume(0.5f);
    holder->setActive(false);
    return holder;
}

}  // namespace

GameObject* createSoundObject(bool gamePlay) {
    GameObject* root = GameObject::create("SoundManager");
    AudioSource* clicks = effectsSource(root);
    auto* sm = root->addComponent<SoundManager>();
    sm->gamePlay = gamePlay;
    sm->buttonMainSound = gameClip(clips::kClick);
    sm->soundSource = clicks;

    // The songs get their own child object and source, so their volume of 0.4 doesn't touch the
    // clicks.
    GameObject* songs = GameObject::create("gameSongs", root);
    AudioSource* player = effectsSource(songs);
    player->setVolume(0.4f);
    player->music = true;
    sm->gameSongs = player;
    // Order matters: songId() indexes this list, and backward() wraps from song0 to index 4, which
    // is song4.
    for (std::string_view name : clips::kSongs) sm->allSongs.push_back(gameClip(name));

    sm->mainMenuSound = musicHolder(root, "mainMenuSound", clips::kMenuLoop);
    sm->gamePlaySound = musicHolder(root, "gamePlaySound", clips::kGameplayLoop);
    sm->gamePlaySoundTrak = musicHolder(root, "gamePlaySoundTrak", clips::kRaceLoop);
    return root;
}

GameObject* createRaceSoundManager(const RaceSoundOptions& options) {
    GameObject* root = GameObject::create("SoundManagers");
    // SoundManagers looks for an AudioSource on its own object when it wakes, so the source is
    // added first.
    effectsSource(root);
    auto* m = root->addComponent<SoundManagers>();
    m->musicStart = options.musicStart;
    m->playMode = options.playMode;
    m->musicVolume = options.musicVolume;
    for (std::string_view name : clips::kRaceTracks) m->backgroundMusic.push_back(gameClip(name));
    // Filled by position in DefaultSounds order; the fields share one type, so swapped clips would
    // still compile.
    m->defaultSounds = {gameClip(clips::kCountdown), gameClip(clips::kRaceStart),
                        gameClip(clips::kCheckpoint), gameClip(clips::kSpeedTrap)};
    m->additionalGameSounds = {{std::string(raceSounds::kButtonClick), gameClip(clips::kClick)},
                               {std::string(raceSounds::kCollision), gameClip(clips::kCollision)}};
    return root;
}

}  // namespace br
