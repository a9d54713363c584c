// The ground: heights that agree with what a ray hits, roads flat across, stamps and paint where the
// description puts them, the same world from the same seed, and the markers levels are placed by.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/world/terrain_builder.h"
#include "platform/world/terrain_collider.h"
#include "platform/world/terrain_mesh.h"
#include "world_fixture.h"

namespace br {
namespace {

class Terrain : public test::World {
  protected:
    br::World* build(const WorldDesc& desc = test::smallWorldDesc()) {
        GameObject* root = buildWorld(std::make_shared<const WorldDesc>(desc));
        return root ? root->getComponent<br::World>() : nullptr;
    }
};

TEST_F(Terrain, HeightQueryAgreesWithADownwardRayAcrossTheGround) {
    br::World* w = build();
    ASSERT_NE(w, nullptr);
    int hits = 0;
    float worst = 0.0f;
    // An irregular grid, so points fall inside cells on both triangles, on edges and on samples.
    for (float x = -93.0f; x <= 93.0f; x += 7.3f)
        for (float z = -93.0f; z <= 93.0f; z += 6.1f) {
            RaycastHit hit;
            ASSERT_TRUE(raycast({x, 500.0f, z}, {0.0f, -1.0f, 0.0f}, 1000.0f, hit)) << x << ", " << z;
            worst = std::max(worst, std::abs(hit.point.y - w->heightAt(x, z)));
            // On a triangle's edge either neighbour's normal is right.
            const glm::vec2 g = w->terrain().toGrid(x, z);
            const float u = g.x - std::floor(g.x), v = g.y - std::floor(g.y);
            if (std::abs(u + v - 1.0f) > 0.01f && u > 0.01f && v > 0.01f) {
                EXPECT_GT(glm::dot(w->normalAt(x, z), hit.normal), 0.9999f) << x << ", " << z;
            }
            EXPECT_NE(dynamic_cast<TerrainCollider*>(hit.collider), nullptr);
            ++hits;
        }
    EXPECT_LT(worst, 0.01f);
    EXPECT_GT(hits, 600);
}

TEST_F(Terrain, ARoadIsFlatAcrossItsWidthAndPaintedWithItsSurface) {
    br::World* w = build();
    ASSERT_NE(w, nullptr);
    // Across the straight road (along z at x = -20, 8 m wide), away from where the track joins it.
    for (float z : {-55.0f, -37.3f, -21.0f, 31.7f, 52.0f}) {
        const float centre = w->heightAt(-20.0f, z);
        for (float dx = -4.0f; dx <= 4.0f; dx += 0.5f) {
            EXPECT_NEAR(w->heightAt(-20.0f + dx, z), centre, 0.02f) << "z " << z << " dx " << dx;
            if (std::abs(dx) < 3.5f) {
                EXPECT_EQ(w->surfaceAt(-20.0f + dx, z), SurfaceKind::Asphalt);
            }
        }
        EXPECT_EQ(w->terrain().useAt(-20.0f, z), GroundUse::Road);
    }
}

TEST_F(Terrain, StampsShapeAndPaintTheGround) {
    br::World* w = build();
    ASSERT_NE(w, nullptr);
    const Heightfield& f = w->terrain();
    // The pad is level over its radius.
    const float pad = w->heightAt(40.0f, -40.0f);
    for (float a = 0.0f; a < 6.28f; a += 0.7f)
        EXPECT_NEAR(w->heightAt(40.0f + 9.0f * std::cos(a), -40.0f + 9.0f * std::sin(a)), pad, 0.02f);
    EXPECT_EQ(w->surfaceAt(40.0f, -40.0f), SurfaceKind::Gravel);
    EXPECT_EQ(f.useAt(40.0f, -40.0f), GroundUse::Pad);
    EXPECT_EQ(w->surfaceAt(10.0f, -50.0f), SurfaceKind::Mud);
    // The lake bed lies below its surface and the bank above it; banks are mud in the countryside.
    const float level = buildTerrain(test::smallWorldDesc()).waterLevels.at(0);
    EXPECT_EQ(f.useAt(45.0f, 30.0f), GroundUse::Water);
    EXPECT_NEAR(w->heightAt(45.0f, 30.0f), level - 3.0f, 0.3f);
    EXPECT_GT(w->heightAt(45.0f, 30.0f + 15.0f), level);
    EXPECT_EQ(w->surfaceAt(45.0f, 30.0f + 13.0f), SurfaceKind::Mud);
    // The rim is higher than the middle of the world.
    EXPECT_GT(f.sample(0, 50), f.sample(50, 50) + 5.0f);
    // Free ground is grass (or rock where it is steep).
    const SurfaceKind open = w->surfaceAt(70.0f, -80.0f);
    EXPECT_TRUE(open == SurfaceKind::Grass || open == SurfaceKind::Gravel);
}

TEST_F(Terrain, ARoadRunsUpToARaisedPadOnARampAndNotAStep) {
    // Flat ground, a pad 4 m up in the middle and a road or a track running through it.
    for (bool track : {false, true}) {
        SCOPED_TRACE(track ? "track" : "road");
        WorldDesc d = test::flatWorldDesc("pad on a rise", 200.0f, 101);
        RoadDesc road;
        road.name = "through";
        road.points = {{0.0f, -90.0f}, {0.0f, 90.0f}};
        road.track = track;
        d.roads.push_back(road);
        d.pads.push_back({"yard", {0.0f, 0.0f}, 10.0f, SurfaceKind::Gravel, 4.0f});
        const TerrainBuild t = buildTerrain(d);
        EXPECT_NEAR(t.field->heightAt(0.0f, 9.0f), 4.0f, 0.02f) << "the pad is not at its height";
        EXPECT_NEAR(t.field->heightAt(0.0f, -80.0f), 0.0f, 0.02f) << "the ramp reaches the ends";
        float steepest = 0.0f, at = 0.0f;
        for (float z = -80.0f; z < 80.0f; z += 1.0f) {
            const float grade = std::abs(t.field->heightAt(0.0f, z + 1.0f) - t.field->heightAt(0.0f, z));
            if (grade > steepest) {
                steepest = grade;
                at = z;
            }
        }
        // A truck drives up 1 in 4; the step it met before was the whole 4 m in one cell.
        EXPECT_LT(steepest, 0.25f) << "at z = " << at;
    }
}

TEST_F(Terrain, RoadsThatCrossAtDifferentHeightsMeetOnRampsAndNotAStep) {
    // The crossing is at the foot of a mesa 4 m high: the track runs along the foot, the road climbs onto the
    // mesa on its long-smoothed profile, so the two reach the crossing about 2 m apart. Laid in either order.
    for (bool roadFirst : {true, false}) {
        SCOPED_TRACE(roadFirst ? "road laid first" : "track laid first");
        WorldDesc d = test::flatWorldDesc("crossing on a mesa", 200.0f, 101);
        d.cliffs.push_back({{0.0f, 14.0f}, 12.0f, 4.0f});
        RoadDesc road;
        road.name = "road";
        road.points = {{0.0f, -90.0f}, {0.0f, 90.0f}};
        RoadDesc track;
        track.name = "track";
        track.points = {{-90.0f, 0.0f}, {90.0f, 0.0f}};
        track.width = 5.0f;
        track.track = true;
        d.roads = roadFirst ? std::vector<RoadDesc>{road, track} : std::vector<RoadDesc>{track, road};
        const TerrainBuild t = buildTerrain(d);
        for (glm::vec2 dir : {glm::vec2(0.0f, 1.0f), glm::vec2(1.0f, 0.0f)}) {
            const char* which = dir.y > 0.0f ? "road" : "track";
            float steepest = 0.0f, at = 0.0f;
            for (float s = -60.0f; s < 60.0f; s += 1.0f) {
                const glm::vec2 p = dir * s, q = dir * (s + 1.0f);
                const float grade = std::abs(t.field->heightAt(q.x, q.y) - t.field->heightAt(p.x, p.y));
                if (grade > steepest) {
                    steepest = grade;
                    at = s;
                }
            }
            // A truck drives up 1 in 4; the later road used to cut its own height into the earlier one.
            EXPECT_LT(steepest, 0.25f) << "along the " << which << " at " << at;
        }
    }
}

TEST_F(Terrain, TheColliderAnswersWithThePaintUnderAPoint) {
    br::World* w = build();
    ASSERT_NE(w, nullptr);
    struct Case {
        glm::vec2 at;
        SurfaceKind expected;
    };
    for (const Case& c :
         {Case{{-20.0f, -30.0f}, SurfaceKind::Asphalt}, Case{{40.0f, -40.0f}, SurfaceKind::Gravel},
          Case{{10.0f, -50.0f}, SurfaceKind::Mud}}) {
        RaycastHit hit;
        ASSERT_TRUE(raycast({c.at.x, 200.0f, c.at.y}, {0.0f, -1.0f, 0.0f}, 400.0f, hit));
        ASSERT_NE(hit.collider, nullptr);
        EXPECT_EQ(hit.collider->surfaceAt(hit.point), c.expected) << c.at.x << ", " << c.at.y;
    }
}

TEST_F(Terrain, TheSameSeedGivesTheSameWorldBitForBitAndAnotherSeedAnother) {
    const TerrainBuild a = buildTerrain(test::smallWorldDesc(7));
    const TerrainBuild b = buildTerrain(test::smallWorldDesc(7));
    const TerrainBuild c = buildTerrain(test::smallWorldDesc(8));
    ASSERT_EQ(a.field->heights().size(), b.field->heights().size());
    EXPECT_EQ(0, std::memcmp(a.field->heights().data(), b.field->heights().data(),
                             a.field->heights().size() * sizeof(float)));
    int same = 0;
    for (int j = 0; j < a.field->resolution(); ++j)
        for (int i = 0; i < a.field->resolution(); ++i) {
            EXPECT_EQ(a.field->surfaceSample(i, j), b.field->surfaceSample(i, j));
            if (a.field->sample(i, j) == c.field->sample(i, j)) ++same;
        }
    // Roads, pads and water are stamped alike; the hills between them differ.
    EXPECT_LT(same, static_cast<int>(a.field->heights().size()) / 2);
}

TEST_F(Terrain, MeshChunksCoverTheGridAndFollowTheCollisionSplit) {
    const TerrainBuild t = buildTerrain(test::smallWorldDesc());
    auto mesh = buildTerrainMesh(*t.field, environmentOf(EnvironmentKind::Countryside), 32);
    // 100 cells a side in chunks of 32: 4 x 4 chunks, the last ones 4 cells wide.
    ASSERT_EQ(mesh->chunks.size(), 16u);
    EXPECT_EQ(mesh->chunksX, 4);
    EXPECT_EQ(mesh->chunksZ, 4);
    size_t triangles = 0;
    for (const TerrainChunk& c : mesh->chunks) {
        ASSERT_EQ(c.vertices.size(), static_cast<size_t>((c.cellsX + 1) * (c.cellsZ + 1)));
        triangles += terrainIndices(c.cellsX, c.cellsZ, 0).size() / 3;
        for (const TerrainVertex& v : c.vertices) {
            EXPECT_GE(v.position.y, c.boundsMin.y);
            EXPECT_LE(v.position.y, c.boundsMax.y);
            EXPECT_NEAR(v.position.y, t.field->heightAt(v.position.x, v.position.z), 1e-4f);
            // The normal in bytes: the field's own to within a byte's step on each axis.
            const glm::ivec2 g = t.field->nearest(v.position.x, v.position.z);
            EXPECT_LT(glm::distance(glm::vec3(v.normal) / 127.0f, t.field->sampleNormal(g.x, g.y)), 0.01f);
        }
    }
    EXPECT_EQ(triangles, 100u * 100u * 2u);
    // The first triangle of a chunk runs (x0,z0) (x0,z1) (x1,z0): the collision shape's diagonal.
    const TerrainChunk& c = mesh->chunks.front();
    const std::vector<uint32_t> indices = terrainIndices(c.cellsX, c.cellsZ, 0);
    const glm::vec3 a = c.vertices[indices[0]].position, b = c.vertices[indices[1]].position,
                    d = c.vertices[indices[2]].position;
    EXPECT_EQ(a.x, b.x);
    EXPECT_LT(a.z, b.z);
    EXPECT_LT(a.x, d.x);
    EXPECT_EQ(a.z, d.z);
}

// Every level of every chunk shape, with each set of sides kept finer, covers the chunk once: triangles
// of one winding, none flat, their areas adding up to the chunk's, on the chunk's own samples.
TEST(TerrainLevels, EveryLevelAndSideMaskCoversTheChunkExactlyOnce) {
    for (const glm::ivec2 cells : {glm::ivec2(32, 32), glm::ivec2(16, 32), glm::ivec2(32, 6),
                                   glm::ivec2(4, 4), glm::ivec2(3, 9), glm::ivec2(1, 1)}) {
        const int coarsest = coarsestTerrainLevel(cells.x, cells.y);
        EXPECT_LT(1 << coarsest, std::max(std::min(cells.x, cells.y), 2)) << "a sample stays inside";
        for (int level = 0; level < kTerrainLevels; ++level)
            for (unsigned sides = 0; sides < 16; ++sides) {
                const std::vector<uint32_t> tris = terrainIndices(cells.x, cells.y, level, sides);
                ASSERT_EQ(tris.size() % 3, 0u);
                double area = 0.0;
                for (size_t t = 0; t < tris.size(); t += 3) {
                    glm::dvec2 p[3];
                    for (int k = 0; k < 3; ++k) {
                        ASSERT_LT(tris[t + static_cast<size_t>(k)],
                                  static_cast<uint32_t>((cells.x + 1) * (cells.y + 1)));
                        const auto v = static_cast<int>(tris[t + static_cast<size_t>(k)]);
                        p[k] = {v % (cells.x + 1), v / (cells.x + 1)};
                    }
                    const double cross =
                        (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[1].y - p[0].y) * (p[2].x - p[0].x);
                    ASSERT_LT(cross, 0.0) << cells.x << " x " << cells.y << " level " << level << " sides "
                                          << sides << ": triangle " << t / 3 << " is flat or turned over";
                    area -= 0.5 * cross;
                }
                EXPECT_DOUBLE_EQ(area, static_cast<double>(cells.x * cells.y))
                    << cells.x << " x " << cells.y << " level " << level << " sides " << sides;
                // Coarser levels draw fewer triangles.
                if (level > 0 && level <= coarsest && sides == 0) {
                    EXPECT_LT(tris.size(), terrainIndices(cells.x, cells.y, level - 1, 0).size());
                }
            }
    }
}

TEST_F(Terrain, MarkersAreFoundByNameOnTheGroundAndInOrder) {
    br::World* w = build();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(br::World::current(), w);
    const Marker* spawn = w->marker("spawn");
    ASSERT_NE(spawn, nullptr);
    EXPECT_NEAR(spawn->position.y, w->heightAt(-20.0f, -60.0f), 1e-5f);
    EXPECT_EQ(w->marker("Spawn"), nullptr);
    EXPECT_EQ(w->marker("nowhere"), nullptr);

    const Marker* two = w->marker("checkpoint 2");
    ASSERT_NE(two, nullptr);
    EXPECT_NEAR(two->position.y, w->heightAt(40.0f, 60.0f) + 1.5f, 1e-5f);
    // Numbered markers stop at the first gap: "checkpoint 4" follows no "checkpoint 3".
    auto checkpoints = w->numbered("checkpoint");
    ASSERT_EQ(checkpoints.size(), 2u);
    EXPECT_EQ(checkpoints[0]->name, "checkpoint 1");
    EXPECT_EQ(checkpoints[1]->name, "checkpoint 2");
    // A box turned 90 degrees: 10 m wide across x becomes 10 m along z.
    const Marker* box = checkpoints[0];
    ASSERT_TRUE(box->box.has_value());
    EXPECT_TRUE(box->contains(box->position + glm::vec3(0.5f, 1.0f, 4.5f)));
    EXPECT_FALSE(box->contains(box->position + glm::vec3(4.5f, 1.0f, 0.5f)));
    EXPECT_FALSE(box->contains(box->position + glm::vec3(0.0f, 2.5f, 0.0f)));
    EXPECT_FALSE(spawn->contains(spawn->position));
    // A marker faces +Z at yaw 0 and turns with its yaw.
    const glm::vec3 ahead = box->rotation * glm::vec3(0.0f, 0.0f, 1.0f);
    EXPECT_NEAR(ahead.x, 1.0f, 1e-5f);
    // Markers also stand in the scene under their names.
    GameObject* g = find("checkpoint 2");
    ASSERT_NE(g, nullptr);
    EXPECT_NEAR(glm::distance(g->transform().position(), two->position), 0.0f, 1e-4f);
}

TEST_F(Terrain, ABodyDroppedOnTheGroundComesToRestOnIt) {
    br::World* w = build();
    ASSERT_NE(w, nullptr);
    GameObject* box = GameObject::create("Box");
    box->transform().setPosition({-20.0f, w->heightAt(-20.0f, -30.0f) + 3.0f, -30.0f});
    box->addComponent<BoxCollider>();
    box->addComponent<Rigidbody>()->setMass(50.0f);
    seconds(3.0);
    EXPECT_NEAR(box->transform().position().y, w->heightAt(-20.0f, -30.0f) + 0.5f, 0.05f);
}

}  // namespace
}  // namespace br
