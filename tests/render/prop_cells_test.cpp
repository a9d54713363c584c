// The props a pass draws, picked by cells of the ground and levels of detail, on the countryside
// world's own props seen from its spawn: every prop in view near the player is drawn whole, a far one at
// a coarser level, nothing of a cell out of view, small props left out past their reach, and the bounds
// the culling trusts hold every part.
#include "render/prop_cells.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <set>
#include <tuple>

#include "platform/core/runtime.h"
#include "platform/world/terrain_builder.h"
#include "render/frustum.h"
#include "render/primitive_mesh.h"
#include "render/scene_renderer.h"
#include "scenes/content.h"
#include "scenes/world_content.h"

namespace br {
namespace {

using Key = std::tuple<int, int, int, int>;  // kind and position in centimetres

Key keyOf(PropKind kind, const glm::vec3& p) {
    return {static_cast<int>(kind), static_cast<int>(std::lround(p.x * 100.0f)),
            static_cast<int>(std::lround(p.y * 100.0f)), static_cast<int>(std::lround(p.z * 100.0f))};
}

class CountrysideProps : public ::testing::Test {
  protected:
    CountrysideProps() {
        loadWorldContent(contentDir());
        desc = worldNamed("countryside");
        const TerrainBuild t = buildTerrain(*desc);
        props = placeProps(*desc, *t.field);
        for (const MarkerDesc& m : desc->markers)
            if (m.name == "spawn") {
                eye = {m.at.x, t.field->heightAt(m.at.x, m.at.y) + 3.0f, m.at.y};
                ahead = {std::sin(glm::radians(m.yaw)), 0.0f, std::cos(glm::radians(m.yaw))};
            }
    }
    // The camera's view as the window draws it at 16:9.
    static glm::mat4 viewProj(glm::vec3 from, glm::vec3 towards, float far) {
        return glm::perspective(glm::radians(60.0f), 16.0f / 9.0f, 0.1f, far) *
               glm::lookAt(from, from + towards, glm::vec3(0.0f, 1.0f, 0.0f));
    }
    // What a selection drew: each prop's kind and place, with the level it was drawn at.
    static std::map<Key, int> drawn(const PropSelection& s) {
        std::map<Key, int> out;
        for (int level = 0; level < kPropLevels; ++level)
            for (int k = 0; k < kPropKindCount; ++k)
                for (const glm::mat4& m : s.matrices[static_cast<size_t>(level)][static_cast<size_t>(k)])
                    out[keyOf(static_cast<PropKind>(k), glm::vec3(m[3]))] = level;
        return out;
    }

