// The presenter drawing a small scene into a real OpenGL context on SDL's offscreen driver (Mesa's
// software renderer; no display server needed): the 3D primitives where the camera sees them, lit by
// the light, and the widgets where their layouts put them.
#include "render/presenter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/services/spin_wheel.h"
#include "render/game_window.h"
#include "render/gl.h"
#include "support/world.h"

namespace br {
namespace {

struct Rgb {
    int r = 0, g = 0, b = 0;
};

class PresenterDraws : public test::World {
  protected:
    PresenterDraws() { setenv("SDL_VIDEODRIVER", "offscreen", 1); }

    // Reads the back buffer; (x, y) from the bottom-left.
    Rgb pixel(int x, int y) const {
        unsigned char p[3] = {};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, p);
        return {p[0], p[1], p[2]};
    }
    // Pixels in a rect that differ from `bg` by more than a little.
    int differing(int x0, int y0, int x1, int y1, Rgb bg) const {
        std::vector<unsigned char> px(static_cast<size_t>((x1 - x0) * (y1 - y0)) * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x0, y0, x1 - x0, y1 - y0, GL_RGB, GL_UNSIGNED_BYTE, px.data());
        int n = 0;
        for (size_t i = 0; i < px.size(); i += 3)
            if (std::abs(px[i] - bg.r) + std::abs(px[i + 1] - bg.g) + std::abs(px[i + 2] - bg.b) > 30) ++n;
        return n;
    }

