// Wheel tuning on a real vehicle: factory values without keys, the mapping onto the wheels, defaults and
// saves, and which changes restart the wheels.
#include "garage/mechanic_tuning.h"

#include <gtest/gtest.h>

#include "platform/vehicles/vehicle_builder.h"
#include "platform/vehicles/wheel_controller.h"
#include "support/world.h"

namespace br {
namespace {

class Tuning : public test::World {
  protected:
    /// A standing truck with tuning under the prefix "T0"; `stored` runs before the tuning is created.
    MechanicTuning* build() {
        SimpleVehicleDesc desc;
        GameObject* truck = buildSimpleVehicle(desc, {0.0f, restingHeight(desc, 0.0f), 0.0f});
        wheels.clear();
        for (const char* n : {"WheelFL", "WheelFR", "WheelRL", "WheelRR"})
            wheels.push_back(truck->transform().find(n)->gameObject()->getComponent<WheelController>());
        GameObject* holder = GameObject::create("Tuning", truck);
        holder->setActive(false);  // fields first, then awake
        auto* t = holder->addComponent<MechanicTuning>();
        t->MDefault = {"T0", 0.5f, 0.25f, 0.6f, 0.4f};
        for (auto* w : wheels) t->Wc.emplace_back(w);
        holder->setActive(true);
        restarts = 0;
        for (auto* w : wheels) w->restarted.add(this, [this] { ++restarts; });
        return t;
    }

    std::vector<WheelController*> wheels;
    int restarts = 0;
};

TEST_F(Tuning, NoKeysGiveTheFactoryValuesMappedOntoEveryWheel) {
    MechanicTuning* t = build();
    EXPECT_FLOAT_EQ(t->wheelRadius, 0.5f);
    EXPECT_FLOAT_EQ(t->wheelOfset, 0.25f);
    EXPECT_FLOAT_EQ(t->springLength, 0.6f);
    EXPECT_FLOAT_EQ(t->springStrength, 0.4f);
    for (auto* w : wheels) {
        // 0.4 + 0.5 * 0.2 = 0.5, and the visual is scaled to the tyre radius.
        EXPECT_FLOAT_EQ(t->CurrentRadius(), 0.5f);
        EXPECT_FLOAT_EQ(w->radius(), 0.5f);
        EXPECT_FLOAT_EQ(w->wheel.tireRadius, 0.5f);
        EXPECT_EQ(w->visual()->transform().localScale(), glm::vec3(0.5f));
        EXPECT_FLOAT_EQ(w->springLength(), 0.2f + 0.3f * 0.6f);
        EXPECT_FLOAT_EQ(w->springMaxForce(), 8000.0f + 16000.0f * 0.4f);
        EXPECT_FLOAT_EQ(w->rimOffset(), 0.2f * 0.25f);
    }
    EXPECT_FALSE(prefs().hasKey("T0wheelRadius"));  // nothing is written on creation
}

TEST_F(Tuning, OnlyARadiusChangeRestartsTheWheelsAndEachChangeAppliesNextFrame) {
    MechanicTuning* t = build();
    frames(2);
    restarts = 0;
    t->springStrength = 1.0f;
    t->springLength = 0.0f;
    t->wheelOfset = 1.0f;
    frames(3);
    EXPECT_EQ(restarts, 0);
    EXPECT_FLOAT_EQ(wheels[0]->springMaxForce(), 24000.0f);
    EXPECT_FLOAT_EQ(wheels[1]->springLength(), 0.2f);
    EXPECT_FLOAT_EQ(wheels[2]->rimOffset(), 0.2f);

    t->wheelRadius = 1.0f;
    frames(3);
    EXPECT_EQ(restarts, 4);  // once per wheel
    for (auto* w : wheels) {
        EXPECT_FLOAT_EQ(w->radius(), 0.6f);
        EXPECT_EQ(w->visual()->transform().localScale(), glm::vec3(0.6f));
    }
}

TEST_F(Tuning, SavedValuesComeBackAndSetDefaultsOverwritesThem) {
    MechanicTuning* t = build();
    t->wheelRadius = 0.9f;
    t->springStrength = 0.1f;
    t->SaveSetting();
    EXPECT_FLOAT_EQ(prefs().getFloat("T0wheelRadius"), 0.9f);
    EXPECT_FLOAT_EQ(prefs().getFloat("T0springStrength"), 0.1f);
    destroy(t->gameObject()->parent());
    frames(1);

    MechanicTuning* again = build();  // the vehicle created anew: the stored values
    EXPECT_FLOAT_EQ(again->wheelRadius, 0.9f);
    EXPECT_FLOAT_EQ(wheels[0]->radius(), 0.4f + 0.9f * 0.2f);
    again->SetDefaults();
    EXPECT_FLOAT_EQ(prefs().getFloat("T0wheelRadius"), 0.5f);
    EXPECT_FLOAT_EQ(prefs().getFloat("T0springStrength"), 0.4f);
    EXPECT_FLOAT_EQ(again->wheelRadius, 0.5f);
    frames(1);
    EXPECT_FLOAT_EQ(wheels[0]->radius(), 0.5f);
}

}  // namespace
}  // namespace br
