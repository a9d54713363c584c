/*
 * These tests run the trigger and collision handlers of the mission components in a started level.
 * Most call onTriggerEnter, onTriggerExit or onCollisionEnter directly with a tagged object
 * instead of driving a body into a volume; the water tests let a crate fall. Simulated time then
 * advances through frames() and seconds(), and the effects are read from active flags, body drag,
 * saved coins, the log and the level state. Delays are pinned by a check just before the expected
 * moment and one just after it, so the order and length of the waits are part of each test.
 */
#include "missions/mission_fixture.h"
#include "platform/anim/animator.h"
#include "platform/render/mesh_renderer.h"
#include "platform/vehicles/car_camera.h"
#include "platform/world/water.h"

namespace br::test {
namespace {

class Triggers : public MissionWorld {
  protected:
    truckDetection* td = nullptr;
    levelTask* task = nullptr;

    // The level must be running before the members are filled: td goes onto the active player
    // after the first frame, and task is read from the levelTask singleton only once startLevel()
    // has been called. The last frame gives the newly added components a turn before a test body
    // starts.
    void SetUp() override {
        extra = [] {
            GameObject* f = findAnyByName("fadeInOut");
            f->addComponent<fadeInOut>();
            auto* t = findAnyByName("Level0Task")->getComponent<levelTask>();
            t->point1 = GameObject::create("point1", t->gameObject());
            t->point2 = GameObject::create("point2", t->gameObject());
        };
        startMission();
        frames(1);
        td = gc()->Activeplayer->addComponent<truckDetection>();
        gc()->ActiveLevel();
        levelManager::instance()->startLevel();
        task = levelTask::instance();
        frames(1);
    }