    GameWindow window{{640, 360, false, false}};
};

TEST_F(PresenterDraws, PrimitivesWhereTheCameraSeesThemAndWidgetsWhereTheirLayoutsSay) {
    ASSERT_TRUE(window.ok());
    auto* camObj = GameObject::create("Main Camera");
    auto* cam = camObj->addComponent<Camera>();
    cam->backgroundColor = Color{0.0f, 0.0f, 1.0f, 1.0f};
    camObj->transform().setPosition({0, 0, -5});
    GameObject::create("Sun")->addComponent<Light>()->transform().setEulerAngles({0, 0, 0});  // along +Z

    auto paint = std::make_shared<Material>("paint", Color::red());
    auto* box = GameObject::create("Box");
    auto* r = box->addComponent<MeshRenderer>();
    r->sharedMaterial = paint;
    box->transform().setPosition({1.5f, 0, 0});  // right of centre, as the game's +X is right
    box->transform().setLocalScale({1, 1, 1});
    auto* ball = GameObject::create("Ball")->addComponent<MeshRenderer>();
    ball->primitive = Primitive::Sphere;
    ball->sharedMaterial = std::make_shared<Material>("ball", Color::green());
    ball->transform().setPosition({-1.5f, 0, 0});

    auto* btn = GameObject::create("PlayBtn");
    auto* bl = btn->addComponent<RectLayout>();
    bl->anchor = {0.5f, 0.0f};
    bl->offset = {0, 80};
    bl->size = {300, 100};  // reference pixels; half of that on this 640 x 360 window
    btn->addComponent<Image>()->color = Color{1.0f, 1.0f, 0.0f, 1.0f};
    btn->addComponent<Button>();
    auto* label = GameObject::create("CoinsText");
    auto* ll = label->addComponent<RectLayout>();
    ll->anchor = {0.0f, 1.0f};
    ll->offset = {200, -50};
    ll->size = {360, 60};
    auto* text = label->addComponent<Text>();
    text->setText("Coins 1234");
    text->fontSize = 40;
    text->color = Color::white();

    Presenter presenter;
    ASSERT_TRUE(presenter.sceneReady());
    presenter.draw(window.size(), window.framebufferSize(), nullptr);

    Rgb corner = pixel(2, 180);
    EXPECT_EQ(corner.b, 255);
    EXPECT_LT(corner.r + corner.g, 10);

    // The box, lit from behind the camera: red on the right half; the ball green on the left half.
    glm::vec3 boxAt = cam->worldToScreenPoint({1.5f, 0, 0}, window.size());
    Rgb boxPx = pixel(static_cast<int>(boxAt.x), static_cast<int>(boxAt.y));
    EXPECT_GT(boxAt.x, 320.0f);
    EXPECT_GT(boxPx.r, 150);
    EXPECT_LT(boxPx.g + boxPx.b, 30);
    glm::vec3 ballAt = cam->worldToScreenPoint({-1.5f, 0, 0}, window.size());
    Rgb ballPx = pixel(static_cast<int>(ballAt.x), static_cast<int>(ballAt.y));
    EXPECT_GT(ballPx.g, 150);
    EXPECT_LT(ballPx.r + ballPx.b, 30);

    // The button: centre (320, 40), 150 x 50 pixels here.
    Rgb button = pixel(320, 40);
    EXPECT_GT(button.r, 240);
    EXPECT_GT(button.g, 240);
    EXPECT_LT(button.b, 20);
    EXPECT_EQ(pixel(320, 70).b, 255);  // just above it

    // The label's text: some white pixels in its rect, none of the rect filled as a block.
    int lit = differing(10, 290, 190, 350, corner);
    EXPECT_GT(lit, 100);
    EXPECT_LT(lit, 180 * 60 / 2);
    EXPECT_EQ(presenter.widgets().items().size(), 2u);

    // Sharing the material: a new colour shows at once on the next frame.
    paint->setColor("_Color", Color::white());
    presenter.draw(window.size(), window.framebufferSize(), nullptr);
    Rgb whiteBox = pixel(static_cast<int>(boxAt.x), static_cast<int>(boxAt.y));
    EXPECT_GT(whiteBox.g, 150);
    EXPECT_GT(whiteBox.b, 150);
}

TEST_F(PresenterDraws, NoCameraClearsAndStillDrawsTheInterface) {
    ASSERT_TRUE(window.ok());
    auto* panel = GameObject::create("LoadingScreen");
    panel->addComponent<RectLayout>()->stretch = true;
    auto* bar = GameObject::create("Bar", panel);
    auto* l = bar->addComponent<RectLayout>();
    l->anchor = {0, 0.5f};
    l->offset = {320, 0};
    l->size = {640, 40};  // left half of the reference screen
    auto* img = bar->addComponent<Image>();
    img->color = Color::green();
    img->filled = true;
    img->setFillAmount(0.5f);  // a quarter of the width
    GameObject::create("Box")->addComponent<MeshRenderer>();

    Presenter presenter;
    presenter.draw(window.size(), window.framebufferSize(), nullptr);
    EXPECT_GT(pixel(80, 180).g, 240);
    EXPECT_LT(pixel(240, 180).g, 60);  // beyond the fill
    EXPECT_LT(pixel(320, 300).g, 60);
}

TEST_F(PresenterDraws, AStandingScreenIsNotDrawnAgainOnlyWhereAskedAndNothingThatShowsHasChanged) {
    ASSERT_TRUE(window.ok());
    auto* btn = GameObject::create("PlayBtn");
    auto* bl = btn->addComponent<RectLayout>();
    bl->size = {300, 100};
    auto* img = btn->addComponent<Image>();
    img->color = Color::green();
    Button* button = btn->addComponent<Button>();
    Presenter presenter;
    auto draw = [&](const glm::vec2* hover = nullptr) {
        return presenter.draw(window.size(), window.framebufferSize(), hover);
    };
    EXPECT_TRUE(draw());
    EXPECT_TRUE(draw());  // asked for nothing: every frame is drawn

    presenter.setSkipUnchanged(true);
    EXPECT_TRUE(draw());  // the first since
    EXPECT_FALSE(draw());
    EXPECT_EQ(pixel(320, 180).g, 255);  // what was drawn stays
    img->color = Color::red();
    EXPECT_TRUE(draw());
    EXPECT_FALSE(draw());
    const glm::vec2 over{320, 180}, beside{20, 20};
    EXPECT_TRUE(draw(&over));  // a hovered button is tinted
    EXPECT_FALSE(draw(&over));
    EXPECT_TRUE(draw(&beside));
    EXPECT_FALSE(draw(&beside));
    ASSERT_TRUE(presenter.widgets().pointerDown(0, over));  // and a pressed one more
    EXPECT_TRUE(draw());
    presenter.widgets().pointerUp(0, beside);
    EXPECT_TRUE(draw());
    button->gameObject()->setActive(false);
    EXPECT_TRUE(draw());
    EXPECT_FALSE(draw());
    // A spinning wheel is drawn every frame, and the screen it leaves is drawn again once it goes.
    GameObject* wheel = GameObject::create("Wheel");
    wheel->addComponent<RectLayout>()->size = {200, 200};
    wheel->addComponent<SpinWheel>();
    EXPECT_TRUE(draw());
    EXPECT_TRUE(draw());
    wheel->setActive(false);
    EXPECT_TRUE(draw());
    EXPECT_FALSE(draw());

    // A 3D scene moves by itself: drawn every frame.
    GameObject::create("Main Camera")->addComponent<Camera>();
    EXPECT_TRUE(draw());
    EXPECT_TRUE(draw());
}

}  // namespace
}  // namespace br
