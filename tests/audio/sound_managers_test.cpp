// The race scene's music and effects manager.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "audio/sound_manager.h"
#include "audio/sound_managers.h"
#include "audio/sound_objects.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_system.h"
#include "support/world.h"

namespace br {
namespace {

using PlayMode = SoundManagers::PlayMode;
using MusicStart = SoundManagers::MusicStart;

// The length matters here as well as the name, because tests step time by exact clip lengths. A
// 0.25 s clip has 2000 samples at 8000 per second.
AudioClipPtr clip(const std::string& name, double seconds) {
    return AudioClip::create(name, std::vector<float>(static_cast<size_t>(seconds * 8000), 0.2f), 8000);
}

// The defaults give three tracks of 0.25 s each, so a whole round through the list takes 0.75 s of
// game time. Tests override just the fields they are about.
struct RaceSetup {
    int tracks = 3;
    double trackSeconds = 0.25;
    PlayMode mode = PlayMode::Order;
    MusicStart start = MusicStart::Immediate;
};

class RaceSound : public test::World {
  protected:
    /// Loads a race scene whose SoundManagers has `setup`'s tracks (named t0, t1, ...).
    SoundManagers* loadRace(const RaceSetup& setup) {
        // Each call registers a new scene, Race1, Race2 and so on, so one test can load several
        // setups in turn. The setup is captured by copy because the registered builder outlives
        // the reference passed in.
        addScene("Race" + std::to_string(++scenes_), [setup](Scene&) {
            GameObject* root = GameObject::create("SoundManagers");
            // This source on the manager's own object plays the effects. The music gets a separate
            // object, which the manager creates when music starts.
            root->addComponent<AudioSource>()->playOnAwake = false;
            auto* m = root->addComponent<SoundManagers>();
            m->playMode = setup.mode;
            m->musicStart = setup.start;
            for (int i = 0; i < setup.tracks; ++i)
                m->backgroundMusic.push_back(clip("t" + std::to_string(i), setup.trackSeconds));
            // Two entries share the name "hit" with another one between them, so a search that
            // stopped at the first match, or assumed that matches are adjacent, would be noticed.
            m->additionalGameSounds = {
                {"hit", clip("hitA", 0.5)}, {"other", clip("o", 0.5)}, {"hit", clip("hitB", 0.5)}};
        });
        loadNow("Race" + std::to_string(scenes_));
        return SoundManagers::instance();
    }

