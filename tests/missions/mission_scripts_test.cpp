/*
 * Checks the scripts around a level: the phone call and its conversation, the pick-up and delivery
 * task, the fade, the ad break and small timed helpers. Most run on the fixture's scene, and extra
 * adds the components a test needs before the first frame. The call leads on step by step: it
 * rings, accepting it swaps the characters and starts the conversation, its end frees the truck,
 * and startLevel activates the task. Delays are bracketed by one wait that ends just short of them
 * and one that goes just past.
 */
#include "missions/mission_fixture.h"
#include "platform/core/find.h"
#include "support/recording_ads.h"

namespace br::test {
namespace {

using Scripts = MissionWorld;

// The conversation of level 0, under its content object, as the scene builds it.
void addConversation() {
    // The content object is still inactive at this point, so the conversation attached below it
    // does not run until the call is accepted and the content is shown. Its text and lines are set
    // by then.
    GameObject* content = findAnyByName("Level0Object");
    auto* talk = GameObject::create("Conversation", content)->addComponent<conversationManager>();
    talk->conversation = GameObject::create("conversation", content)->addComponent<Text>();
    // Four lines are given although three are shown; the fourth is there to prove that it does not
    // appear.
    talk->allConversation = {"one", "two", "three", "four"};
}

TEST_F(Scripts, TheCallRingsOneSecondInOnlyInTheMainMode) {
    startMission();
    seconds(0.95);
    EXPECT_FALSE(isActive("phoneCallPanel"));
    seconds(0.1);
    EXPECT_TRUE(isActive("phoneCallPanel"));
}

// Two seconds are twice the delay of the call in the main mode, so a call that was merely late
// would be noticed.
TEST_F(Scripts, FreeDrivingHasNoCall) {
    startMission(modes::kFree);
    seconds(2.0);
    EXPECT_FALSE(isActive("phoneCallPanel"));
    EXPECT_FALSE(isActive("fakeCharacter"));
}

TEST_F(Scripts, AfterADeclineTheCallIsTakenWithoutThePanel) {
    // A stored 1 means the call was declined earlier. It has to be set before the scene starts.
    prefs().setInt("PhoneCall", 1);
    startMission();
    seconds(0.55);
    EXPECT_TRUE(isActive("touchControlsCanvas"));
    seconds(0.5);
    EXPECT_FALSE(isActive("phoneCallPanel"));
    EXPECT_TRUE(isActive("fakeCharacter"));
    EXPECT_TRUE(isActive("Level0Object"));
}

TEST_F(Scripts, TheConversationShowsThreeLinesAndEndsTwelveSecondsAfterTheAccept) {
    extra = addConversation;
    startMission();
    seconds(1.05);
    // Moved away from its start so that the next position check proves the fake character is put
    // where the real one stands.
    find("characterPlayer")->transform().setPosition({4.0f, 0.0f, 3.0f});
    levelManager::instance()->acceptCall();
    EXPECT_FALSE(isActive("phoneCallPanel"));
    EXPECT_NEAR(find("fakeCharacter")->transform().position().x, 4.0f, 1e-4f);
    frames(1);
    EXPECT_EQ(textOf("conversation"), "one");
    // Lines change every four seconds from the accept: the second at 4, the third at 8, and the
    // end at 12. The waits add up to 11.9 just before the end and 12.1 after it.
    seconds(4.0);
    EXPECT_EQ(textOf("conversation"), "two");
    seconds(4.0);
    EXPECT_EQ(textOf("conversation"), "three");
    seconds(3.9);
    EXPECT_FALSE(levelManager::instance()->truckEnter);
    EXPECT_TRUE(isActive("Level0Object"));
    seconds(0.2);
    EXPECT_FALSE(isActive("Level0Object"));
    EXPECT_TRUE(levelManager::instance()->truckEnter);
    EXPECT_TRUE(isActive("characterPlayer"));
    EXPECT_FALSE(isActive("fakeCharacter"));
    EXPECT_TRUE(isActive("goToTheTruck"));
    // The content is hidden by now, but its text can still be read and has not moved on to the
    // fourth line.
    EXPECT_EQ(textOf("conversation"), "three");
}

TEST_F(Scripts, AShortConversationShowsEmptyLinesAndStillEnds) {
    extra = [] {
        addConversation();
        // Replaces the four lines by one. The second and third turns then have no line and show
        // empty text, while the end still comes after twelve seconds.
        findAnyByName("Conversation")->getComponent<conversationManager>()->allConversation = {"only"};
    };
    startMission();
    seconds(1.05);
    levelManager::instance()->acceptCall();
    seconds(4.1);
    EXPECT_EQ(textOf("conversation"), "");
    seconds(8.0);
    EXPECT_TRUE(levelManager::instance()->truckEnter);
}

TEST_F(Scripts, StartLevelShowsTheObjectiveActivatesTheTaskAndMakesTheVehicleDrivable) {
    startMission();
    seconds(1.05);
    levelManager::instance()->acceptCall();
    // Both are switched off first, so the checks below show that startLevel itself turns them on.
    find("ObjectivePanel")->setActive(false);
    find("truckSound")->setActive(false);
    EXPECT_FALSE(car()->enabled());
    levelManager::instance()->startLevel();
    EXPECT_TRUE(car()->enabled());
    EXPECT_TRUE(isActive("Level0Task"));
    EXPECT_TRUE(isActive("ObjectivePanel"));
    EXPECT_TRUE(isActive("truckSound"));
    EXPECT_EQ(levelTask::instance()->gameObject()->name(), "Level0Task");
}

TEST_F(Scripts, TheTaskNeedsThePickUpBeforeTheDestinationAndCountsOnePickUp) {
    extra = [] {
        auto* t = findAnyByName("Level0Task")->getComponent<levelTask>();
        GameObject* task = t->gameObject();
        t->point1 = GameObject::create("point1", task);
        t->point1_Objects = GameObject::create("point1_Objects", task);
        t->point2 = GameObject::create("point2", task);
        t->AdsPanal = GameObject::create("AdsPanal", task);
        t->AdsPanal->setActive(false);
    };
    startMission();
    frames(1);
    // Leaves level 0 as the only one with its content and task; startLevel then activates that
    // task, which becomes the instance used below.
    gc()->ActiveLevel();
    levelManager::instance()->startLevel();
    levelTask* task = levelTask::instance();
    // Reaching the destination at step 0 must be ignored: the number stays 0, the second point
    // stays visible and the level goes on.
    task->levelCompleted();
    EXPECT_EQ(task->taskNumber, 0);
    EXPECT_TRUE(isActive("point2"));
    EXPECT_FALSE(gc()->levelEnded());
    task->taskCompleted();
    EXPECT_EQ(task->taskNumber, 1);
    EXPECT_FALSE(isActive("point1"));
    EXPECT_FALSE(isActive("point1_Objects"));
    // Hidden by hand so that the next check shows the repeated pick-up opens the panel again, even
    // though the number stays at 1.
    find("AdsPanal")->setActive(false);
    task->taskCompleted();
    EXPECT_EQ(task->taskNumber, 1);
    EXPECT_TRUE(isActive("AdsPanal"));
    // With the pick-up done, the same call as before now counts: 1 becomes 2, the second point
    // goes and the controller ends the level.
    task->levelCompleted();
    EXPECT_EQ(task->taskNumber, 2);
    EXPECT_FALSE(isActive("point2"));
    EXPECT_TRUE(gc()->levelEnded());
}

TEST_F(Scripts, FadeShowsItsHalvesInTurnAndReleasesTheBrakeWhenSwitchedOff) {
    extra = [] {
        GameObject* f = findAnyByName("fadeInOut");
        auto* fade = f->addComponent<fadeInOut>();
        fade->fadeIn = GameObject::create("fadeIn", f);
        fade->fadeOut = GameObject::create("fadeOut", f);
        fade->fadeIn->setActive(false);
        fade->fadeOut->setActive(false);
    };
    startMission();
    frames(1);
    // A high drag plays the part of the brake. Switching the fade off must bring it back to 0.1.
    car()->body()->setDrag(10.0f);
    find("fadeInOut")->setActive(true);
    EXPECT_TRUE(isActive("fadeIn"));
    // The second half is due 1.5 seconds after activation, between 1.45 and 1.55. The first half
    // is off by 1.85.
    seconds(1.45);
    EXPECT_FALSE(isActive("fadeOut"));
    seconds(0.1);
    EXPECT_TRUE(isActive("fadeOut"));
    seconds(0.3);
    EXPECT_FALSE(find("fadeIn")->activeSelf());
    find("fadeInOut")->setActive(false);
    EXPECT_FLOAT_EQ(car()->body()->drag(), 0.1f);
}

TEST_F(Scripts, SmallScriptsHideDestroyAndActivateOnTime) {
    startMission();
    GameObject* hider = GameObject::create("hider");
    // Inactive before the script is added, so its one-second countdown begins with the activation
    // in the loop.
    hider->setActive(false);
    hider->addComponent<autoEnableFalse>();
    GameObject* dust = GameObject::create("dust");
    GameObject* burst = GameObject::create("burst");
    burst->setActive(false);
    burst->addComponent<disableWhenActive>()->particles = dust;
    GameObject* holder = GameObject::create("holder");
    GameObject* child = GameObject::create("child", holder);
    child->setActive(false);
    holder->addComponent<ActivateObj>();
    frames(1);
    EXPECT_TRUE(child->activeSelf());
    // The second round proves that the countdown starts afresh with each activation and not just
    // the first time.
    for (int round = 0; round < 2; ++round) {
        hider->setActive(true);
        seconds(0.95);
        EXPECT_TRUE(hider->activeSelf());
        seconds(0.1);
        EXPECT_FALSE(hider->activeSelf());
    }
    // The script sits on one object and destroys another: the dust must still exist at 0.95
    // seconds and be gone at 1.05.
    burst->setActive(true);
    seconds(0.95);
    EXPECT_NE(find("dust"), nullptr);
    seconds(0.1);
    EXPECT_EQ(find("dust"), nullptr);
}

TEST_F(Scripts, AnAdBreakShowsAnInterstitialAndLoadsTheNextHalfASecondLater) {
    startMission();
    // Records the calls made to it, so the test can count them without showing an ad.
    auto* ads = GameObject::create("Ads")->addComponent<RecordingAds>();
    GameObject* breakObj = GameObject::create("AdsPanal");
    breakObj->setActive(false);
    breakObj->addComponent<CallingAndFun>();
    frames(1);
    breakObj->setActive(true);
    // No frame is stepped before this check: the ad is requested during the activation itself. The
    // next one is loaded between 0.45 and 0.55 seconds later.
    EXPECT_EQ(ads->count("ShowInterstitialAd"), 1);
    seconds(0.45);
    EXPECT_EQ(ads->count("LoadInterstitialAd"), 0);
    seconds(0.1);
    EXPECT_EQ(ads->count("LoadInterstitialAd"), 1);
}

}  // namespace
}  // namespace br::test
