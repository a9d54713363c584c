// The route line and a coupled trailer as the window draws them (SDL's offscreen driver, Mesa's software
// renderer): a trailer level is played to the coupling, the truck tows the trailer a little way, and the
// route line shows on the ground ahead in its colour while the trailer follows behind. With
// BACKROAD_SHOTS set to a folder the frame is also written there as screenshot-trailer.png.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "missions/map_line.h"
#include "missions/mission_scripts.h"
#include "platform/physics/hinge_joint.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/render/line_renderer.h"
#include "platform/ui/input.h"
#include "platform/vehicles/vehicle_builder.h"
#include "progress/keys.h"
#include "progress/save_data.h"
#include "render/game_window.h"
#include "render/gl.h"
#include "render/presenter.h"
#include "render/screenshot.h"
#include "scenes/build_list.h"
#include "scenes/mission_content.h"
#include "scenes/vehicle_addons.h"
#include "support/back_buffer.h"
#include "support/world.h"
#include "vehicle/camera_addons.h"

namespace br {
namespace {

using test::Rgb;

class RouteDraws : public test::World {
  protected:
    RouteDraws() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        registerScenes(rt().scenes());
    }
    Rgb pixel(glm::vec3 screen) const { return test::backBufferPixel(screen); }
    GameWindow window{{1280, 720, false, false}};
};

TEST_F(RouteDraws, TheRouteLineLeadsOnAndTheCoupledTrailerFollows) {
    ASSERT_TRUE(window.ok());
    int level = -1;
    for (size_t i = 0; i < missionContent().levels.size() && level < 0; ++i)
        if (missionContent().levels[i].trailer) level = static_cast<int>(i);
    ASSERT_GE(level, 0);
    SaveData::Instance().setModeID(modes::kMain);
    prefs().setInt(keys::mode.name, modes::modeKeyValue(modes::kMain));
    SaveData::Instance().CurrentLevel = level;
    prefs().setInt(CamSelecter::kKey, 2);  // the high view, over truck and trailer
    loadNow("Gameplay");
    frames(1);
    seconds(1.05);
    ASSERT_TRUE(click("acceptCall"));
    seconds(12.1);
    find("enterTruckBtn")->setActive(true);
    ASSERT_TRUE(click("enterTruckBtn"));
    frames(2);
    GameObject* truck = GameObject::findWithTag("Player1");
    GameObject* trailer = find("Trailer");
    ASSERT_TRUE(truck && trailer);

    // Onto the coupling point, then a few seconds of towing.
    truck->transform().setRotation(trailer->transform().rotation());
    truck->transform().setPosition(trailer->transform().position() -
                                   trailer->transform().rotation() * hitchPoint(SimpleVehicleDesc{}) +
                                   glm::vec3(0.0f, 0.05f, 0.0f));
    truck->getComponent<Rigidbody>()->setVelocity(glm::vec3(0.0f));
    frames(3);
    ASSERT_TRUE(trailer->getComponent<HingeJoint>()->holding());
    const glm::vec3 start = truck->transform().position();
    Input::setKey(KeyCode::W, true);
    seconds(3.0);
    Input::setKey(KeyCode::W, false);
    seconds(1.0);
    EXPECT_GT(glm::distance(truck->transform().position(), start), 4.0f) << "the truck did not move";
    const glm::vec3 behind = truck->transform().inverseTransformPoint(trailer->transform().position());
    EXPECT_LT(behind.z, -2.0f) << "the trailer is not behind the truck";
    EXPECT_LT(std::abs(behind.x), 1.5f);
    EXPECT_TRUE(trailer->getComponent<HingeJoint>()->holding());
    MapLine* route = MapLine::instance();
    ASSERT_NE(route, nullptr);
    ASSERT_EQ(route->target.get(), levelTask::instance()->point2.get());
    const std::vector<glm::vec3>& corners = route->path().corners;
    ASSERT_GE(corners.size(), 2u);

    Presenter presenter;
    ASSERT_TRUE(presenter.sceneReady());
    presenter.draw(window.size(), window.framebufferSize(), nullptr);
    const glm::vec2 size = window.size();
    if (const char* dir = std::getenv("BACKROAD_SHOTS"))
        writeScreenshot(std::string(dir) + "/screenshot-trailer.png", window.framebufferSize());

    // Points of the line from 8 m to 40 m along it, where they show in the open middle of the screen
    // (the HUD keeps to the edges): at least half are the line's cyan.
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    int seen = 0, cyan = 0;
    float along = 0.0f;
    for (size_t i = 1; i < corners.size() && along < 40.0f; ++i) {
        const float leg = glm::distance(corners[i - 1], corners[i]);
        for (float t = 0.0f; t < leg && along + t < 40.0f; t += 2.0f) {
            if (along + t < 8.0f) continue;
            const glm::vec3 p = cam->worldToScreenPoint(glm::mix(corners[i - 1], corners[i], t / leg), size);
            if (p.z <= 0.0f || p.x < 340 || p.x > 940 || p.y < 130 || p.y > 560) continue;
            ++seen;
            const Rgb c = pixel(p);
            if (c.b > c.r + 60 && c.g > c.r + 40) ++cyan;
        }
        along += leg;
    }
    ASSERT_GE(seen, 3) << "the line ahead is off the screen";
    EXPECT_GE(cyan * 2, seen) << cyan << " of " << seen << " points are the line's colour";
}

}  // namespace
}  // namespace br
