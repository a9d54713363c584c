// Screenshots written smaller for the reference pictures: blocks are averaged (rounded), edge pixels that
// fill no whole block are left out, and a factor of 1 keeps the picture as it is.
#include "render/screenshot.h"

#include <gtest/gtest.h>

#include <vector>

namespace br {
namespace {

TEST(Screenshot, ShrinkAveragesWholeBlocks) {
    // 5 x 2 pixels: two 2 x 2 blocks and a fifth column that fills none.
    std::vector<unsigned char> rgb;
    const unsigned char rows[2][5] = {{0, 10, 200, 201, 99}, {20, 31, 202, 203, 99}};
    for (const auto& row : rows)
        for (unsigned char v : row)
            for (int c = 0; c < 3; ++c) rgb.push_back(static_cast<unsigned char>(c == 1 ? 255 - v : v));
    const std::vector<unsigned char> out = shrinkRgb(rgb, {5, 2}, 2);
    ASSERT_EQ(out.size(), 2u * 1u * 3u);
    EXPECT_EQ(out[0], 15);   // (0 + 10 + 20 + 31) / 4 = 15.25
    EXPECT_EQ(out[1], 240);  // the green channel apart from the others
    EXPECT_EQ(out[3], 202);  // 201.5 rounds up
    EXPECT_EQ(shrinkRgb(rgb, {5, 2}, 1), rgb);
    EXPECT_TRUE(shrinkRgb(rgb, {5, 2}, 3).empty());  // no whole 3 x 3 block
}

}  // namespace
}  // namespace br
