// Cross-promotion tiles: downloads by the manager and by the tiles, the picture shown once it is there,
// and links opened only when they are web addresses.
#include "ads/cross_promotion.h"

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <chrono>
#include <thread>

#include "platform/services/application.h"
#include "platform/services/web_request.h"
#include "support/http_server.h"
#include "support/world.h"

namespace br {
namespace {

// Encodes a 2x2 RGB picture in memory. The 12 bytes are 2 x 2 pixels of 3 channels, and the last
// argument is the row stride: 2 pixels x 3 bytes = 6. The first test reads the width of 2 back
// from the texture.
std::string png() {
    const std::uint8_t px[12] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    std::string out;
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) {
            // Appended with its length, because PNG data contains zero bytes at which a plain C
            // string append would stop.
            static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size);
        },
        &out, 2, 2, 3, px, 6);
    return out;
}

// Non-owning pointers to the parts of one tile. Nothing here keeps the objects alive, so they are
// good only while the tile's object exists.
struct Tile {
    LoadCp* cp = nullptr;
    RawImage* raw = nullptr;
    Button* button = nullptr;
    GameObject* decoration = nullptr;
};

// Runs a local HTTP server with two promotion entries and records opened addresses instead of
// opening them. Entry 0 has a web link and entry 1 a script link, so one list covers both the
// accepted and the refused case.
class CrossPromotion : public test::World {
  protected:
    CrossPromotion() {
        server.route("/a.png", {200, png()});
        // The text ends in a newline, while the first test expects the stored link without it.
        server.route("/a.txt", {200, "https://store.example.com/apps/details?id=other.game\n"});
        server.route("/b.png", {200, png()});
        server.route("/b.txt", {200, "javascript:alert(1)"});
        Application::setUrlOpener([this](std::string_view url) {
            opened.emplace_back(url);
            return true;
        });
    }
    // The list is filled after addComponent returns, so no frame may run in between. The same
    // delay lets a test replace a URL after this call and still have the manager's first download
    // use the new one.
    cpManager* addManager(const char* name = "cpManager") {
        auto* m = GameObject::create(name)->addComponent<cpManager>();
        m->_links = {{"Other game", server.url("/a.txt"), server.url("/a.png"), "", nullptr},
                     {"Third game", server.url("/b.txt"), server.url("/b.png"), "", nullptr}};
        return m;
    }
    // Builds a tile with its button locked and its badge inactive, so shown() turning true proves
    // that LoadCp switched them on. CpID and YourRawImage are set after the component is added and
    // must be in place before the next frame.
    Tile addTile(int id) {
        Tile t;
        GameObject* g = GameObject::create("Tile" + std::to_string(id));
        t.raw = g->addComponent<RawImage>();
        t.button = g->addComponent<Button>();
        t.button->interactable = false;
        t.decoration = GameObject::create("Badge");
        t.decoration->transform().setParent(&g->transform());
        t.decoration->setActive(false);
        t.cp = g->addComponent<LoadCp>();
        t.cp->CpID = id;
        t.cp->YourRawImage = t.raw;
        // The listener holds a Handle, which turns false when its object is destroyed, so a click
        // after that does nothing instead of following a dangling pointer.
        t.button->addListener([cp = Handle<LoadCp>(t.cp)] {
            if (cp) cp->OpenLink();
        });
        return t;
    }
    // Frames until `done` holds (transfers run on worker threads in real time); false after 5 s.
    bool waitFor(const std::function<bool()>& done) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // The condition is tested before the clock, so one that already holds returns true without
        // running a frame.
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // Frames until nothing has been in flight for a while (the downloads of a list run one after another).
    void settle() {
        int quiet = 0;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (quiet < 20 && std::chrono::steady_clock::now() < until) {
            frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            // One idle reading may fall between two downloads, so 20 in a row are needed, at least
            // 40 ms, and any activity starts the count again. The dispatcher counts too, since
            // work can still be queued for the main thread. After 5 s the loop ends without
            // reporting it, so callers check the outcome themselves.
            quiet = WebClient::current().busy() == 0 && rt().dispatcher().pending() == 0 ? quiet + 1 : 0;
        }
    }
    static bool shown(const Tile& t) {
        return t.raw->enabled() && t.raw->texture && t.button->interactable && t.decoration->activeSelf();
    }

    test::HttpServer server;
    std::vector<std::string> opened;
};

