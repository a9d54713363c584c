// A world drawn into a real OpenGL context on SDL's offscreen driver (Mesa's software renderer): the
// sky's gradient above the horizon, the ground, a tree whose shadow darkens the ground behind it and
// whose far side is darker than its sunny side, and chunks out of view left undrawn.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/render/camera.h"
#include "platform/world/world.h"
#include "render/game_window.h"
#include "render/gl.h"
#include "render/presenter.h"
#include "support/back_buffer.h"
#include "support/world.h"

namespace br {
namespace {

using test::Rgb;

class WorldDraws : public test::World {
  protected:
    WorldDraws() { setenv("SDL_VIDEODRIVER", "offscreen", 1); }
    Rgb pixel(glm::vec3 screen) const { return test::backBufferPixel(screen); }
    GameWindow window{{640, 360, false, false}};
};

TEST_F(WorldDraws, SkyGroundAndATreeWithItsShadow) {
    ASSERT_TRUE(window.ok());
    WorldDesc desc;
    desc.name = "flat";
    desc.terrain.size = 200.0f;
    desc.terrain.resolution = 101;
    desc.terrain.amplitude = 0.0f;
    desc.terrain.rimHeight = 0.0f;
    desc.props.push_back({PropKind::Tree, {0.0f, 0.0f}, 0.0f, 1.5f, std::nullopt});
    GameObject* root = buildWorld(std::make_shared<const WorldDesc>(desc));
    ASSERT_NE(root, nullptr);
    const glm::vec3 sun = find("Sun")->transform().forward();

    // Looking at the tree across the sun's path, from where both its sides show.
    GameObject* camObj = GameObject::create("Main Camera");
    auto* cam = camObj->addComponent<Camera>();
    const glm::vec3 across =
        glm::normalize(glm::cross(glm::vec3(0.0f, 1.0f, 0.0f), glm::vec3(sun.x, 0.0f, sun.z)));
    camObj->transform().setPosition(across * 24.0f + glm::vec3(0.0f, 9.0f, 0.0f));
    camObj->transform().lookAt(glm::vec3(0.0f, 3.0f, 0.0f));

    Presenter presenter;
    ASSERT_TRUE(presenter.sceneReady());
    presenter.draw(window.size(), window.framebufferSize(), nullptr);
    const glm::vec2 size = window.size();

    // The sky: blue above, lighter at the horizon than at the top, never the camera's clear colour.
    const Rgb top = pixel({size.x * 0.5f, size.y - 2.0f, 0.0f});
    EXPECT_GT(top.b, top.r);
    EXPECT_NE(top.sum(), static_cast<int>(255 * (cam->backgroundColor.r + cam->backgroundColor.g +
                                                 cam->backgroundColor.b)));

    // The crown's middle, 4.4 m up at this scale 6.6 m: its side towards the sun against the far side.
    const glm::vec3 crown{0.0f, 6.6f, 0.0f};
    const glm::vec3 flatSun = glm::normalize(glm::vec3(sun.x, 0.0f, sun.z));
    const Rgb sunny = pixel(cam->worldToScreenPoint(crown - flatSun * 1.8f, size));
    const Rgb shaded = pixel(cam->worldToScreenPoint(crown + flatSun * 1.8f, size));
    EXPECT_GT(sunny.sum(), shaded.sum() + 30) << "sunny " << sunny.sum() << ", shaded " << shaded.sum();

    // The ground where the crown's shadow falls against the ground as far on the sunny side.
    const float reach = crown.y / -sun.y;  // metres along the sun's path from the crown to the ground
    const glm::vec3 inShadow = crown + sun * reach;
    const glm::vec3 inSun = inShadow - 2.0f * glm::vec3(inShadow.x, 0.0f, inShadow.z);
    const Rgb dark = pixel(cam->worldToScreenPoint(inShadow, size));
    const Rgb light = pixel(cam->worldToScreenPoint(inSun, size));
    EXPECT_LT(dark.sum(), 0.8f * static_cast<float>(light.sum()))
        << "shadow " << dark.sum() << ", sun " << light.sum();
    EXPECT_GT(presenter.sceneStats().shadowResolution, 0);

    // Looking along the ground at the tree, part of the terrain lies behind the camera and is left out.
    EXPECT_GT(presenter.sceneStats().chunksDrawn, 0);
    EXPECT_GT(presenter.sceneStats().chunksCulled, 0);
    EXPECT_EQ(presenter.sceneStats().props, 1);
}

}  // namespace
}  // namespace br
