// World pictures without a window: the placeholder a tile shows until (or instead of) a rendered picture,
// the component that swaps it for the rendered one, and the cache under the data directory that refuses
// stale, corrupt and wrongly sized files.
#include "platform/render/world_pictures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/runtime.h"
#include "platform/ui/widgets.h"
#include "platform/world/environment.h"
#include "support/temp_dir.h"

namespace br {
namespace {

const std::uint8_t* pixel(const Texture& t, int x, int y) {
    return &t.rgba[(static_cast<size_t>(y) * static_cast<size_t>(t.width) + static_cast<size_t>(x)) * 4];
}

int difference(const std::uint8_t* a, const std::uint8_t* b) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        names.push_back(e.path().filename().string());
    return names;
}

TEST(WorldPictures, PlaceholderShowsSkyOverGroundInTheWorldsColours) {
    const glm::ivec2 size{64, 40};
    auto snow = WorldPictures::placeholder(EnvironmentKind::Snow, size);
    auto desert = WorldPictures::placeholder(EnvironmentKind::Desert, size);
    ASSERT_EQ(snow->width, size.x);
    ASSERT_EQ(snow->height, size.y);
    ASSERT_EQ(snow->rgba.size(), static_cast<size_t>(size.x * size.y * 4));
    // The top row is the environment's sky, the bottom one its ground, and they are told apart.
    const Color top = environmentOf(EnvironmentKind::Snow).skyTop;
    const std::uint8_t* sky = pixel(*snow, 10, 0);
    EXPECT_NEAR(sky[0], top.r * 255.0f, 2.0f);
    EXPECT_NEAR(sky[2], top.b * 255.0f, 2.0f);
    EXPECT_GT(difference(sky, pixel(*snow, 10, size.y - 1)), 60);
    EXPECT_EQ(pixel(*snow, 10, size.y - 1)[3], 255);
    // Snow and sand do not look alike.
    EXPECT_GT(difference(pixel(*snow, 10, size.y - 1), pixel(*desert, 10, size.y - 1)), 60);
}

TEST(WorldPictures, ATileShowsThePlaceholderThenTheRenderedPicture) {
    Runtime rt;
    GameObject* tile = GameObject::create("Tile");
    tile->addComponent<RectLayout>();
    auto* image = tile->addComponent<RawImage>();
    auto* picture = tile->addComponent<WorldPicture>();
    picture->world = "snow";
    picture->environment = EnvironmentKind::Snow;
    rt.tick(1.0 / 60.0);
    ASSERT_NE(image->texture, nullptr);
    EXPECT_EQ(WorldPictures::get().rendered("snow"), nullptr);
    const auto placeholder = image->texture;
    EXPECT_EQ(placeholder->width, kWorldPictureSize.x);

    auto rendered = Texture::filled(kWorldPictureSize.x, kWorldPictureSize.y, 0x336699ff);
    WorldPictures::get().set("snow", rendered);
    WorldPictures::get().set("snow", nullptr);  // ignored: a failed render keeps what there was
    rt.tick(1.0 / 60.0);
    EXPECT_EQ(image->texture, rendered);
    // Another world's tile keeps its placeholder.
    EXPECT_EQ(WorldPictures::get().pictureOr("desert", EnvironmentKind::Desert)->width, kWorldPictureSize.x);
    EXPECT_NE(WorldPictures::get().pictureOr("desert", EnvironmentKind::Desert), rendered);
}

TEST(WorldPictures, CacheKeyFollowsTheWorldFileTheSizeAndTheRenderer) {
    const std::vector<std::uint8_t> file{'{', '}'}, edited{'{', ' ', '}'};
    const auto base = picture_cache::key(file, {448, 256}, 1);
    EXPECT_EQ(base, picture_cache::key(file, {448, 256}, 1));
    EXPECT_NE(base, picture_cache::key(edited, {448, 256}, 1));
    EXPECT_NE(base, picture_cache::key(file, {256, 448}, 1));
    EXPECT_NE(base, picture_cache::key(file, {448, 256}, 2));
}

class PictureCache : public ::testing::Test {
  protected:
    test::TempDir dir;
    const glm::ivec2 size{32, 16};
    std::shared_ptr<Texture> picture = Texture::filled(32, 16, 0x80c040ff);
    std::string why;
};

TEST_F(PictureCache, APictureComesBackAsItWasStored) {
    picture->rgba[0] = 7;  // not one flat colour
    ASSERT_TRUE(picture_cache::store(dir.path(), "snow", 42, *picture, &why)) << why;
    auto back = picture_cache::load(dir.path(), "snow", 42, size, &why);
    ASSERT_NE(back, nullptr) << why;
    EXPECT_EQ(back->rgba, picture->rgba);
    EXPECT_NE(back->id, 0u);
    // No temporary file is left behind.
    EXPECT_EQ(filesIn(dir.file("pictures")), std::vector<std::string>{"snow-000000000000002a.png"});
}

TEST_F(PictureCache, StaleCorruptAndMisfitFilesAreNotUsed) {
    ASSERT_TRUE(picture_cache::store(dir.path(), "snow", 1, *picture, &why)) << why;
    // Another key (the world file changed): not found, and storing the new one removes the old.
    EXPECT_EQ(picture_cache::load(dir.path(), "snow", 2, size, &why), nullptr);
    EXPECT_EQ(why, "no cached picture");
    ASSERT_TRUE(picture_cache::store(dir.path(), "snow", 2, *picture, &why)) << why;
    EXPECT_EQ(filesIn(dir.file("pictures")), std::vector<std::string>{"snow-0000000000000002.png"});
    // Another size than the tiles expect.
    EXPECT_EQ(picture_cache::load(dir.path(), "snow", 2, {64, 16}, &why), nullptr);
    EXPECT_NE(why.find("32 x 16 pixels instead of 64 x 16"), std::string::npos) << why;
    // Garbage and a cut-off file.
    for (const std::string& bytes :
         {std::string("not a picture at all"), std::string("\x89PNG\r\n\x1a\n\0\0", 10)}) {
        std::ofstream(picture_cache::path(dir.path(), "snow", 2), std::ios::binary | std::ios::trunc)
            << bytes;
        EXPECT_EQ(picture_cache::load(dir.path(), "snow", 2, size, &why), nullptr);
        EXPECT_NE(why.find("not a picture"), std::string::npos) << why;
    }
    // Storing again mends it.
    ASSERT_TRUE(picture_cache::store(dir.path(), "snow", 2, *picture, &why)) << why;
    EXPECT_NE(picture_cache::load(dir.path(), "snow", 2, size, &why), nullptr) << why;
}

TEST_F(PictureCache, WorldNamesCannotLeaveThePictureFolder) {
    const std::string p = picture_cache::path(dir.path(), "../../etc/x", 3);
    EXPECT_EQ(std::filesystem::path(p).parent_path(), std::filesystem::path(dir.file("pictures")));
    ASSERT_TRUE(picture_cache::store(dir.path(), "../x", 3, *picture, &why)) << why;
    EXPECT_NE(picture_cache::load(dir.path(), "../x", 3, size, &why), nullptr) << why;
}

TEST_F(PictureCache, AnUnwritableDirectoryIsReportedAndNothingIsStored) {
    std::ofstream(dir.file("pictures")) << "a file where the folder would go";
    EXPECT_FALSE(picture_cache::store(dir.path(), "snow", 1, *picture, &why));
    EXPECT_NE(why.find("cannot create"), std::string::npos) << why;
    Texture empty;
    EXPECT_FALSE(picture_cache::store(dir.path(), "snow", 1, empty, &why));
    EXPECT_EQ(why, "the picture has no pixels");
}

}  // namespace
}  // namespace br
