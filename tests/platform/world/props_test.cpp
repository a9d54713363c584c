// Props: scattered by seed off roads, pads and water, the same from the same seed, solid ones in the
// way of bodies and rays, decorative ones thinned by rank.
#include "platform/world/props.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/world/spline.h"
#include "platform/world/terrain_builder.h"
#include "world_fixture.h"

namespace br {
namespace {

// Builds small worlds crowded with trees, bushes, rocks and houses, then checks where the props
// land, whether placement repeats, what a downward ray hits and how ranks are spread. The seed
// given here changes the prop fields alone, offset by kind so that the four fields don't share one
// seed; the terrain keeps the fixture's own seed. The placement tests call buildTerrain and pass
// its height field to placeProps, while the ray test builds a whole world because it needs
// colliders in the scene.
WorldDesc denseDesc(uint32_t seed = 5) {
    WorldDesc w = test::smallWorldDesc();
    for (PropKind k : {PropKind::Tree, PropKind::Bush, PropKind::Rock, PropKind::House})
        w.propFields.push_back({k,
                                {0.0f, 0.0f},
                                {190.0f, 190.0f},
                                k == PropKind::House ? 0.3f : 6.0f,
                                seed + static_cast<uint32_t>(k),
                                0.8f,
                                1.4f});
    return w;
}

class Props : public test::World {};

TEST_F(Props, NeverStandOnARoadAPadOrInWater) {
    const WorldDesc desc = denseDesc();
    const TerrainBuild t = buildTerrain(desc);
    const std::vector<PropInstance> props = placeProps(desc, *t.field);
    // A floor on the count, so the loop below can't pass by having hardly anything to check.
    ASSERT_GT(props.size(), 300u);
    for (const PropInstance& p : props) {
        const glm::vec2 at{p.position.x, p.position.z};
        // Clearance is measured from the prop's scaled edge, not its centre: with r = 1 m, a prop
        // by the 8 m wide road must stand more than 4 + 1 = 5 m from the road's line.
        const float r = propShape(p.kind, desc.environment).footprint * p.scale;
        for (size_t i = 0; i < desc.roads.size(); ++i)
            EXPECT_GT(distanceToPolyline(t.roadLines[i], at), 0.5f * desc.roads[i].width + r)
                << propName(p.kind) << " on " << desc.roads[i].name << " at " << at.x << ", " << at.y;
        for (const PadDesc& pad : desc.pads) EXPECT_GT(glm::distance(at, pad.center), pad.radius + r);
        for (const WaterDesc& w : desc.water) EXPECT_GT(glm::distance(at, w.center), w.radius + r);
        // Standing on the ground, not floating over it.
        EXPECT_LE(p.position.y, t.field->heightAt(at.x, at.y) + 1e-3f);
        // A prop may be sunk into the ground, but by less than 2 m.
        EXPECT_GT(p.position.y, t.field->heightAt(at.x, at.y) - 2.0f);
    }
}

TEST_F(Props, TheSameSeedPlacesTheSamePropsAndAnotherSeedOthers) {
    const TerrainBuild t = buildTerrain(denseDesc());
    const auto a = placeProps(denseDesc(5), *t.field);
    const auto b = placeProps(denseDesc(5), *t.field);
    const auto c = placeProps(denseDesc(6), *t.field);
    // Fatal on a mismatch, since the loop indexes b by the size of a.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].kind, b[i].kind);
        // Compares the bits, so even 0.0 against -0.0 would count as a difference.
        EXPECT_EQ(0, std::memcmp(&a[i].position, &b[i].position, sizeof(glm::vec3)));
        EXPECT_EQ(a[i].yaw, b[i].yaw);
        EXPECT_EQ(a[i].scale, b[i].scale);
    }
    ASSERT_FALSE(c.empty());
    EXPECT_NE(a.front().position, c.front().position);
}

TEST_F(Props, SolidPropsStopRaysAndDecorativeOnesDoNot) {
    GameObject* root = buildWorld(std::make_shared<const WorldDesc>(denseDesc()));
    auto* w = root->getComponent<br::World>();
    int solid = 0, decorative = 0;
    for (const PropInstance& p : w->props()) {
        const PropShape& shape = propShape(p.kind, EnvironmentKind::Countryside);
        // A ray down onto the prop from well above it: a solid prop's collider stops it, a bush lets it
        // through to the ground.
        RaycastHit hit;
        // The ray ends 20 m below the prop's origin, so it reaches the ground even where nothing
        // solid stands in its way.
        ASSERT_TRUE(raycast(p.position + glm::vec3(0.0f, 20.0f, 0.0f), {0.0f, -1.0f, 0.0f}, 40.0f, hit));
        // The cast tells props from ground, not which prop was hit.
        const bool onProp = dynamic_cast<PropColliders*>(hit.collider) != nullptr;
        if (shape.decorative()) {
            ++decorative;
            EXPECT_FALSE(onProp) << "a bush stopped a ray at " << p.position.x << ", " << p.position.z << ": "
                                 << hit.point.y - p.position.y << " m up";
        } else {
            ++solid;
            EXPECT_TRUE(onProp) << propName(p.kind) << " at " << p.position.x << ", " << p.position.z;
        }
        if (solid > 40 && decorative > 40) break;
    }
    // Guards against a pass in which one of the two branches hardly ran.
    EXPECT_GT(solid, 20);
    EXPECT_GT(decorative, 20);
}

TEST_F(Props, RanksSpreadEvenlySoADensityShowsThatShare) {
    const TerrainBuild t = buildTerrain(denseDesc());
    const auto props = placeProps(denseDesc(), *t.field);
    for (float density : {0.35f, 0.7f}) {
        int shown = 0, decorative = 0;
        for (const PropInstance& p : props) {
            if (!propShape(p.kind, EnvironmentKind::Countryside).decorative()) continue;
            ++decorative;
            // With ranks even over 0 to 1, a cut at 0.35 keeps about 350 of 1000 bushes; the
            // tolerance accepts 270 to 430.
            shown += p.rank < density ? 1 : 0;
        }
        // Keeps the divisor above zero and the sample large enough for the tolerance.
        ASSERT_GT(decorative, 100);
        EXPECT_NEAR(static_cast<float>(shown) / static_cast<float>(decorative), density, 0.08f);
    }
}

}  // namespace
}  // namespace br
