// Icons painted into pixels without a GPU (the web page's installable icons): shapes cover what they
// should, and the game's icon keeps a launcher's safe zone.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/icon_raster.h"
#include "platform/ui/theme.h"

namespace br {
namespace {

IconPixels blank(int size) {
    IconPixels p;
    p.size = size;
    p.rgba.assign(static_cast<size_t>(size * size * 4), 0);
    return p;
}

double coverage(const IconPixels& p) {
    double sum = 0.0;
    for (size_t i = 3; i < p.rgba.size(); i += 4) sum += p.rgba[i] / 255.0;
    return sum / (p.size * p.size);
}

const uint8_t* at(const IconPixels& p, int x, int y) {
    return &p.rgba[(static_cast<size_t>(y) * static_cast<size_t>(p.size) + static_cast<size_t>(x)) * 4];
}

TEST(IconRaster, ShapesCoverTheirAreaWithSmoothEdges) {
    struct Case {
        const char* what;
        IconShape shape;
        double area;  // share of the unit square (-1..1)^2
    };
    const float pi = 3.14159265f;
    const Case cases[] = {
        {"disc", {IconShape::Kind::Disc, {{0, 0}}, 0.8f}, pi * 0.64 / 4.0},
        {"ring", {IconShape::Kind::Ring, {{0, 0}}, 0.6f, 0.2f}, 2.0 * pi * 0.6 * 0.2 / 4.0},
        {"half arc", {IconShape::Kind::Arc, {{0, 0}}, 0.6f, 0.2f, 0.0f, pi}, pi * 0.6 * 0.2 / 4.0},
        {"box",
         {IconShape::Kind::Fill, {{-0.51f, -0.51f}, {0.51f, -0.51f}, {0.51f, 0.51f}, {-0.51f, 0.51f}}},
         0.51 * 0.51},
        {"stroke",
         {IconShape::Kind::Stroke, {{-0.5f, 0}, {0.5f, 0}}, 0, 0.2f},
         (1.0 * 0.2 + pi * 0.01) / 4.0},
    };
    for (const Case& c : cases) {
        IconPixels p = blank(128);
        IconDrawing d{"test", {c.shape}};
        paintIcon(p, d, 0.0f, 128.0f, Color::white());
        EXPECT_NEAR(coverage(p), c.area, c.area * 0.03) << c.what;
        bool partial = false;
        for (size_t i = 3; i < p.rgba.size(); i += 4) partial |= p.rgba[i] > 0 && p.rgba[i] < 255;
        EXPECT_TRUE(partial) << c.what << ": edges are not anti-aliased";
    }
    // The icon's y grows upwards: the upper half arc lands in the picture's top rows.
    IconPixels p = blank(64);
    paintIcon(p, IconDrawing{"arc", {{IconShape::Kind::Arc, {{0, 0}}, 0.6f, 0.2f, 0.0f, pi}}}, 0, 64,
              Color::white());
    EXPECT_GT(at(p, 32, 13)[3], 200);
    EXPECT_EQ(at(p, 32, 51)[3], 0);
}

TEST(IconRaster, TheGameIconHasTransparentCornersUnlessMaskable) {
    const Theme t{};
    for (bool maskable : {false, true}) {
        const IconPixels icon = appIcon(192, maskable);
        ASSERT_EQ(icon.rgba.size(), 192u * 192u * 4u);
        const uint8_t* corner = at(icon, 1, 1);
        if (maskable) {
            EXPECT_EQ(corner[3], 255);
            EXPECT_NEAR(corner[0], t.background.r * 255.0f, 1.5f);
        } else {
            EXPECT_EQ(corner[3], 0);
        }
        // The steering wheel's hub in the middle, the accent disc between hub and rim.
        const uint8_t* hub = at(icon, 96, 96);
        EXPECT_NEAR(hub[0], t.text.r * 255.0f, 1.5f);
        const uint8_t* disc = at(icon, 96 + 20, 96 + 20);
        EXPECT_NEAR(disc[0], t.accent.r * 255.0f, 1.5f);
        EXPECT_NEAR(disc[1], t.accent.g * 255.0f, 1.5f);
        // Everything but the background stays inside the middle 80 % a launcher keeps.
        for (int y = 0; y < 192; ++y)
            for (int x = 0; x < 192; ++x) {
                const float d = std::hypot(x + 0.5f - 96.0f, y + 0.5f - 96.0f);
                if (d > 0.4f * 192.0f + 1.0f && maskable) {
                    const uint8_t* px = at(icon, x, y);
                    ASSERT_NEAR(px[0], t.background.r * 255.0f, 1.5f) << x << "," << y;
                }
            }
    }
}

}  // namespace
}  // namespace br