    Runtime rt;
    std::shared_ptr<const WorldDesc> desc;
    std::vector<PropInstance> props;
    glm::vec3 eye{0.0f}, ahead{0.0f, 0.0f, 1.0f};
};

TEST_F(CountrysideProps, EachPropInViewIsDrawnAtTheLevelOfItsDistanceAndNothingOfACellOutOfView) {
    ASSERT_GT(props.size(), 200u);
    const PropCells cells(props, desc->environment);
    // From the spawn down the road, and from 12 m off the world's first tree towards it.
    std::vector<std::pair<glm::vec3, glm::vec3>> views{{eye, ahead}};
    for (const PropInstance& p : props)
        if (p.kind == PropKind::Tree) {
            views.emplace_back(p.position + glm::vec3(-12.0f, 2.0f, 0.0f), glm::vec3(1.0f, 0.0f, 0.0f));
            break;
        }
    ASSERT_EQ(views.size(), 2u);
    for (int quality : {1, 3, 4}) {
        SCOPED_TRACE("quality " + std::to_string(quality));
        const RenderQuality q = renderQualityFor(quality);
        std::array<int, kPropLevels> perLevel{};
        int nearby = 0;
        for (const auto& [from, towards] : views) {
            PropView view;
            view.eye = from;
            view.drawDistance = q.drawDistance;
            view.density = q.propDensity;
            view.levelFrom = q.propLevelFrom;
            view.reachPerMetre = q.propReachPerMetre;
            const Frustum frustum(viewProj(from, towards, q.drawDistance));
            PropSelection selection;
            cells.select(view, frustum, selection);
            EXPECT_GT(selection.cellsCulled, 0);
            EXPECT_EQ(selection.cellsCulled + selection.cellsLookedAt, static_cast<int>(cells.cellCount()));
            const std::map<Key, int> seen = drawn(selection);
            int expected = 0;
            for (size_t i = 0; i < props.size(); ++i) {
                const PropInstance& p = props[i];
                const glm::vec4 b = PropCells::bounds(p.kind, desc->environment);
                const glm::vec3 center = glm::vec3(p.matrix() * glm::vec4(glm::vec3(b), 1.0f));
                const float radius = b.w * p.scale, d = glm::distance(center, from);
                const auto it = seen.find(keyOf(p.kind, p.position));
                const int cell = cells.cellOf(i);
                if (!frustum.intersects(cells.cellMin(cell), cells.cellMax(cell))) {
                    EXPECT_EQ(it, seen.end())
                        << "a " << propName(p.kind) << " of a cell out of view was drawn";
                    continue;
                }
                const bool thinned =
                    propShape(p.kind, desc->environment).decorative() && p.rank >= q.propDensity;
                const bool inView = frustum.intersects(center, radius) && d - radius <= q.drawDistance;
                const bool reached = q.propReachPerMetre <= 0.0f || d <= radius * q.propReachPerMetre;
                if (thinned || !inView || !reached) {
                    EXPECT_EQ(it, seen.end()) << "a " << propName(p.kind) << " " << d << " m off was drawn";
                    continue;
                }
                // Nothing in view within reach is left out; near the player it is drawn whole.
                const int level = d >= radius * q.propLevelFrom[1]   ? 2
                                  : d >= radius * q.propLevelFrom[0] ? 1
                                                                     : 0;
                ASSERT_NE(it, seen.end())
                    << "a " << propName(p.kind) << " in view " << d << " m off is missing";
                EXPECT_EQ(it->second, level) << "a " << propName(p.kind) << " " << d << " m off";
                ++perLevel[static_cast<size_t>(level)];
                ++expected;
                if (d < 20.0f) ++nearby;
            }
            EXPECT_EQ(selection.count(), expected);
        }
        // The views have props at every level, and one close by.
        for (int n : perLevel) EXPECT_GT(n, 0);
        EXPECT_GT(nearby, 0);
    }
}

TEST_F(CountrysideProps, SmallPropsAreLeftOutPastTheirReachBeforeLargeOnes) {
    const PropCells cells(props, desc->environment);
    PropView view;
    // Looking straight down from high up: every prop of the world is in view, none past the draw distance.
    view.eye = eye + glm::vec3(0.0f, 3000.0f, 0.0f);
    const glm::mat4 down = glm::ortho(-2000.0f, 2000.0f, -2000.0f, 2000.0f, 1.0f, 6000.0f) *
                           glm::lookAt(view.eye, view.eye - glm::vec3(0.0f, 1.0f, 0.0f), glm::vec3(0, 0, 1));
    view.drawDistance = 1e6f;
    PropSelection all, reached;
    cells.select(view, Frustum(down), all);
    ASSERT_EQ(all.count(), static_cast<int>(props.size()));
    // From the spawn with a reach of 60 m a metre of a prop's size.
    view.eye = eye;
    view.reachPerMetre = 60.0f;
    cells.select(view, Frustum(down), reached);
    const std::map<Key, int> seen = drawn(reached);
    int bushesOut = 0, treesIn = 0;
    for (const PropInstance& p : props) {
        const glm::vec4 b = PropCells::bounds(p.kind, desc->environment);
        const float radius = b.w * p.scale;
        const float d = glm::distance(glm::vec3(p.matrix() * glm::vec4(glm::vec3(b), 1.0f)), eye);
        const bool in = seen.count(keyOf(p.kind, p.position)) > 0;
        EXPECT_EQ(in, d <= radius * 60.0f) << propName(p.kind) << " " << d << " m off, " << radius << " m";
        if (p.kind == PropKind::Bush && !in) ++bushesOut;
        if (p.kind == PropKind::Tree && in && d > 100.0f) ++treesIn;
    }
    EXPECT_GT(bushesOut, 0);
    EXPECT_GT(treesIn, 0);
}

TEST(PropBounds, EveryPartOfEveryKindAtEveryLevelLiesInsideItsSphere) {
    for (int e = 0; e <= static_cast<int>(EnvironmentKind::Snow); ++e)
        for (int k = 0; k < kPropKindCount; ++k) {
            const auto env = static_cast<EnvironmentKind>(e);
            const auto kind = static_cast<PropKind>(k);
            const glm::vec4 b = PropCells::bounds(kind, env);
            for (const PropPart& part : propShape(kind, env).parts) {
                const glm::mat4 m = glm::translate(glm::mat4(1.0f), part.offset) *
                                    glm::mat4_cast(glm::quat(glm::radians(part.euler))) *
                                    glm::scale(glm::mat4(1.0f), part.scale);
                size_t previous = 0;
                for (int level = 0; level < kPropLevels; ++level) {
                    const PropLevelShape s = kPropLevelShapes[static_cast<size_t>(level)];
                    const std::vector<MeshVertex> v =
                        level == 0 ? buildPrimitive(part.primitive)
                                   : buildPrimitive(part.primitive, s.segments, s.rings);
                    ASSERT_FALSE(v.empty());
                    ASSERT_EQ(v.size() % 3, 0u);
                    // Round parts get fewer triangles at each level.
                    if (level > 0 && part.primitive != Primitive::Box && part.primitive != Primitive::Plane) {
                        EXPECT_LT(v.size(), previous) << propName(kind) << " level " << level;
                    }
                    previous = v.size();
                    for (const MeshVertex& x : v)
                        EXPECT_LE(glm::distance(glm::vec3(m * glm::vec4(x.position, 1.0f)), glm::vec3(b)),
                                  b.w + 1e-3f)
                            << propName(kind) << " level " << level;
                }
            }
        }
}

}  // namespace
}  // namespace br
