// The persistent sound object: registration across scene loads, the music holders, the click sound and
// the song player.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/music_manager.h"
#include "audio/sound_manager.h"
#include "audio/sound_objects.h"
#include "platform/audio/audio_source.h"
#include "support/world.h"

namespace br {
namespace {

// The tests tell clips apart by name. The samples are a constant 0.1 at 8000 per second, so the
// default 2 s makes 16000 of them.
AudioClipPtr clip(const std::string& name, double seconds = 2.0) {
    return AudioClip::create(name, std::vector<float>(static_cast<size_t>(seconds * 8000), 0.1f), 8000);
}

std::vector<AudioClipPtr> songs(int n) {
    std::vector<AudioClipPtr> out;
    for (int i = 0; i < n; ++i) out.push_back(clip("song" + std::to_string(i)));
    return out;
}

// A plain sound object wired as a scene would, with short clips.
SoundManager* makeSoundObject(int songCount = 5, bool gamePlay = false) {
    // The root carries the click source and the manager, and a child carries the song player, so
    // clicks and songs use separate AudioSources and stopping one leaves the other alone.
    GameObject* root = GameObject::create("SoundManager");
    auto* clicks = root->addComponent<AudioSource>();
    clicks->playOnAwake = false;
    auto* sm = root->addComponent<SoundManager>();
    sm->gamePlay = gamePlay;
    sm->soundSource = clicks;
    sm->buttonMainSound = clip("click", 0.1);
    auto* player = GameObject::create("gameSongs", root)->addComponent<AudioSource>();
    player->playOnAwake = false;
    sm->gameSongs = player;
    sm->allSongs = songs(songCount);
    for (const char* name : {"mainMenuSound", "gamePlaySound", "gamePlaySoundTrak"}) {
        GameObject* holder = GameObject::create(name, root);
        auto* src = holder->addComponent<AudioSource>();
        src->setClip(clip(name));
        src->loop = true;
        // The music holders start switched off, because the manager starts a piece of music by
        // activating its holder.
        holder->setActive(false);
    }
    // The lookup has to reach inactive children, since all three holders were switched off in the
    // loop above.
    sm->mainMenuSound = root->transform().find("mainMenuSound")->gameObject();
    sm->gamePlaySound = root->transform().find("gamePlaySound")->gameObject();
    sm->gamePlaySoundTrak = root->transform().find("gamePlaySoundTrak")->gameObject();
    return sm;
}

// Records that awake ran. The Menu scene creates it after the sound object, so it shows whether a
// duplicate that removes itself while waking stops later objects from waking.
struct Marker : Component {
    bool woke = false;
    void awake() override { woke = true; }
};

class SoundObject : public test::World {
  protected:
    SoundObject() {
        addScene("Menu", [](Scene&) {
            makeSoundObject();
            GameObject::create("menuThing")->addComponent<Marker>();
        });
        addScene("Gameplay", [](Scene&) { GameObject::create("road"); });
    }
    /// Loads a scene holding only a sound object with `songCount` songs.
    SoundManager* loadSoundScene(int songCount, bool gamePlay) {
        // The name encodes both parameters, so 5 songs with gamePlay set gives "Songs5g". A
        // negative build index means that the combination is not registered yet, and asking for
        // the same one again reuses its scene.
        std::string name = "Songs" + std::to_string(songCount) + (gamePlay ? "g" : "");
        if (rt().scenes().buildIndexOf(name) < 0)
            addScene(name, [songCount, gamePlay](Scene&) { makeSoundObject(songCount, gamePlay); });
        loadNow(name);
        // This is whichever object is registered, which can be an earlier kept one instead of the
        // one just built. Tests that need a fresh object pass gamePlay as true.
        return SoundManager::instance();
    }
    int soundObjectCount() {
        int n = 0;
        forEachObject([&](GameObject* g) { n += g->getComponent<SoundManager>() != nullptr; });
        return n;
    }
    // A missing player, a stopped player and a player without a clip all give an empty string, so
    // one comparison covers both which song is on and whether it is audible at all.
    std::string currentSong() {
        AudioSource* p = SoundManager::instance()->gameSongs.get();
        return p && p->isPlaying() && p->clip() ? p->clip()->name() : "";
    }
};

TEST_F(SoundObject, SongPlayerWrapsForwardToFirstAndBackwardToIndexFourWhateverTheLength) {
    // Going back from index 0 lands on 4 for both lengths. With 5 songs that is the last one, with
    // 7 it is not, so the second round separates a fixed index from "the last song".
    for (int count : {5, 7}) {
        SoundManager* sm = loadSoundScene(count, true);  // not kept: the next round gets a fresh one
        ASSERT_NE(sm, nullptr);
        ASSERT_EQ(sm->allSongs.size(), static_cast<size_t>(count));
        frames(1);
        EXPECT_EQ(currentSong(), "song0") << count;  // the first song plays when the scene starts
        sm->backward();
        EXPECT_EQ(sm->songId(), 4) << count;
        EXPECT_EQ(currentSong(), "song4") << count;
        std::vector<int> seen;
        // One full lap forward. With 7 songs the indices run 5, 6, 0, 1, 2, 3, 4, so the 0 sits at
        // position 7 - 5 = 2 and the lap ends on 4 again. With 5 songs the 0 comes first.
        for (int i = 0; i < count; ++i) {
            sm->forward();
            seen.push_back(sm->songId());
        }
        EXPECT_EQ(seen.back(), 4) << count;
        EXPECT_EQ(seen[static_cast<size_t>(count - 5)], 0) << count;  // wrapped after the last song
        sm->stopSong();
        EXPECT_EQ(currentSong(), "") << count;
    }
}

TEST_F(SoundObject, ShortOrEmptyPlaylistsDoNotOverrun) {
    // With three songs index 4 does not exist, so going back from 0 settles on the last index, 2,
    // and logs a warning.
    SoundManager* sm = loadSoundScene(3, true);
    frames(1);
    sm->backward();
    EXPECT_EQ(sm->songId(), 2);
    EXPECT_EQ(currentSong(), "song2");
    EXPECT_TRUE(log.contains(LogLevel::Warning, "not five"));
    // The index is still 2 while one song is left. Playing must bring it back into range, which
    // gives song0.
    sm->allSongs.resize(1);  // shortened under the current index
    sm->playSong();
    EXPECT_EQ(currentSong(), "song0");
    // With no songs left, all three calls have to return without indexing the list; the warning is
    // their visible effect.
    sm->allSongs.clear();
    sm->forward();
    sm->backward();
    sm->playSong();
    EXPECT_TRUE(log.contains(LogLevel::Warning, "playlist is empty"));
}

TEST_F(SoundObject, ALaterCopyRemovesItselfAndTheFirstKeepsItsSongAndClickSource) {
    loadNow("Menu");
    // A handle turns false when its object is destroyed, so it can be tested after later scene
    // loads, where a raw pointer could dangle.
    Handle<SoundManager> first(SoundManager::instance());
    ASSERT_TRUE(first);
    EXPECT_TRUE(findAnyByName("menuThing")->getComponent<Marker>()->woke);  // objects after it still wake
    Handle<AudioSource> clicks = first->soundSource;
    frames(1);
    // Two steps forward move the index to 2. A restarted player would be back on song0, so any
    // restart by the later copy would show.
    first->forward();
    first->forward();

    // This scene has no sound object of its own, so an instance found here must be the one carried
    // over from Menu.
    loadNow("Gameplay");
    frames(1);
    ASSERT_TRUE(first);
    EXPECT_EQ(SoundManager::instance(), first.get());

    loadNow("Menu");
    EXPECT_EQ(SoundManager::instance(), first.get());
    EXPECT_TRUE(findAnyByName("menuThing")->getComponent<Marker>()->woke);
    // The frame gives the copy the chance to finish removing itself and to run its start, so the
    // checks below see the settled state and not the moment of loading.
    frames(1);
    EXPECT_EQ(soundObjectCount(), 1);
    EXPECT_EQ(first->songId(), 2);
    EXPECT_EQ(currentSong(), "song2");  // the copy's start did not restart the player
    // The kept object must still hold its own click source. A reference taken over from the copy
    // would have died with the copy.
    EXPECT_TRUE(first->soundSource == clicks);
    EXPECT_TRUE(clicks);
}

TEST_F(SoundObject, GameplayCopyIsNotKeptAndTheNextOneTakesOver) {
    // With gamePlay set the object stays in its scene and goes away with it. The handle is
    // therefore empty after Menu loads, and Menu's own sound object becomes the instance.
    Handle<SoundManager> local(loadSoundScene(5, true));
    ASSERT_TRUE(local);
    loadNow("Menu");
    frames(1);
    EXPECT_FALSE(local);
    ASSERT_NE(SoundManager::instance(), nullptr);
    EXPECT_EQ(soundObjectCount(), 1);
}

TEST_F(SoundObject, MusicHoldersSwitchByActivation) {
    loadNow("Menu");
    SoundManager* sm = SoundManager::instance();
    // Both conditions are needed: the holder must be switched on and its source must really have
    // started as a result.
    auto playing = [&](const Handle<GameObject>& h) {
        auto* src = h->getComponent<AudioSource>();
        return h->activeSelf() && src->isPlaying();
    };
    sm->playMainMenuSound();
    EXPECT_TRUE(playing(sm->mainMenuSound));
    EXPECT_FALSE(playing(sm->gamePlaySound));
    sm->playGamePlaySoundTrak();  // leaves the others as they are
    EXPECT_TRUE(playing(sm->mainMenuSound));
    EXPECT_TRUE(playing(sm->gamePlaySoundTrak));
    // Unlike the Trak variant, this call switches both other holders off before its own music is
    // the one left playing.
    sm->playGamePlaySound();
    EXPECT_FALSE(playing(sm->mainMenuSound));
    EXPECT_FALSE(playing(sm->gamePlaySoundTrak));
    EXPECT_TRUE(playing(sm->gamePlaySound));
    sm->gamePlaySound = nullptr;  // a missing holder is skipped
    sm->playMainMenuSound();
    EXPECT_TRUE(playing(sm->mainMenuSound));
}

TEST_F(SoundObject, ClicksOverlapAndNeedAnInstance) {
    SoundManager::playButtonClick();  // no instance yet: nothing happens
    GameObject::create("songButtons")->addComponent<MusicManager>()->forward();
    EXPECT_TRUE(log.contains(LogLevel::Warning, "MusicManager.forward: no sound object"));

    loadNow("Menu");
    SoundManager* sm = SoundManager::instance();
    // The static call and the member call both end up as one-shots on the same source. The second
    // does not cut off the first, so two are counted.
    SoundManager::playButtonClick();
    sm->onButtonClickSound(sm->buttonMainSound);
    EXPECT_EQ(sm->soundSource->oneShotCount(), 2u);
    // The click lasts 0.1 s, so after 0.2 s both one-shots have run out and the source is idle.
    seconds(0.2);
    EXPECT_FALSE(sm->soundSource->isPlaying());

    frames(1);
    auto* ui = GameObject::create("moreSongButtons")->addComponent<MusicManager>();
    ui->forward();
    EXPECT_EQ(sm->songId(), 1);
    // From index 1 the first step back gives 0 and the second wraps to 4, the same rule as when
    // SoundManager is called directly.
    ui->backward();
    ui->backward();
    EXPECT_EQ(sm->songId(), 4);
    ui->stopSong();
    EXPECT_FALSE(sm->gameSongs->isPlaying());
    // Stopping keeps the index, so playing again resumes with the song at index 4 and not with the
    // first one.
    ui->playSong();
    EXPECT_EQ(currentSong(), "song4");
}

TEST_F(SoundObject, BuiltSoundObjectCarriesTheGameClips) {
    addScene("Splash", [](Scene&) { createSoundObject(); });
    loadNow("Splash");
    SoundManager* sm = SoundManager::instance();
    ASSERT_NE(sm, nullptr);
    // The object has already moved to the persistent scene when the load returns, before a frame
    // has run.
    EXPECT_EQ(sm->gameObject()->scene(), &rt().scenes().persistentScene());
    ASSERT_EQ(sm->allSongs.size(), 5u);
    for (const auto& s : sm->allSongs) EXPECT_TRUE(s && s->length() > 5.0);
    ASSERT_TRUE(sm->buttonMainSound);
    // The array holds pointers to the handles, so the manager's own fields are checked. Each
    // holder must exist, be switched off and have a clip ready for when it is activated.
    for (const Handle<GameObject>* h : {&sm->mainMenuSound, &sm->gamePlaySound, &sm->gamePlaySoundTrak}) {
        ASSERT_TRUE(*h);
        EXPECT_FALSE((*h)->activeSelf());
        EXPECT_TRUE((*h)->getComponent<AudioSource>()->clip());
    }
    frames(1);
    EXPECT_EQ(currentSong(), "song0");
    EXPECT_FALSE(sm->soundSource->isPlaying());  // the click source does not click by itself
    sm->playMainMenuSound();
    EXPECT_TRUE(sm->mainMenuSound->getComponent<AudioSource>()->isPlaying());
}

}  // namespace
}  // namespace br
