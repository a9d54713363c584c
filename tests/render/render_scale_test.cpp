// The render scale follows the frame budget: down at once when frames run over it (never under half the
// screen's pixels along an axis, nor under the stored floor), back up a step after a calm stretch, never
// over the quality's ceiling; hitches and a pinned scale leave it alone. And a scene drawn at a scale is
// drawn at that resolution and stretched over the whole window, with the widgets at full size.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/render/camera.h"
#include "platform/services/application.h"
#include "platform/world/world.h"
#include "render/game_window.h"
#include "render/presenter.h"
#include "render/render_scale.h"
#include "support/back_buffer.h"
#include "support/world.h"

namespace br {
namespace {

void feed(RenderScale& s, double seconds, int frames) {
    for (int i = 0; i < frames; ++i) s.frame(seconds);
}

TEST(RenderScaleControl, FollowsTheBudgetBetweenFloorAndCeiling) {
    RenderScale s;
    s.configure(0.9f, 0.5f, 1.0 / 30.0);
    EXPECT_FLOAT_EQ(s.scale(), 0.9f);
    // Three times over budget: at most 30 % off per step, down to the floor and no further.
    feed(s, 0.1, 12);
    EXPECT_NEAR(s.scale(), 0.9f * 0.7f, 0.02f);
    feed(s, 0.1, 200);
    EXPECT_FLOAT_EQ(s.scale(), 0.5f);
    // Just under budget: it stays.
    feed(s, 0.030, 200);
    EXPECT_FLOAT_EQ(s.scale(), 0.5f);
    // Well under budget: a step up after a calm stretch, up to the ceiling and no further.
    feed(s, 0.010, 12 * 6);
    EXPECT_NEAR(s.scale(), 0.55f, 0.001f);
    feed(s, 0.010, 12 * 6 * 20);
    EXPECT_FLOAT_EQ(s.scale(), 0.9f);
    // Loading a scene, or the page coming back: one long frame is not the game's pace.
    feed(s, 2.0, 50);
    EXPECT_FLOAT_EQ(s.scale(), 0.9f);
}

TEST(RenderScaleControl, FloorAndPinAreHeldAndBadValuesAreClamped) {
    struct Case {
        float ceiling, floor, expectFloor;
    };
    for (Case c :
         {Case{1.0f, 0.8f, 0.8f}, Case{1.0f, 0.2f, 0.5f}, Case{0.6f, 0.9f, 0.6f}, Case{2.0f, -1.0f, 0.5f}}) {
        RenderScale s;
        s.configure(c.ceiling, c.floor, 1.0 / 60.0);
        feed(s, 1.0 / 5.0, 500);
        EXPECT_FLOAT_EQ(s.scale(), c.expectFloor) << c.ceiling << " " << c.floor;
        EXPECT_LE(s.scale(), 1.0f);
    }
    RenderScale s;
    s.configure(1.0f, 0.5f, 1.0 / 60.0);
    s.pin(1.0f);
    feed(s, 0.2, 500);
    EXPECT_FLOAT_EQ(s.scale(), 1.0f);
    s.pin(0.1f);
    EXPECT_FLOAT_EQ(s.scale(), 0.5f);
    s.pin(-1.0f);
    EXPECT_FALSE(s.pinned());
    feed(s, 0.2, 500);
    EXPECT_FLOAT_EQ(s.scale(), 0.5f);
}

class ScaledDraw : public test::World {
  protected:
    ScaledDraw() { setenv("SDL_VIDEODRIVER", "offscreen", 1); }
    GameWindow window{{640, 360, false, false}};
};

TEST_F(ScaledDraw, TheSceneAtHalfResolutionStillFillsTheWindow) {
    ASSERT_TRUE(window.ok());
    WorldDesc desc;
    desc.name = "flat";
    desc.terrain.size = 200.0f;
    desc.terrain.resolution = 51;
    desc.terrain.amplitude = 0.0f;
    desc.terrain.rimHeight = 0.0f;
    ASSERT_NE(buildWorld(std::make_shared<const WorldDesc>(desc)), nullptr);
    GameObject* camObj = GameObject::create("Main Camera");
    camObj->addComponent<Camera>();
    camObj->transform().setPosition({0.0f, 5.0f, -40.0f});
    camObj->transform().lookAt({0.0f, 5.0f, 0.0f});

    Presenter presenter;
    ASSERT_TRUE(presenter.sceneReady());
    const glm::ivec2 full = window.framebufferSize();
    presenter.renderScale().pin(1.0f);
    presenter.draw(window.size(), full, nullptr);
    EXPECT_EQ(presenter.sceneStats().drawnSize, full);
    const test::Rgb skyFull = test::backBufferPixel({full.x * 0.5f, full.y - 4.0f, 0.0f});
    const test::Rgb groundFull = test::backBufferPixel({full.x * 0.5f, 4.0f, 0.0f});

    presenter.renderScale().pin(0.5f);
    presenter.draw(window.size(), full, nullptr);
    EXPECT_EQ(presenter.sceneStats().drawnSize, full / 2);
    // Sky at the top and ground at the bottom of the whole window, as at full resolution.
    const test::Rgb sky = test::backBufferPixel({full.x * 0.5f, full.y - 4.0f, 0.0f});
    const test::Rgb ground = test::backBufferPixel({full.x * 0.5f, 4.0f, 0.0f});
    EXPECT_NEAR(sky.sum(), skyFull.sum(), 12);
    EXPECT_NEAR(ground.sum(), groundFull.sum(), 12);
    EXPECT_GT(sky.b, ground.b);
    // The far corner too: nothing of the window is left uncovered.
    EXPECT_GT(test::backBufferPixel({full.x - 2.0f, full.y - 2.0f, 0.0f}).b, 100);
}

}  // namespace
}  // namespace br
