#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests of web requests: each path answers with a fixed status,
// headers and body, optionally after a delay or trickled slowly. Each connection is answered on its own
// thread and closed after the answer.

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace br::test {

class HttpServer {
  public:
    struct Route {
        Route() = default;
        Route(int status, std::string body, std::string headers = {}, bool noLength = false, int delayMs = 0)
            : status(status),
              body(std::move(body)),
              headers(std::move(headers)),
              noLength(noLength),
              delayMs(delayMs) {}
        int status = 200;
        std::string body;
        /// Extra header lines, each ending in "\r\n" (e.g. "Location: file:///etc/passwd\r\n").
        std::string headers;
        /// Sends no Content-Length: the body ends when the connection closes.
        bool noLength = false;
        /// Waits before answering, milliseconds.
        int delayMs = 0;
    };

    HttpServer();
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    void route(const std::string& path, Route r);
    /// "http://127.0.0.1:PORT" + path.
    std::string url(const std::string& path) const;
    int port() const { return port_; }
    /// Requests answered so far.
    int hits() const { return hits_; }

  private:
    void serve();
    void answer(int fd);

    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> hits_{0};
    std::mutex mutex_;
    std::map<std::string, Route> routes_;
    std::thread thread_;
    std::vector<std::thread> connections_;  // one per request, joined when the server stops
};

}  // namespace br::test