  private:
    int scenes_ = 0;
};

// Counts music objects by name across the world, to show that restarting music or changing tracks
// leaves no extra ones behind.
int musicObjects() {
    int n = 0;
    forEachObject([&](GameObject* g) { n += g->name() == SoundManagers::kMusicObjectName; });
    return n;
}

TEST_F(RaceSound, OrderPlaysTracksOneAfterAnotherAndWraps) {
    SoundManagers* m = loadRace({});
    // The manager's start runs in this frame and, with the Immediate setting, creates the music
    // source. Before that bgmAudio() has nothing to return.
    frames(1);
    ASSERT_NE(m->bgmAudio(), nullptr);
    // With several tracks the source must not loop, or the current track would never end and give
    // way to the next.
    EXPECT_FALSE(m->bgmAudio()->loop);
    EXPECT_EQ(m->bgmAudio()->spatialBlend(), 0.0f);
    std::vector<std::string> order{m->bgmAudio()->clip()->name()};
    for (int i = 0; i < 4; ++i) {
        // The step equals one track length, so each round of the loop sees exactly one change: t0
        // is followed by t1, t2, and then t0 again.
        seconds(0.25);
        order.push_back(m->bgmAudio()->clip()->name());
    }
    EXPECT_EQ(order, (std::vector<std::string>{"t0", "t1", "t2", "t0", "t1"}));
    EXPECT_FLOAT_EQ(m->bgmAudio()->volume(), 0.25f);
}

TEST_F(RaceSound, OneTrackLoopsForever) {
    // A single track is handled by looping the source. Ten seconds are 40 track lengths, and
    // through all of them the source and its object must stay the same.
    SoundManagers* m = loadRace({.tracks = 1});
    frames(1);
    AudioSource* bgm = m->bgmAudio();
    ASSERT_NE(bgm, nullptr);
    EXPECT_TRUE(bgm->loop);
    seconds(10.0);
    EXPECT_EQ(bgm, m->bgmAudio());
    EXPECT_TRUE(bgm->isPlaying());
    EXPECT_EQ(bgm->clip()->name(), "t0");
    EXPECT_EQ(musicObjects(), 1);
}

TEST_F(RaceSound, RandomNeverRepeatsTheLastTrack) {
    // With two tracks the rule forces strict alternation. With three there is a real choice at
    // each change, and the previous track must still be left out of it.
    for (int tracks : {2, 3}) {
        SoundManagers* m = loadRace({.tracks = tracks, .trackSeconds = 0.05, .mode = PlayMode::Random});
        // Seeding comes before the first frame starts the music, so the sequence is the same on
        // each run.
        m->seedRandom(12345);
        frames(1);
        std::vector<std::string> played{m->bgmAudio()->clip()->name()};
        std::map<std::string, int> counts;
        for (int i = 0; i < 200; ++i) {
            // Tracks last 0.05 s here, so each step brings one change and the loop covers 200 of
            // them.
            seconds(0.05);
            played.push_back(m->bgmAudio()->clip()->name());
            ++counts[played.back()];
            ASSERT_NE(played[played.size() - 1], played[played.size() - 2])
                << tracks << " tracks, change " << i;
            // Reads the index from the track's name: for "t2" the character at position 1 minus
            // '0' is 2. This works while indices have a single digit.
            ASSERT_EQ(m->lastIndex(), played.back()[1] - '0');
        }
        EXPECT_EQ(counts.size(), static_cast<size_t>(tracks));
    }
}

TEST_F(RaceSound, ListenerVolumeComesFromMasterVolumeOnly) {
    struct Case {
        const char* what;
        void (*store)(PrefStore&);
        float expected;
    };
    // A float under the key is used as it is. A missing key and an integer under the same key both
    // fall back to 1, and the integer is 0 so that reading it anyway would show. The stored 4 is
    // cut to 1.
    const Case cases[] = {
        {"absent", [](PrefStore&) {}, 1.0f},
        {"stored", [](PrefStore& p) { p.setFloat("MasterVolume", 0.3f); }, 0.3f},
        {"wrong type", [](PrefStore& p) { p.setInt("MasterVolume", 0); }, 1.0f},
        {"too loud", [](PrefStore& p) { p.setFloat("MasterVolume", 4.0f); }, 1.0f},
    };
    for (const Case& c : cases) {
        // The stores add up otherwise: the 0.3 from one case would still be there for the next.
        prefs().deleteAll();
        c.store(prefs());
        AudioListener::setVolume(0.0f);  // the menu's sound switch turned sound off
        // No frame is run afterwards, so the volume has to be set while the scene loads and not in
        // the manager's first frame.
        loadRace({});
        EXPECT_FLOAT_EQ(AudioListener::volume(), c.expected) << c.what;
    }
}

TEST_F(RaceSound, RaceEndMutesTheMusicButTracksStillAdvance) {
    SoundManagers* m = loadRace({});
    frames(1);
    // The music is muted, not stopped. The source keeps playing in silence, so the end of t0 still
    // leads to t1 after 0.25 s.
    m->PlayMusicTrackoff();
    seconds(0.25);
    AudioSource* bgm = m->bgmAudio();
    EXPECT_TRUE(bgm->mute);
    EXPECT_EQ(bgm->clip()->name(), "t1");
    EXPECT_TRUE(bgm->isPlaying());
    // The mute is also checked in the mixer: any voice that plays the music clip must have a gain
    // of zero.
    for (const ActiveVoice& v : AudioSystem::get().voices()) {
        if (v.clip == bgm->clip()) {
            EXPECT_EQ(v.gain, 0.0f);
        }
    }
    m->StartMusicoff();  // a second start keeps the one source, still muted
    EXPECT_EQ(musicObjects(), 1);
    EXPECT_TRUE(m->bgmAudio()->mute);
    EXPECT_EQ(m->bgmAudio()->clip()->name(), "t0");
}

TEST_F(RaceSound, MusicWaitsForTheKitUnlessImmediateAndNeedsTracks) {
    // With this setting the manager's own start creates no music, so five frames pass without a
    // source until StartMusic is called from outside.
    SoundManagers* later = loadRace({.start = MusicStart::BeforeCountdown});
    frames(5);
    EXPECT_EQ(later->bgmAudio(), nullptr);
    EXPECT_EQ(musicObjects(), 0);
    later->StartMusic();
    EXPECT_EQ(musicObjects(), 1);
    EXPECT_TRUE(later->bgmAudio()->isPlaying());

    SoundManagers* none = loadRace({.tracks = 0});
    frames(5);
    // With an empty track list even an explicit call must return without creating a source.
    none->StartMusic();
    EXPECT_EQ(none->bgmAudio(), nullptr);
    EXPECT_EQ(musicObjects(), 0);  // the previous scene's music went with it
}

TEST_F(RaceSound, StartStopsTheSongPlayerOfTheSoundObject) {
    // The sound object built here survives the load of the race scene, so its song would play over
    // the race music if the race manager's start did not stop it.
    addScene("Splash", [](Scene&) { createSoundObject(); });
    loadNow("Splash");
    frames(1);
    SoundManager* sm = SoundManager::instance();
    ASSERT_TRUE(sm->gameSongs->isPlaying());
    loadRace({});
    frames(1);
    EXPECT_FALSE(sm->gameSongs->isPlaying());
}

TEST_F(RaceSound, PlaySoundPlaysEveryMatchingEntryIn2DOr3D) {
    SoundManagers* m = loadRace({});
    auto* fx = m->getComponent<AudioSource>();
    struct Case {
        const char* name;
        bool twoD;
        size_t shots;
        float blend;
    };
    // The order matters for the last case. The entry before it leaves the blend at 0, so a blend
    // of 1 after "nothing" shows that the blend is set even when no entry matches.
    for (Case c : {Case{"hit", true, 2, 0.0f}, Case{"hit", false, 2, 1.0f}, Case{"other", true, 1, 0.0f},
                   Case{"nothing", false, 0, 1.0f}}) {
        // Stopping clears the one-shots of the previous case, so each count starts from zero.
        fx->stop();
        m->PlaySound(c.name, c.twoD);
        EXPECT_EQ(fx->oneShotCount(), c.shots) << c.name;
        EXPECT_EQ(fx->spatialBlend(), c.blend) << c.name;
    }
    fx->stop();
    m->PlayDefaultSound(clip("beep", 0.1));
    EXPECT_EQ(fx->spatialBlend(), 0.0f);
    EXPECT_EQ(fx->oneShotCount(), 1u);
}

TEST_F(RaceSound, PositionedOneShotsLeaveNothingBehind) {
    SoundManagers* m = loadRace({});
    m->PlayClip(clip("crash", 0.5), {4, 0, 2}, 0.8f, 3.0f);
    // The crash makes one object, "hit" makes one for each of its two entries and the null clip
    // makes none, which gives the three found below.
    m->PlaySoundAtLocation("hit", {1, 1, 1});
    m->PlayClip(nullptr, {}, 1.0f, 1.0f);
    // Handles are collected while the objects exist, so that their destruction can be seen
    // afterwards.
    std::vector<Handle<GameObject>> shots;
    forEachObject([&](GameObject* g) {
        if (g->name() == SoundManagers::kOneShotObjectName) shots.emplace_back(g);
    });
    ASSERT_EQ(shots.size(), 3u);
    auto* crash = shots[0]->getComponent<AudioSource>();
    EXPECT_EQ(crash->clip()->name(), "crash");
    EXPECT_EQ(shots[0]->transform().position(), glm::vec3(4, 0, 2));
    EXPECT_EQ(crash->spatialBlend(), 1.0f);
    EXPECT_FLOAT_EQ(crash->volume(), 0.8f);
    EXPECT_FLOAT_EQ(crash->minDistance(), 3.0f);
    EXPECT_TRUE(crash->isPlaying());
    // Each of the clips lasts 0.5 s, so by the end of this step the temporary objects must have
    // destroyed themselves.
    seconds(0.5);
    for (const auto& h : shots) EXPECT_FALSE(h);
}

TEST_F(RaceSound, TheLastOneCreatedIsTheInstance) {
    // The rule is the opposite of SoundManager's, where the first object wins: here a newer
    // manager replaces the current instance as soon as it is added, without waiting for a frame.
    SoundManagers* first = loadRace({});
    auto* second = GameObject::create("second")->addComponent<SoundManagers>();
    EXPECT_EQ(SoundManagers::instance(), second);
    EXPECT_NE(first, second);
    second->PlaySound("hit", true);  // no source of its own: skipped
    EXPECT_TRUE(log.contains(LogLevel::Warning, "no AudioSource"));
}

TEST_F(RaceSound, BuiltRaceManagerHasTheRaceSounds) {
    // Here the manager is built by the game's own function instead of the fixture, with one
    // setting changed to show that the options are passed on.
    addScene("BuiltRace", [](Scene&) { createRaceSoundManager({.playMode = PlayMode::Random}); });
    loadNow("BuiltRace");
    SoundManagers* m = SoundManagers::instance();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->playMode, PlayMode::Random);
    EXPECT_EQ(m->backgroundMusic.size(), 3u);
    for (const AudioClipPtr* c : {&m->defaultSounds.countdownSound, &m->defaultSounds.startRaceSound,
                                  &m->defaultSounds.checkpointSound, &m->defaultSounds.speedTrapSound})
        EXPECT_TRUE(*c && (*c)->length() > 0.0);
    frames(1);
    ASSERT_NE(m->bgmAudio(), nullptr);
    EXPECT_TRUE(m->bgmAudio()->isPlaying());
    // The collision name has to match exactly one entry in the built list. With no match the count
    // would stay at 0, and with a duplicate it would be 2.
    m->PlaySound(raceSounds::kCollision, false);
    EXPECT_EQ(m->getComponent<AudioSource>()->oneShotCount(), 1u);
}

}  // namespace
}  // namespace br
