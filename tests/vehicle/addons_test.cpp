// Vehicle add-ons: drivetrain parts that follow the wheels, impact damage and camera shake, the paint
// palette, camera views, the bonnet camera and the engine-sound drive.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "../platform/vehicles/vehicle_helpers.h"
#include "platform/physics/collider.h"
#include "platform/render/material.h"
#include "platform/vehicles/engine_sound.h"
#include "support/world.h"
#include "vehicle/body_addons.h"
#include "vehicle/camera_addons.h"
#include "vehicle/car_sound_system.h"
#include "vehicle/drivetrain_helpers.h"

namespace br {
namespace {

using Addons = test::World;

// Creates a named object at a world position, to serve as an end point or anchor.
GameObject* at(const char* name, glm::vec3 p) {
    GameObject* g = GameObject::create(name);
    g->transform().setPosition(p);
    return g;
}

TEST_F(Addons, StretchedPartsSpanTheDistanceBetweenTheirEnds) {
    struct Case {
        float span;
        float scale;
    };
    // The expected scale is the span divided by 0.497, the length at which a part is unstretched:
    // 0.994 gives 2 and 1.491 gives 3. The zero span checks that coinciding ends give scale 0.
    for (Case c : {Case{0.497f, 1.0f}, Case{0.994f, 2.0f}, Case{0.0f, 0.0f}, Case{1.491f, 3.0f}}) {
        SCOPED_TRACE(c.span);
        // Suspension: stretched along Y between DOWN and UP, placed at DOWN, aimed at UP.
        auto* s = GameObject::create("Suspension")->addComponent<SuspensionSystem>();
        s->DOWN = at("down", {1.0f, 0.0f, 2.0f});
        s->UP = at("up", {1.0f, c.span, 2.0f});
        s->SPRING = GameObject::create("spring");
        s->ConnectPoint = at("anchor", {1.0f, 0.2f, 2.0f});
        // Axle: along X between LEFT and RIGHT, its housing halfway.
        auto* d = GameObject::create("Axle")->addComponent<Differential>();
        d->LEFT = at("left", {-0.3f, 0.5f, 0.0f});
        d->RIGHT = at("right", {-0.3f + c.span, 0.5f, 0.0f});
        d->SPRING = GameObject::create("axle");
        GameObject* housing = GameObject::create("housing");
        housing->transform().setParent(&d->transform(), false);
        d->CENTER = housing;
        // Drive shaft: along Z between CENTER and DIFF.
        auto* cd = GameObject::create("Shaft")->addComponent<CenterDifferential>();
        cd->CENTER = at("gearbox", {0.0f, 0.6f, 1.0f});
        // The far end lies towards negative z, so the shaft is measured against the world axis and
        // its scale must still come out positive.
        cd->DIFF = at("diff", {0.0f, 0.6f, 1.0f - c.span});
        cd->SHAFT = GameObject::create("shaft");
        cd->ConnectPoint = at("mount", {0.0f, 0.6f, 1.0f});
        frames(1);

        EXPECT_NEAR(s->SPRING->transform().localScale().y, c.scale, 1e-4f);
        EXPECT_FLOAT_EQ(s->SPRING->transform().localScale().x, 1.0f);
        // The spring sits at the lower end, while the suspension object itself sits at its connect
        // point, 0.2 higher.
        EXPECT_NEAR(glm::distance(s->SPRING->transform().position(), s->DOWN->transform().position()), 0.0f,
                    1e-5f);
        EXPECT_NEAR(glm::distance(s->transform().position(), glm::vec3(1.0f, 0.2f, 2.0f)), 0.0f, 1e-5f);
        EXPECT_NEAR(d->SPRING->transform().localScale().x, c.scale, 1e-4f);
        // The housing is a child of the axle object, whose forward axis is aimed at RIGHT, so
        // halfway shows up as local z even though the axle runs along world x: a span of 0.994
        // gives 0.497.
        EXPECT_NEAR(housing->transform().localPosition().z, c.span * 0.5f, 1e-5f);
        EXPECT_NEAR(cd->SHAFT->transform().localScale().z, c.scale, 1e-4f);
        // With a zero span both ends coincide and there is no direction to check.
        if (c.span > 0.0f) {
            // Aimed: the object's forward points at the far end.
            const glm::vec3 fwd = d->transform().rotation() * glm::vec3(0.0f, 0.0f, 1.0f);
            EXPECT_NEAR(fwd.x, 1.0f, 1e-4f);
        }
        // Removes this case's three driving objects, with a frame to let that take effect before
        // the next case builds its own.
        for (Component* comp : std::initializer_list<Component*>{s, d, cd}) destroy(comp->gameObject());
        frames(1);
    }
}

// The stretch depends on the two ends alone. They stay 0.994 apart, so the scale must remain 2
// while the object follows its anchor.
TEST_F(Addons, MovingOnlyTheAnchorMovesTheObjectButNotTheStretch) {
    auto* s = GameObject::create("Suspension")->addComponent<SuspensionSystem>();
    s->DOWN = at("down", {0.0f, 0.0f, 0.0f});
    s->UP = at("up", {0.0f, 0.994f, 0.0f});
    s->SPRING = GameObject::create("spring");
    GameObject* anchor = at("anchor", {0.0f, 0.0f, 0.0f});
    s->ConnectPoint = anchor;
    frames(1);
    anchor->transform().setPosition({3.0f, 1.0f, -2.0f});
    frames(1);
    EXPECT_NEAR(glm::distance(s->transform().position(), glm::vec3(3.0f, 1.0f, -2.0f)), 0.0f, 1e-5f);
    EXPECT_NEAR(s->SPRING->transform().localScale().y, 2.0f, 1e-4f);
}

TEST_F(Addons, OnlyHardHitsOnTheBodyRaiseDamageRoundedHalfToEven) {
    std::vector<float> raised;
    CarDamage::_OnDamage().add(this, [&](float d) { raised.push_back(d); });
    GameObject* car = GameObject::create("Truck");
    auto* damage = car->addComponent<CarDamage>();
    GameObject* body = GameObject::create("COLL", car);
    auto* bodyCollider = body->addComponent<BoxCollider>();
    GameObject* wheel = GameObject::create("WheelFL", car);
    auto* wheelCollider = wheel->addComponent<SphereCollider>();
    struct Case {
        float speed;
        bool onBody;
        std::vector<float> expected;
    };
    // 7.4 is too soft to raise anything, while 7.5 is enough. Halves go to the even neighbour: 7.5
    // and 8.5 both give 8, and 9.5 gives 10.
    const Case cases[] = {
        {7.4f, true, {}},      {7.5f, true, {8.0f}}, {8.5f, true, {8.0f}},
        {9.5f, true, {10.0f}}, {30.0f, false, {}},  // a wheel hit never counts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        // The handler appends, so each case starts from an empty list.
        raised.clear();
        Collision hit;
        hit.relativeVelocity = glm::vec3(0.0f, 0.0f, -c.speed);
        ContactPoint p;
        // The contact's own collider tells a body hit from a wheel hit. The cast gives both
        // branches a common type, since the two collider classes do not convert to each other.
        p.thisCollider = c.onBody ? static_cast<Collider*>(bodyCollider) : wheelCollider;
        hit.contacts.push_back(p);
        // Called directly with a hand-made collision, so the speed is exact and no physics step is
        // involved.
        damage->onCollisionEnter(hit);
        EXPECT_EQ(raised, c.expected);
    }
    // The length of the relative velocity counts, whatever its direction: (6, 8, 0) is 10.
    raised.clear();
    Collision diagonal;
    diagonal.relativeVelocity = {6.0f, 8.0f, 0.0f};
    ContactPoint p;
    p.thisCollider = bodyCollider;
    diagonal.contacts.push_back(p);
    damage->onCollisionEnter(diagonal);
    EXPECT_EQ(raised, std::vector<float>{10.0f});
    raised.clear();
    // Without a contact there is no collider to tell what was hit, so nothing may be raised.
    damage->onCollisionEnter(Collision{});  // no contact point
    EXPECT_TRUE(raised.empty());
}

TEST_F(Addons, AnImpactShakesTheCameraForItsValueAndANewOneRestartsTheShake) {
    GameObject* cam = GameObject::create("Camera");
    cam->transform().setLocalPosition({0.0f, 2.0f, -5.0f});
    auto* shake = cam->addComponent<CameraShake>();
    frames(1);
    // The damage value becomes the shake time in seconds.
    CarDamage::_OnDamage().raise(12.0f);
    EXPECT_FLOAT_EQ(shake->shakeDuration, 12.0f);
    frames(30);  // half a second
    // Thirty frames at 60 fps take 0.5 s off 12. The tolerance of 0.02 is slightly more than one
    // frame.
    EXPECT_NEAR(shake->shakeDuration, 11.5f, 0.02f);
    const glm::vec3 off = cam->transform().localPosition() - glm::vec3(0.0f, 2.0f, -5.0f);
    // However the offset is chosen, its length stays within shakeAmount of the resting place; the
    // small extra allows for float error.
    EXPECT_LE(glm::length(off), shake->shakeAmount + 1e-4f);
    CarDamage::_OnDamage().raise(1.0f);  // smaller: still replaces the rest
    EXPECT_FLOAT_EQ(shake->shakeDuration, 1.0f);
    // 66 frames, six more than the one-second shake needs, so the time has run out and must stop
    // at exactly 0.
    seconds(1.1);
    EXPECT_FLOAT_EQ(shake->shakeDuration, 0.0f);
    // Compared exactly: the resting position has to be restored as it was, without leftover drift.
    EXPECT_EQ(cam->transform().localPosition(), glm::vec3(0.0f, 2.0f, -5.0f));

    destroy(cam);
    frames(1);
    CarDamage::_OnDamage().raise(20.0f);  // no one left to shake
    // The event outlives the camera, so the destroyed component must have removed its handler.
    EXPECT_EQ(CarDamage::_OnDamage().size(), 0u);
}

TEST_F(Addons, ThePaletteRemembersEachVehiclesColourAndIgnoresOneOutsideIt) {
    auto mat = std::make_shared<Material>("Body");
    GameObject* truck = GameObject::create("Pickup");
    // Kept inactive until the material, colours and default are set, because the palette chooses
    // its colour on activation; no frame runs before the checks.
    truck->setActive(false);
    auto* palette = truck->addComponent<CarColorPalet>();
    palette->carBody = mat;
    palette->ColorPalet = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
    palette->defaultColorIndex = 1;
    truck->setActive(true);
    // Nothing is stored for this vehicle yet, so the default index 1 applies, which is green. Its
    // channel value of 255 becomes 1.0 in the material.
    EXPECT_EQ(palette->saveindex(), 1);
    EXPECT_FLOAT_EQ(mat->color().g, 1.0f);

    palette->GUICarColorButton__ChangeCarColor(2);
    // The key is the object's name followed by "_Color", which keeps the choices of different
    // vehicles apart.
    EXPECT_EQ(prefs().getInt("Pickup_Color", -1), 2);
    EXPECT_FLOAT_EQ(mat->color().b, 1.0f);

    // Index 7 does not exist among three colours, so the refresh falls back to the default. The
    // stored 7 is left alone, as the last check shows.
    prefs().setInt("Pickup_Color", 7);  // from a longer palette
    palette->ExternalRefreshColor();
    EXPECT_EQ(palette->saveindex(), 1);
    EXPECT_FLOAT_EQ(mat->color().g, 1.0f);
    palette->GUICarColorButton__ChangeCarColor(9);
    EXPECT_EQ(prefs().getInt("Pickup_Color", -1), 7) << "an index outside the palette is not stored";
}

TEST_F(Addons, CameraViewsCycleAndTheChoiceIsKept) {
    // Stored before the selector is activated, so that it starts on the third view and not the
    // first.
    prefs().setInt("CAM", 2);
    GameObject* holder = GameObject::create("CamSelecter");
    holder->setActive(false);
    auto* sel = holder->addComponent<CamSelecter>();
    std::vector<GameObject*> views;
    for (const char* n : {"FollowCam", "BonnetView", "TopCam"}) {
        views.push_back(GameObject::create(n));
        sel->camList.push_back(views.back());
    }
    holder->setActive(true);
    frames(1);
    EXPECT_EQ(sel->camIndex(), 2);
    EXPECT_TRUE(views[2]->activeSelf());
    EXPECT_FALSE(views[0]->activeSelf());
    // From index 2 of three views the next one wraps round to 0. The new index is stored, and the
    // old view is switched off as the new one comes on.
    sel->CamSelectButton__ChangeCam();
    EXPECT_EQ(sel->camIndex(), 0);
    EXPECT_EQ(prefs().getInt("CAM", -1), 0);
    EXPECT_TRUE(views[0]->activeSelf());
    EXPECT_FALSE(views[2]->activeSelf());

    prefs().setInt("CAM", 5);  // a view this scene does not have
    GameObject* other = GameObject::create("Other");
    other->setActive(false);
    auto* sel2 = other->addComponent<CamSelecter>();
    // Only two views here, so the stored 5 is out of range and the first view is used.
    sel2->camList = {views[0], views[1]};
    other->setActive(true);
    frames(1);
    EXPECT_EQ(sel2->camIndex(), 0);
}

TEST_F(Addons, TheBonnetCameraMountsOnTheBonnetPointWhenThereIsOne) {
    GameObject* cam = at("BonnetCamera", {5.0f, 5.0f, 5.0f});
    auto* bonnet = cam->addComponent<BonnetCam>();
    frames(1);
    // No object offers a mount yet, so the target stays null and the camera keeps its own
    // position.
    EXPECT_EQ(bonnet->target(), nullptr);
    EXPECT_EQ(cam->transform().position(), glm::vec3(5.0f));

    GameObject* truck = at("Truck", {10.0f, 0.0f, 0.0f});
    GameObject* mount = GameObject::create("CAR_BONNET", truck);
    mount->transform().setLocalPosition({0.0f, 1.5f, 1.2f});
    // A second camera, created once the mount exists, shows the other outcome.
    GameObject* cam2 = at("BonnetCamera2", {5.0f, 5.0f, 5.0f});
    auto* b2 = cam2->addComponent<BonnetCam>();
    frames(1);
    EXPECT_EQ(b2->target(), mount);
    EXPECT_EQ(cam2->parent(), mount);
    // The camera lands exactly on the mount: the truck at x 10 plus the local offset (0, 1.5, 1.2)
    // gives (10, 1.5, 1.2).
    EXPECT_NEAR(glm::distance(cam2->transform().position(), glm::vec3(10.0f, 1.5f, 1.2f)), 0.0f, 1e-5f);
}

TEST_F(Addons, EngineSoundFollowsTheControllerExceptInTheGarageAndAfterTheFinish) {
    auto* sys = GameObject::create("Sound")->addComponent<CarSoundSystem>();
    struct Case {
        float carRpm;
        float engine;
    };
    // Engine rpm is the size of the controller's value times 1000, held between 900 and 7000: -3
    // gives 3000, 10 is cut to 7000, and 0 is raised to 900. NaN also gives 900, so it cannot
    // reach the sound.
    for (Case c : {Case{0.0f, 900.0f}, Case{10.0f, 7000.0f}, Case{-3.0f, 3000.0f}, Case{2.5f, 2500.0f},
                   Case{std::nanf(""), 900.0f}})
        EXPECT_FLOAT_EQ(sys->engineRpmFor(c.carRpm), c.engine) << c.carRpm;

    test::flatGround();
    CarController* car = test::standingTruck();
    GameObject* soundObj = GameObject::create("EngineSound");
    auto* engine = soundObj->addComponent<EngineSound>();
    sys->CControl = car;
    sys->RC = engine;
    frames(10);
    // After the frames the sound must hold the mapping of the controller's current value, not a
    // stale one.
    EXPECT_FLOAT_EQ(engine->engineRpm, sys->engineRpmFor(car->carRpm()));
    EXPECT_GE(engine->engineRpm, 900.0f);

    sys->FinishDedect__OnFinishLine();
    // Read before another frame runs, so it is the rpm from which the sound winds down.
    const float before = engine->engineRpm;
    seconds(1.0);
    EXPECT_LT(engine->engineRpm, before * 0.5f) << "winds down after the finish line";

    // A marker value: if any rpm were still written in garage mode, it would be overwritten and
    // the last check would fail.
    engine->engineRpm = 1234.0f;
    car->garageMode = true;
    frames(1);
    EXPECT_FALSE(soundObj->activeSelf());
    EXPECT_FLOAT_EQ(engine->engineRpm, 1234.0f) << "no rpm written in the garage";
}

}  // namespace
}  // namespace br
