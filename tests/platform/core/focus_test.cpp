// The game's focus: while it is away the game stands still (physics, game time, routines, delayed calls,
// updates, audio and input) except what holds it; the time scale set meanwhile holds afterwards.
#include <gtest/gtest.h>

#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/services/application.h"
#include "platform/ui/input.h"
#include "support/world.h"

namespace br {
namespace {

struct Counter : Component {
    int steps = 0, updates = 0, starts = 0, routineTurns = 0, invokes = 0;
    float sawThrottle = 0.0f;
    void start() override {
        ++starts;
        startRoutine(tick());
        invokeRepeating(
            "every", [this] { ++invokes; }, 0.1f, 0.1f);
    }
    void fixedUpdate() override { ++steps; }
    void update() override {
        ++updates;
        sawThrottle = Input::getKey(KeyCode::W) ? 1.0f : 0.0f;
    }
    Routine tick() {
        for (;;) {
            co_await wait(0.05);
            ++routineTurns;
        }
    }
};

class Focus : public test::World {};

TEST_F(Focus, WithoutItTheGameStandsAndWhatHoldsItRuns) {
    auto* game = GameObject::create("game")->addComponent<Counter>();
    GameObject* adRoot = GameObject::create("ad");
    auto* ad = GameObject::create("inner", adRoot)->addComponent<Counter>();
    frames(30);
    Input::setKey(KeyCode::W, true);
    frames(1);
    EXPECT_EQ(game->sawThrottle, 1.0f);

    Application::loseFocus(FocusReason::FullScreenAd);
    rt().holdFocus(adRoot);
    auto* late = GameObject::create("late")->addComponent<Counter>();  // a new scene's object, say
    const Counter before = *game;
    const double clock = Time::time();
    frames(60);
    EXPECT_FALSE(Application::hasFocus());
    EXPECT_EQ(game->steps, before.steps);
    EXPECT_EQ(game->updates, before.updates);
    EXPECT_EQ(game->routineTurns, before.routineTurns);
    EXPECT_EQ(game->invokes, before.invokes);
    EXPECT_EQ(late->starts, 0) << "a start waits for the focus";
    EXPECT_EQ(Time::time(), clock);
    EXPECT_EQ(Time::deltaTime(), 0.0f);
    // The ad goes on, on real time; the game reads no input and takes no click.
    EXPECT_GE(ad->updates, 60);
    EXPECT_FALSE(Input::getKey(KeyCode::W));
    auto* gameButton = GameObject::create("pause")->addComponent<Button>();
    auto* adButton = GameObject::create("closeAd", adRoot)->addComponent<Button>();
    frames(1);
    EXPECT_FALSE(gameButton->click());
    EXPECT_TRUE(adButton->click());
    // A screen that sets the time scale meanwhile keeps its value.
    Time::setTimeScale(0.0f);

    Application::regainFocus(FocusReason::FullScreenAd);
    EXPECT_TRUE(Application::hasFocus());
    EXPECT_EQ(Time::timeScale(), 0.0f);
    Time::setTimeScale(1.0f);
    frames(30);
    EXPECT_GT(game->steps, before.steps);
    EXPECT_GT(game->routineTurns, before.routineTurns);
    EXPECT_GT(game->invokes, before.invokes);
    EXPECT_EQ(late->starts, 1);
    EXPECT_EQ(game->sawThrottle, 1.0f) << "the key still held counts again";
    EXPECT_TRUE(gameButton->click());
}

TEST_F(Focus, LossesCountPerReasonAndAStrayRegainIsRefused) {
    Application::loseFocus(FocusReason::FullScreenAd);
    Application::loseFocus(FocusReason::Background);
    Application::regainFocus(FocusReason::FullScreenAd);
    EXPECT_FALSE(Application::hasFocus()) << "still in the background";
    Application::regainFocus(FocusReason::FullScreenAd);  // never lost a second time
    EXPECT_TRUE(log.contains(LogLevel::Warning, "focus: regained for a reason it was not lost for"));
    EXPECT_FALSE(Application::hasFocus());
    EXPECT_EQ(rt().focusLosses(FocusReason::Background), 1);
    Application::regainFocus(FocusReason::Background);
    EXPECT_TRUE(Application::hasFocus());
}

TEST_F(Focus, GameAudioPausesWithItAndTheGamesOwnPauseIsKept) {
    auto* src = GameObject::create("music")->addComponent<AudioSource>();
    src->setClip(AudioClip::create("a", std::vector<float>(44100 * 10, 0.5f), 44100));
    src->play();
    frames(1);
    AudioSystem& audio = AudioSystem::get();
    EXPECT_FALSE(audio.voices().empty());
    for (bool gamePaused : {false, true}) {
        audio.setListenerPaused(gamePaused);
        const double at = src->time();
        Application::loseFocus(FocusReason::FullScreenAd);
        frames(30);
        EXPECT_TRUE(audio.voices().empty());
        EXPECT_EQ(src->time(), at) << "the music stands while the ad is open";
        Application::regainFocus(FocusReason::FullScreenAd);
        EXPECT_EQ(audio.listenerPaused(), gamePaused);
        frames(30);
        EXPECT_EQ(audio.voices().empty(), gamePaused);
        EXPECT_EQ(src->time() > at, !gamePaused);
    }
}

}  // namespace
}  // namespace br
