#pragma once
// Web requests: a text or a picture fetched by URL in the background and completed on the main thread.
//
//   auto req = WebRequest::getTexture(entry.ImageUrl);
//   co_await waitUntil([req] { return req->isDone(); });
//   if (!req->isNetworkError()) image->texture = req->texture();
//
// Only http:// and https:// addresses are fetched (a redirect to any other scheme is refused); a body
// larger than the kind's limit, a transfer slower than the time limit and a picture that does not decode
// end in an error state, never in a partial result. What arrived is kept in a cache under the data
// directory, so a picture fetched in one run is served when the network is unreachable in the next.
// The state a caller reads changes only on the main thread, during the runtime's dispatcher phase.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/render/texture.h"

namespace br {

class MainThreadDispatcher;

enum class WebRequestResult {
    InProgress,
    Success,
    /// No connection, refused address or scheme, time limit, transfer error.
    ConnectionError,
    /// The server answered with an HTTP error status.
    ProtocolError,
    /// The body arrived but is unusable: over the size limit, or not a picture.
    DataProcessingError,
};

struct WebLimits {
    /// Largest body accepted, bytes.
    std::size_t maxTextBytes = 64 * 1024;
    std::size_t maxPictureBytes = 4 * 1024 * 1024;
    /// Largest picture side, pixels.
    int maxPictureSide = 4096;
    /// Whole transfer, seconds (connection included).
    double timeoutSeconds = 10.0;
};

class WebRequest {
  public:
    enum class Kind { Text, Picture };

    /// Starts fetching a text (the body as it came, up to the text limit). Main thread.
    static std::shared_ptr<WebRequest> getText(std::string url);
    /// Starts fetching a picture (decoded to RGBA). Main thread.
    static std::shared_ptr<WebRequest> getTexture(std::string url);

    const std::string& url() const { return url_; }
    Kind kind() const { return kind_; }
    bool isDone() const { return result_ != WebRequestResult::InProgress; }
    WebRequestResult result() const { return result_; }
    /// Done with anything but success.
    bool isNetworkError() const { return isDone() && result_ != WebRequestResult::Success; }
    /// What went wrong, for the log (empty on success).
    const std::string& error() const { return error_; }
    /// HTTP status of the answer (0 when there was none, or when served from the cache).
    long responseCode() const { return responseCode_; }
    /// True when the result came from the cache because the network failed.
    bool fromCache() const { return fromCache_; }
    /// The body of a text request.
    const std::string& text() const { return text_; }
    /// The picture of a picture request (null until done, and on error).
    std::shared_ptr<const Texture> texture() const { return texture_; }

    WebRequest(Kind kind, std::string url) : kind_(kind), url_(std::move(url)) {}

  private:
    friend class WebClient;
    Kind kind_;
    std::string url_;
    WebRequestResult result_ = WebRequestResult::InProgress;
    std::string error_;
    long responseCode_ = 0;
    bool fromCache_ = false;
    std::string text_;
    std::shared_ptr<const Texture> texture_;
};

/// The background side of the requests of one runtime (a runtime-local service): a few worker threads
/// and a queue. Destroying it (with its runtime) abandons transfers in flight and joins the workers.
class WebClient {
  public:
    WebClient();
    ~WebClient();
    WebClient(const WebClient&) = delete;
    WebClient& operator=(const WebClient&) = delete;

    /// The client of the current runtime.
    static WebClient& current();

    /// Limits for requests started from now on.
    void setLimits(const WebLimits& limits);
    WebLimits limits() const;
    /// Cache folder ("<data dir>/webcache" by default; empty: no cache).
    void setCacheDir(std::string dir);

    /// Queues a request; its result is applied on the main thread through `dispatcher`.
    void start(const std::shared_ptr<WebRequest>& request);

    /// Requests queued or in flight.
    std::size_t busy() const;

  private:
    struct Job {
        std::shared_ptr<WebRequest> request;
        WebLimits limits;
        std::string cacheDir;
        bool offline = false;
    };
    struct Outcome {
        WebRequestResult result = WebRequestResult::ConnectionError;
        std::string error;
        long code = 0;
        bool fromCache = false;
        std::string body;
        std::shared_ptr<const Texture> texture;
    };
    // The transport (web_request_curl.cpp on the desktop, worker threads and libcurl; the browser's
    // fetch in the web build, app/web_fetch.cpp) moves the bytes; the rest is shared.
    friend struct WebTransfer;
    void work();
    Outcome fetch(const Job& job);
    /// Why `job` is not fetched at all (a refused address, no network); empty when it may be.
    static std::string refusal(const Job& job);
    /// The network's outcome of `job` made final: the cache stands in for a failed network, a picture
    /// is decoded, a fresh answer is kept in the cache.
    static Outcome settle(const Job& job, Outcome network);
    void finish(const Job& job, Outcome outcome);

    MainThreadDispatcher& dispatcher_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> queue_;
    std::size_t inFlight_ = 0;
    WebLimits limits_;
    std::string cacheDir_;
    std::atomic<bool> stopping_{false};
    std::vector<std::thread> workers_;
};

}  // namespace br
