/*
 * Checks that each surface kind leads to its own record and that the record's name leads back to
 * the kind. Grip and rolling resistance are compared between kinds, not with fixed numbers, so
 * values may be tuned while their order holds.
 */
#include "platform/physics/surface.h"

#include <gtest/gtest.h>

namespace br {
namespace {

TEST(Surface, EveryKindHasItsOwnRecordFoundByName) {
    for (int i = 0; i < kSurfaceKindCount; ++i) {
        // Relies on the kinds being numbered from 0 without gaps.
        const auto kind = static_cast<SurfaceKind>(i);
        const Surface& s = surfaceOf(kind);
        EXPECT_EQ(s.kind, kind);
        ASSERT_TRUE(surfaceByName(s.name).has_value()) << s.name;
        EXPECT_EQ(*surfaceByName(s.name), kind);
        EXPECT_GT(s.grip, 0.0f);
        EXPECT_GT(s.rollingResistance, 0.0f);
    }
    EXPECT_FALSE(surfaceByName("lava").has_value());
    // The enumerator's spelling is no valid name, and a failed lookup gives an empty optional.
    EXPECT_FALSE(surfaceByName("Asphalt").has_value());
}

TEST(Surface, LooseAndSoftGroundGripsLessAndResistsMoreThanAsphalt) {
    const Surface& asphalt = surfaceOf(SurfaceKind::Asphalt);
    for (SurfaceKind k : {SurfaceKind::Mud, SurfaceKind::Sand, SurfaceKind::Snow, SurfaceKind::Dirt}) {
        EXPECT_LT(surfaceOf(k).grip, asphalt.grip) << surfaceOf(k).name;
        EXPECT_GT(surfaceOf(k).rollingResistance, asphalt.rollingResistance) << surfaceOf(k).name;
    }
    EXPECT_LT(surfaceOf(SurfaceKind::Ice).grip, surfaceOf(SurfaceKind::Snow).grip);
    EXPECT_GT(surfaceOf(SurfaceKind::Mud).rollingResistance, surfaceOf(SurfaceKind::Sand).rollingResistance);
}

}  // namespace
}  // namespace br