TEST_F(CrossPromotion, ATileShowsAPictureTheManagerFetchedInAnEarlierSceneAtOnce) {
    addScene("Menu", [](Scene&) {});
    loadNow("Menu");
    cpManager* m = addManager();
    // Entry 1's link is left out of the condition because it is refused and stays empty; waiting
    // for it would run into the time limit.
    ASSERT_TRUE(waitFor([&] { return m->_links[1].CpTexture && !m->_links[0].Link.empty(); }));
    settle();
    ASSERT_TRUE(m->_links[0].CpTexture);
    EXPECT_EQ(m->_links[0].Link, "https://store.example.com/apps/details?id=other.game");
    // Taken once all downloads are over, so any later increase must come from the tile.
    const int hits = server.hits();

    ASSERT_TRUE(rt().scenes().loadScene("Menu"));
    frames(1);
    Tile t = addTile(0);
    // A single frame leaves a tile no time for a download of its own; the picture has to come from
    // what the manager kept across the scene load.
    frames(1);
    EXPECT_TRUE(shown(t)) << "shown on its first frame";
    EXPECT_EQ(t.raw->texture->width, 2);
    settle();
    EXPECT_EQ(server.hits(), hits) << "nothing fetched again";

    t.button->click();
    EXPECT_EQ(opened, std::vector<std::string>{"https://store.example.com/apps/details?id=other.game"});
    EXPECT_TRUE(log.contains("link is https://store.example.com/apps/details?id=other.game"));
}

TEST_F(CrossPromotion, ATileFetchesWhatTheManagerHasNotGotAndNeverOpensALinkThatIsNoWebAddress) {
    cpManager* m = addManager();
    m->_links[0].ImageUrl = server.url("/missing.png");  // the manager's own download fails
    Tile a = addTile(0);
    Tile b = addTile(1);
    frames(1);
    EXPECT_FALSE(a.raw->enabled());
    EXPECT_FALSE(a.button->interactable);
    // The picture and the link text are separate requests that may finish in either order, so both
    // results are awaited.
    ASSERT_TRUE(waitFor([&] { return shown(b) && log.contains("is not an http or https address"); }));
    settle();
    EXPECT_FALSE(shown(a)) << "the picture is missing on the server";
    EXPECT_TRUE(shown(b));
    EXPECT_TRUE(m->_links[1].Link.empty());
    EXPECT_TRUE(log.contains("is not an http or https address"));
    b.cp->OpenLink();
    EXPECT_TRUE(opened.empty());

    // The picture appears on the server: the next tile of that entry asks for it again and shows it.
    server.route("/missing.png", {200, png()});
    m->_links[0].ImageUrl = server.url("/missing.png");
    Tile again = addTile(0);
    EXPECT_TRUE(waitFor([&] { return shown(again); }));
}

TEST_F(CrossPromotion, TilesWithoutAManagerOrEntryStayHiddenAndASecondManagerRemovesItself) {
    Tile orphan = addTile(0);
    frames(1);
    EXPECT_FALSE(orphan.raw->enabled());
    orphan.cp->OpenLink();

    cpManager* first = addManager("first");
    GameObject* secondObj = GameObject::create("second");
    secondObj->addComponent<cpManager>();
    // The handle is taken before the frame that destroys the object; the raw pointer could not be
    // tested afterwards.
    Handle<GameObject> second(secondObj);
    frames(1);
    EXPECT_EQ(cpManager::instance(), first);
    EXPECT_FALSE(second) << "the second manager's object is destroyed";

    // With two entries the valid ids are 0 and 1, so 5 and -1 probe both sides of the range.
    Tile outside = addTile(5);
    Tile negative = addTile(-1);
    settle();
    EXPECT_FALSE(outside.raw->enabled());
    EXPECT_FALSE(negative.raw->enabled());
    outside.cp->OpenLink();
    EXPECT_TRUE(opened.empty());
}

TEST_F(CrossPromotion, OfflineTheTilesStayHiddenUntilANetworkAnswers) {
    Application::setInternetReachability(NetworkReachability::NotReachable);
    cpManager* m = addManager();
    Tile t = addTile(0);
    settle();
    EXPECT_FALSE(shown(t));
    EXPECT_FALSE(m->_links[0].CpTexture);
    // The local server would have answered, so zero hits shows that no request was sent at all,
    // not that requests failed.
    EXPECT_EQ(server.hits(), 0);
}

}  // namespace
}  // namespace br
