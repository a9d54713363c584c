/*
 * Tests web requests end to end against a local HTTP server: text and pictures, failures, the
 * picture cache, and how results cross from worker threads to the game. A request starts as soon
 * as it is created, but its result becomes visible during a later frame, so tests alternate frames
 * with short sleeps until it is done. Limits and the cache directory are set on the current
 * WebClient before the requests they should affect. The last test ends a runtime while transfers
 * are still running.
 */
#include "platform/services/web_request.h"

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <chrono>
#include <thread>

#include "platform/services/application.h"
#include "support/http_server.h"
#include "support/temp_dir.h"
#include "support/world.h"

namespace br {
namespace {

using test::HttpServer;

// A w x h PNG whose every pixel is the given colour.
std::string png(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    // Three bytes per pixel, red, green and blue, with no padding between rows. The row length
    // passed to the encoder below, w * 3, relies on that.
    std::vector<std::uint8_t> px(static_cast<size_t>(w * h * 3));
    for (size_t i = 0; i < px.size(); i += 3) {
        px[i] = r;
        px[i + 1] = g;
        px[i + 2] = b;
    }
    std::string out;
    // The encoder takes a plain function pointer, so the lambda captures nothing and receives the
    // output string through the context argument.
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) {
            static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size);
        },
        &out, w, h, 3, px.data(), w * 3);
    return out;
}