    // Builds a tagged trigger box and returns its collider, which is what the handlers take as
    // their argument. The box stays where it is created, so a test that wants an entry passes the
    // collider to the handler itself.
    static Collider& volume(const char* name, const char* tag, GameObject* parent = nullptr) {
        GameObject* g = GameObject::create(name, parent);
        g->setTag(tag);
        auto* c = g->addComponent<BoxCollider>();
        c->setTrigger(true);
        return *c;
    }
};

TEST_F(Triggers, PickUpThenDestinationCompletesTheLevelAfterTheFades) {
    Collider& destination = volume("destination", tags::kDestination);
    // The marker is a child of the destination and starts inactive, so its switching on shows that
    // the arrival was accepted.
    GameObject* marker = GameObject::create("arrivalMarker", destination.gameObject());
    marker->setActive(false);
    Collider& pickup = volume("pickup", tags::kPoint);

    td->onTriggerEnter(destination);  // before the pick-up: nothing
    EXPECT_FALSE(isActive("fadeInOut"));
    EXPECT_FALSE(marker->activeSelf());

    td->onTriggerEnter(pickup);
    // The pick-up holds the vehicle with a drag of 10 while the fade runs; the drag is back at 0.1
    // once the task has advanced.
    EXPECT_FLOAT_EQ(car()->body()->drag(), 10.0f);
    EXPECT_TRUE(isActive("fadeInOut"));
    td->onTriggerEnter(pickup);  // a second entry is ignored
    // 1.45 s is just short of the change and 1.55 s just past it, which places the step to task 1
    // about 1.5 s after the pick-up.
    seconds(1.45);
    EXPECT_EQ(task->taskNumber, 0);
    seconds(0.1);
    EXPECT_EQ(task->taskNumber, 1);
    EXPECT_FALSE(isActive("fadeInOut"));
    EXPECT_FLOAT_EQ(car()->body()->drag(), 0.1f);
    // Had the second entry started its own countdown, taskNumber would have reached 2 within this
    // extra second.
    seconds(1.0);
    EXPECT_EQ(task->taskNumber, 1);

    // The same collider that did nothing before the pick-up now counts, because the task has moved
    // on to 1.
    td->onTriggerEnter(destination);
    EXPECT_TRUE(marker->activeSelf());
    EXPECT_FALSE(td->oneTime);
    seconds(1.55);
    EXPECT_EQ(task->taskNumber, 2);
    EXPECT_TRUE(isActive("levelCompleteText"));
    // The completion comes in two stages: the text is up 1.55 s after the arrival, and the
    // LevelComplete object by 2.6 s.
    seconds(1.05);
    EXPECT_TRUE(isActive("LevelComplete"));
}

TEST_F(Triggers, CheckpointsRecordTheRespawnPlaceAndSoftFailuresOnlyShowThePanel) {
    Collider& cp = volume("checkpoint", tags::kCheckPoint);
    td->onTriggerEnter(cp);
    EXPECT_TRUE(log.contains("Is triggered"));
    EXPECT_EQ(td->Checkpoint.get(), cp.gameObject());
    EXPECT_FALSE(cp.gameObject()->activeSelf());
    // The checkpoint goes inactive at the moment of entry and is back within a quarter of a
    // second, so it can be entered again.
    seconds(0.25);
    EXPECT_TRUE(cp.gameObject()->activeSelf());

    Collider& soft = volume("soft", tags::kFailed);
    td->onTriggerEnter(soft);
    EXPECT_TRUE(isActive("FakeFailedPanel"));
    EXPECT_FALSE(gc()->levelEnded());
}

TEST_F(Triggers, ChestPaysFiftyOnceAndGoesAfterTwoSeconds) {
    GameObject* chest = GameObject::create("chest");
    auto* script = chest->addComponent<Chast_box_script>();
    script->ChastBoxClose = GameObject::create("closed", chest);
    script->ChastBoxOpen = GameObject::create("open", chest);
    script->ChastBoxOpen->setActive(false);
    // The panel is a root object, not a child of the chest, so it does not vanish along with the
    // chest and has to be closed by its own button.
    script->ChastBoxPanal = GameObject::create("ChastBoxPanal");
    script->ChastBoxPanal->setActive(false);
    prefs().setInt("coins", 10);
    // The chest reacts to the player's own collider; the untagged stranger leaves the 10 coins
    // untouched.
    Collider& body = *gc()->Activeplayer->getComponentInChildren<BoxCollider>();
    Collider& stranger = volume("stranger", "Untagged");
    script->onTriggerEnter(stranger);
    EXPECT_EQ(prefs().getInt("coins", 0), 10);
    script->onTriggerEnter(body);
    // The second entry must not pay again: 10 + 50 gives 60, while two payments would give 110.
    script->onTriggerEnter(body);
    EXPECT_EQ(prefs().getInt("coins", 0), 60);
    EXPECT_TRUE(isActive("ChastBoxPanal"));
    EXPECT_TRUE(isActive("open"));
    EXPECT_FALSE(find("closed")->activeSelf());
    seconds(2.05);
    EXPECT_FALSE(chest->activeSelf());
    // The button handler still has to work after the chest has gone inactive: it hides the panel
    // and sets the vehicle's drag to 0.01.
    script->OkbtnChast();
    EXPECT_FLOAT_EQ(car()->body()->drag(), 0.01f);
    EXPECT_FALSE(isActive("ChastBoxPanal"));
}

TEST_F(Triggers, AnEnvironmentCrashFailsTheLevelAndStopsTheCamera) {
    auto* cam = GameObject::create("cam")->addComponent<CarCamera>();
    auto* fail = gc()->Activeplayer->addComponent<LevelFail>();
    GameObject* rock = GameObject::create("rock");
    Collision hit;
    hit.gameObject = rock;
    fail->onCollisionEnter(hit);
    // The same collision is reported twice and only the rock's tag changes in between, so the tag
    // alone decides whether the level fails.
    EXPECT_FALSE(gc()->levelEnded());
    rock->setTag(tags::kEnv);
    fail->onCollisionEnter(hit);
    EXPECT_TRUE(gc()->levelEnded());
    EXPECT_FALSE(cam->enabled());
    EXPECT_TRUE(isActive("levelFailedText"));
}

// The water is a trigger box of the level, or a world's lake the splash listens to.
class WaterKinds : public Triggers, public ::testing::WithParamInterface<bool> {};

// Both kinds of water must give the same outcome. With the parameter true, waterSplash is handed a
// WaterVolume; with false its water field is left alone and the trigger box on the same object
// does the work.
TEST_P(WaterKinds, CargoFallingIntoWaterFailsTheLevelTheVehicleDoesNot) {
    GameObject* water = GameObject::create("water");
    if (GetParam()) {
        auto* lake = GameObject::create("lake")->addComponent<WaterVolume>();
        lake->center = {40.0f, 40.0f};
        lake->radius = 4.0f;
        lake->level = 1.5f;
        water->addComponent<waterSplash>()->water = lake;
    } else {
        water->transform().setPosition({40.0f, 1.0f, 40.0f});
        water->transform().setLocalScale({6.0f, 2.0f, 6.0f});
        water->addComponent<BoxCollider>()->setTrigger(true);
        water->addComponent<waterSplash>();
    }
    // The vehicle rolls into the water: nothing.
    gc()->Activeplayer->transform().setPosition({40.0f, 1.5f, 40.0f});
    seconds(0.5);
    EXPECT_FALSE(gc()->levelEnded());
    GameObject* crate = GameObject::create("crate");
    crate->setTag(tags::kDrop);
    // The crate starts about 2.8 m from the lake's centre (2 m off on each axis), inside the 4 m
    // radius. From a height of 6 to the level of 1.5 it falls 4.5 m, which takes a little under a
    // second in ordinary gravity, so 1.5 s is enough.
    crate->transform().setPosition({38.0f, 6.0f, 38.0f});
    crate->addComponent<BoxCollider>();
    crate->addComponent<Rigidbody>()->setMass(20.0f);
    seconds(1.5);
    EXPECT_TRUE(gc()->levelEnded());
    EXPECT_TRUE(isActive("levelFailedText"));
}

INSTANTIATE_TEST_SUITE_P(Water, WaterKinds, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "WorldLake" : "TriggerBox"; });

TEST_F(Triggers, ASplashSwitchedOffNoLongerListensToItsWater) {
    auto* lake = GameObject::create("lake")->addComponent<WaterVolume>();
    lake->center = {40.0f, 40.0f};
    lake->radius = 4.0f;
    lake->level = 1.5f;
    GameObject* water = GameObject::create("water");
    water->addComponent<waterSplash>()->water = lake;
    // The splash gets one active frame first, so that it is already listening when it is switched
    // off.
    frames(1);
    water->setActive(false);
    // Drops a cargo crate from 1.5 m above the lake's level. Both x values used lie 1 m from the
    // centre, so each crate reaches the water well within the second that follows.
    auto drop = [](const char* name, float x) {
        GameObject* crate = GameObject::create(name);
        crate->setTag(tags::kDrop);
        crate->transform().setPosition({x, 3.0f, 40.0f});
        crate->addComponent<BoxCollider>();
        crate->addComponent<Rigidbody>()->setMass(20.0f);
    };
    drop("crate1", 39.0f);
    seconds(1.0);
    EXPECT_FALSE(gc()->levelEnded());
    // Destroyed while listening: the lake's later splashes reach nobody (and nothing freed).
    water->setActive(true);
    frames(1);
    // The frame before this lets the splash listen again, and the frame after it lets the
    // destruction finish before the next crate falls.
    destroy(water);
    frames(1);
    drop("crate2", 41.0f);
    seconds(1.0);
    EXPECT_FALSE(gc()->levelEnded());
}

TEST_F(Triggers, EnterTruckButtonShowsNearTheTruckAndHidesOnLeavingOnlyAfterTheCall) {
    auto* detect = find("characterPlayer")->addComponent<thirdPersonDetection>();
    Collider& truck = volume("truckVolume", tags::kTruckEnter);
    detect->onTriggerEnter(truck);
    EXPECT_TRUE(isActive("enterTruckBtn"));
    detect->onTriggerExit(truck);
    EXPECT_TRUE(isActive("enterTruckBtn"));
    // Leaving the volume hides the button only while this flag is set; the same exit without it
    // left the button showing.
    levelManager::instance()->truckEnter = true;
    detect->onTriggerExit(truck);
    EXPECT_FALSE(isActive("enterTruckBtn"));
}

// index counts every entry, but only the second one switches JeepAi on and starts the countdown to
// raceLevelComplete.
TEST_F(Triggers, TheFirstOpponentOnlyCountsTheSecondEndsTheRaceSixSecondsLater) {
    auto* mds = GameObject::create("finish")->addComponent<ManagePlayerMDS>();
    int ended = 0;
    mds->raceLevelComplete = [&] { ++ended; };
    mds->JeepAi = GameObject::create("JeepAi");
    mds->JeepAi->setActive(false);
    Collider& opponent = volume("opponent", tags::kOpponent);
    mds->onTriggerEnter(opponent);
    EXPECT_EQ(mds->index, 1);
    // A single entry logs both the value before counting, 0, and the one after it, 1.
    EXPECT_EQ(log.count("index  0"), 1);
    EXPECT_EQ(log.count("index  1"), 1);
    EXPECT_FALSE(mds->JeepAi->activeSelf());
    mds->onTriggerEnter(opponent);
    EXPECT_TRUE(mds->JeepAi->activeSelf());
    mds->onTriggerEnter(opponent);
    // 5.95 s and then 6.05 s bracket the six seconds. The third entry came before the wait, so the
    // further 7 s would reveal a second countdown, yet index still rises to 3.
    seconds(5.95);
    EXPECT_EQ(ended, 0);
    seconds(0.1);
    EXPECT_EQ(ended, 1);
    seconds(7.0);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(mds->index, 3);
}

TEST_F(Triggers, BarrierAnimatorRunsATenthOnEntryAndTwoAndAHalfSecondsOnExit) {
    GameObject* barrier = GameObject::create("barrier");
    auto* handler = barrier->addComponent<BarierHandler>();
    // The animator sits on a child and is never assigned to the handler, which has to find it by
    // itself.
    auto* anim = GameObject::create("arm", barrier)->addComponent<Animator>();
    anim->setEnabled(false);
    Collider& player = volume("playerBody", tags::kPlayer);
    handler->onTriggerEnter(player);
    EXPECT_TRUE(anim->enabled());
    seconds(0.15);
    EXPECT_FALSE(anim->enabled());
    handler->onTriggerExit(player);
    // The exit run is still going at 2.45 s and over at 2.55 s.
    seconds(2.45);
    EXPECT_TRUE(anim->enabled());
    seconds(0.1);
    EXPECT_FALSE(anim->enabled());
}

TEST_F(Triggers, MarkersParticlesAndUtilities) {
    GameObject* markerVolume = GameObject::create("markers");
    auto* passed = markerVolume->addComponent<checkPoint>();
    Collider& marker = volume("marker", tags::kChkpoint);
    passed->onTriggerEnter(marker);
    EXPECT_FALSE(marker.gameObject()->activeSelf());

    auto* dest = GameObject::create("destEmpty")->addComponent<DestinationEmpty>();
    dest->Destin = GameObject::create("Destin");
    dest->Destin->setActive(false);
    Collider& body = *gc()->Activeplayer->getComponentInChildren<BoxCollider>();
    // The marker is not the player's collider, so Destin must stay hidden.
    dest->onTriggerEnter(marker);
    EXPECT_FALSE(dest->Destin->activeSelf());
    dest->onTriggerEnter(body);
    EXPECT_TRUE(dest->Destin->activeSelf());

    auto* sparks = GameObject::create("sparks")->addComponent<Prticalon>();
    GameObject* effect = GameObject::create("effect", sparks->gameObject());
    effect->setActive(false);
    sparks->onTriggerEnter(body);
    EXPECT_TRUE(effect->activeSelf());

    auto* spin = GameObject::create("spinner")->addComponent<Rotate>();
    auto* fuel = GameObject::create("fuel")->addComponent<freeMode>();
    fuel->fuelBar = GameObject::create("fuelBar")->addComponent<Image>();
    fuel->fuel = true;
    GameObject* doomed = GameObject::create("doomed");
    doomed->setActive(false);  // as a builder sets the field before the object wakes
    doomed->addComponent<DestroyTime>()->timeDestroy = 1.0f;
    doomed->setActive(true);
    frames(1);
    seconds(0.5);
    // 50 degrees in half a second is a turn of 100 degrees per second; the tolerance of 2.5
    // degrees leaves room for the additional frame.
    EXPECT_NEAR(spin->transform().eulerAngles().y, 50.0f, 2.5f);
    // The bar has lost 0.005 in about half a second, a rate of 0.01 per second.
    EXPECT_NEAR(fuel->fuelBar->fillAmount(), 0.995f, 0.0005f);
    EXPECT_EQ(freeMode::instance(), fuel);
    seconds(0.6);
    // 1.1 s have passed against a timeDestroy of 1. A null result means destroyed rather than
    // hidden, since find() also returns inactive objects.
    EXPECT_EQ(find("doomed"), nullptr);

    auto* cargo = GameObject::create("cargo")->addComponent<truckObjects>();
    GameObject* box = GameObject::create("box");
    cargo->allObjects = {box};
    frames(1);
    EXPECT_FALSE(box->activeSelf());
}

TEST_F(Triggers, ResetPosPuffsACopyOfTheDustAndDropsToItsHeight) {
    GameObject* dust = GameObject::create("Dust");
    dust->addComponent<MeshRenderer>();
    dust->setActive(false);
    GameObject* wheel = GameObject::create("wheel");
    // The wheel is inactive while its fields and position are set, because the component acts when
    // the object is switched on.
    wheel->setActive(false);
    auto* reset = wheel->addComponent<resetPos>();
    reset->dustParticle = dust;
    reset->yValue = -2.0f;
    wheel->transform().setPosition({3.0f, 4.0f, 5.0f});
    wheel->setActive(true);
    int copies = 0;
    // The copy carries the same name as the original, so the original is excluded by its address.
    forEachObject([&](GameObject* g) { copies += g->name() == "Dust" && g != dust; });
    EXPECT_EQ(copies, 1);
    wheel->setActive(false);
    // Switching off replaces only the height: (3, 4, 5) becomes (3, -2, 5).
    EXPECT_EQ(wheel->transform().position(), glm::vec3(3.0f, -2.0f, 5.0f));
}

}  // namespace
}  // namespace br::test
