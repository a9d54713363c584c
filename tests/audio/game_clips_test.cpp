// The game's synthesised sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "audio/game_clips.h"
#include "support/world.h"

namespace br {
namespace {

using GameSounds = test::World;

// Each name is checked for a sound longer than 20 ms, a peak between 0.05 and full scale, and a
// second request that returns the same clip object.
TEST_F(GameSounds, EveryNamedClipIsAudibleInRangeAndShared) {
    GameClips::get().preload();
    // Whole sample vectors are compared, so two names that made the same sound would collapse into
    // one entry and the size check after the loop would fail.
    std::set<std::vector<float>> distinct;
    for (std::string_view name : GameClips::names()) {
        AudioClipPtr c = gameClip(name);
        ASSERT_TRUE(c) << name;
        EXPECT_EQ(c->name(), name);
        EXPECT_GT(c->length(), 0.02) << name;
        float peak = 0.0f;
        for (float s : c->samples()) peak = std::max(peak, std::fabs(s));
        EXPECT_GT(peak, 0.05f) << name;
        EXPECT_LE(peak, 1.0f) << name;
        EXPECT_EQ(gameClip(name), c) << name;  // made once
        distinct.insert(c->samples());
    }
    EXPECT_EQ(distinct.size(), GameClips::names().size());
    for (std::string_view song : clips::kSongs) EXPECT_GT(gameClip(song)->length(), 5.0) << song;
}

TEST_F(GameSounds, ClipsAreTheSameInEveryRuntimeAndUnknownNamesAreNull) {
    // The samples are copied before the second Runtime exists, so the comparison is by value and
    // does not depend on either runtime's clip object.
    std::vector<float> here = gameClip(clips::kCheckpoint)->samples();
    {
        Runtime other;
        EXPECT_EQ(gameClip(clips::kCheckpoint)->samples(), here);
    }
    EXPECT_EQ(gameClip("kazoo"), nullptr);
    EXPECT_TRUE(log.contains(LogLevel::Warning, "no game sound called 'kazoo'"));
}

}  // namespace
}  // namespace br