class WebRequests : public test::World {
  protected:
    // Runs frames until the request is done (real time passes: the transfer runs on a worker thread).
    bool finish(const std::shared_ptr<WebRequest>& r, double wallSeconds = 5.0) {
        // A steady clock keeps the deadline unaffected by changes to the system time.
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
        while (!r->isDone() && std::chrono::steady_clock::now() < until) {
            frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // False means the deadline passed first. Callers assert on it, so a stuck transfer fails
        // the test instead of hanging it.
        return r->isDone();
    }
    HttpServer server;
};

TEST_F(WebRequests, TextAndPictureArriveWhole) {
    server.route("/link.txt", {200, "https://example.org/store/other-game"});
    server.route("/tile.png", {200, png(8, 4, 200, 40, 10)});

    auto text = WebRequest::getText(server.url("/link.txt"));
    auto pic = WebRequest::getTexture(server.url("/tile.png"));
    ASSERT_TRUE(finish(text));
    ASSERT_TRUE(finish(pic));

    EXPECT_EQ(text->result(), WebRequestResult::Success) << text->error();
    EXPECT_EQ(text->text(), "https://example.org/store/other-game");
    EXPECT_EQ(text->responseCode(), 200);
    ASSERT_EQ(pic->result(), WebRequestResult::Success) << pic->error();
    ASSERT_TRUE(pic->texture());
    EXPECT_EQ(pic->texture()->width, 8);
    EXPECT_EQ(pic->texture()->height, 4);
    // The PNG was written with three channels, yet the texture holds four: 8 x 4 pixels make 128
    // bytes, and the added alpha at index 3 is fully opaque.
    ASSERT_EQ(pic->texture()->rgba.size(), 8u * 4u * 4u);
    EXPECT_EQ(pic->texture()->rgba[0], 200);
    EXPECT_EQ(pic->texture()->rgba[1], 40);
    EXPECT_EQ(pic->texture()->rgba[3], 255);
    EXPECT_FALSE(pic->isNetworkError());
}

TEST_F(WebRequests, BadAnswersAndAddressesEndInAnErrorStateWithoutAResult) {
    WebLimits limits;
    // The limits are small so that short bodies can cross them: "/big" sends 1001 bytes against
    // 1000 allowed.
    limits.maxTextBytes = 1000;
    limits.maxPictureBytes = 2000;
    limits.timeoutSeconds = 0.4;
    WebClient::current().setLimits(limits);
    server.route("/gone", {404, "no"});
    server.route("/big", {200, std::string(1001, 'x')});
    // This body's length is not announced, so the limit has to be applied to the bytes as they
    // arrive.
    server.route("/big-unannounced", {200, std::string(5000, 'x'), "", true});
    server.route("/slow", {200, "late", "", false, 2000});
    server.route("/to-file", {302, "", "Location: file:///etc/passwd\r\n"});
    server.route("/to-ok", {302, "", "Location: /ok\r\n"});
    server.route("/ok", {200, "fine"});
    server.route("/text.png", {200, "this is not a picture"});
    // A single-coloured row of 5000 pixels compresses to far fewer than 2000 bytes, so its width
    // is what gets it refused, not its download size.
    server.route("/huge.png", {200, png(5000, 1, 1, 2, 3)});

    struct Case {
        const char* what;
        std::string url;
        bool picture;
        WebRequestResult expected;
    };
    // A refused scheme, a timeout and an unreachable port all count as connection errors, an HTTP
    // error status is a protocol error, and a body that arrives but cannot be used is a data
    // error. The two redirects differ in their target alone, which shows that the scheme is
    // checked again after a redirect.
    const Case cases[] = {
        {"http error status", server.url("/gone"), false, WebRequestResult::ProtocolError},
        {"body over the text limit", server.url("/big"), false, WebRequestResult::DataProcessingError},
        {"body over the limit without a length", server.url("/big-unannounced"), false,
         WebRequestResult::DataProcessingError},
        {"slower than the time limit", server.url("/slow"), false, WebRequestResult::ConnectionError},
        {"redirect to a file", server.url("/to-file"), false, WebRequestResult::ConnectionError},
        {"redirect to http is followed", server.url("/to-ok"), false, WebRequestResult::Success},
        {"text served as a picture", server.url("/text.png"), true, WebRequestResult::DataProcessingError},
        {"picture wider than the limit", server.url("/huge.png"), true,
         WebRequestResult::DataProcessingError},
        {"file scheme", "file:///etc/passwd", false, WebRequestResult::ConnectionError},
        {"ftp scheme", "ftp://127.0.0.1/x", true, WebRequestResult::ConnectionError},
        {"nothing listening", "http://127.0.0.1:1/x", false, WebRequestResult::ConnectionError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = c.picture ? WebRequest::getTexture(c.url) : WebRequest::getText(c.url);
        ASSERT_TRUE(finish(r));
        EXPECT_EQ(r->result(), c.expected) << r->error();
        if (c.expected == WebRequestResult::Success) {
            EXPECT_EQ(r->text(), "fine");
        } else {
            // Despite its name, this is true for all three kinds of error, including a 404 and an
            // undecodable picture.
            EXPECT_TRUE(r->isNetworkError());
            EXPECT_FALSE(r->error().empty());
            EXPECT_TRUE(r->text().empty());
            EXPECT_FALSE(r->texture());
        }
    }
}

TEST_F(WebRequests, APictureFetchedOnceIsServedFromTheCacheWhenOffline) {
    test::TempDir dir;
    // The directory is new, so the first fetch cannot be answered from an earlier test's cache.
    WebClient::current().setCacheDir(dir.file("webcache"));
    server.route("/tile.png", {200, png(2, 2, 9, 99, 199)});
    server.route("/missing.png", {404, ""});

    auto first = WebRequest::getTexture(server.url("/tile.png"));
    ASSERT_TRUE(finish(first));
    ASSERT_EQ(first->result(), WebRequestResult::Success) << first->error();
    EXPECT_FALSE(first->fromCache());

    Application::setInternetReachability(NetworkReachability::NotReachable);
    // Remembered so that an unchanged count after the offline fetch proves the server was not
    // contacted.
    const int hits = server.hits();
    auto offline = WebRequest::getTexture(server.url("/tile.png"));
    ASSERT_TRUE(finish(offline));
    ASSERT_EQ(offline->result(), WebRequestResult::Success) << offline->error();
    EXPECT_TRUE(offline->fromCache());
    EXPECT_EQ(server.hits(), hits);
    ASSERT_TRUE(offline->texture());
    EXPECT_EQ(offline->texture()->rgba[1], 99);

    // This address was not fetched before, so offline there is nothing to fall back on and the
    // request fails.
    auto never = WebRequest::getTexture(server.url("/other.png"));
    ASSERT_TRUE(finish(never));
    EXPECT_EQ(never->result(), WebRequestResult::ConnectionError);

    // An answer of the server is believed over the cache: a picture it says is gone is not shown.
    Application::setInternetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
    auto gone = WebRequest::getTexture(server.url("/missing.png"));
    ASSERT_TRUE(finish(gone));
    EXPECT_EQ(gone->result(), WebRequestResult::ProtocolError);
}

// The same fixture under a second suite name, so the threading tests can be selected by a filter.
class WebRequestThreads : public WebRequests {};

TEST_F(WebRequestThreads, ResultsLandOnlyDuringTheFrame) {
    server.route("/t", {200, "hello"});
    auto r = WebRequest::getText(server.url("/t"));
    // Wait for the worker without running a frame: the answer waits in the dispatcher.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Polls the worker count instead of calling finish(), which would run frames and deliver the
    // answer too early.
    while (WebClient::current().busy() > 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_FALSE(r->isDone());
    // One frame is enough to deliver the waiting answer. Code running between frames therefore
    // does not see a request change under it.
    frames(1);
    ASSERT_TRUE(r->isDone());
    EXPECT_EQ(r->text(), "hello");
}

TEST(WebClientThreads, ARuntimeEndingWithTransfersInFlightStopsThemAndKeepsNothing) {
    HttpServer server;
    server.route("/slow", {200, "late", "", false, 3000});
    // Declared outside the runtime's scope, so the requests outlive it and can still be inspected.
    std::shared_ptr<WebRequest> a, b, c;
    auto t0 = std::chrono::steady_clock::now();
    {
        Runtime rt;
        a = WebRequest::getText(server.url("/slow"));
        b = WebRequest::getText(server.url("/slow"));
        c = WebRequest::getText(server.url("/slow"));
        // A single tick lets the runtime run with the transfers pending. Its destructor then has
        // to deal with them when the scope ends.
        rt.tick(1.0 / 60.0);
    }
    // The time includes the destructor, so this fails if shutdown waits for the slow answers. The
    // requests remain not done, because no later frame delivers a result.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(3));
    EXPECT_FALSE(a->isDone());
    EXPECT_FALSE(c->isDone());
}

}  // namespace
}  // namespace br
