/*
 * Answers HTTP requests on a loopback socket with routes a test has set up. The constructor opens
 * the socket and starts one accepting thread, which gives each connection its own thread to read
 * the request, look up the path and send the answer. The route table is shared under a mutex, so a
 * test can add routes while requests are running. An atomic stop flag ends the loop, cuts delays
 * short and lets the destructor join.
 */
#include "support/http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace br::test {

HttpServer::HttpServer() {
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname below reads back which one it chose.
    addr.sin_port = 0;
    ::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listen_, 16);
    socklen_t len = sizeof addr;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { serve(); });
}

HttpServer::~HttpServer() {
    stop_ = true;
    // Joined before the close, because the loop still polls this socket until it sees the flag.
    thread_.join();
    ::close(listen_);
}

void HttpServer::route(const std::string& path, Route r) {
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(r);
}

std::string HttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void HttpServer::serve() {
    while (!stop_) {
        pollfd p{listen_, POLLIN, 0};
        // The 20 ms timeout bounds how long a stop goes unnoticed.
        if (::poll(&p, 1, 20) <= 0) continue;
        int fd = ::accept(listen_, nullptr, nullptr);
        if (fd < 0) continue;
        connections_.emplace_back([this, fd] { answer(fd); });
    }
    for (auto& t : connections_) t.join();
}

void HttpServer::answer(int fd) {
    {
        std::string request;
        char buf[2048];
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
            pollfd q{fd, POLLIN, 0};
            if (::poll(&q, 1, 2000) <= 0) break;
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            request.append(buf, static_cast<size_t>(n));
        }
        std::string path;
        if (auto sp = request.find(' '); sp != std::string::npos) {
            auto sp2 = request.find(' ', sp + 1);
            // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so two characters from index 4 give
            // "/a".
            path = request.substr(sp + 1, sp2 == std::string::npos ? std::string::npos : sp2 - sp - 1);
        }
        Route r;
        bool found = false;
        {
            std::lock_guard lock(mutex_);
            if (auto it = routes_.find(path); it != routes_.end()) {
                // Copied, so the lock is not held through the delay and the send.
                r = it->second;
                found = true;
            }
        }
        if (!found) r = Route{404, "not found"};
        ++hits_;
        // Sleep in slices so a stopping server never waits out a long delay.
        for (int waited = 0; waited < r.delayMs && !stop_; waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::string head = "HTTP/1.1 " + std::to_string(r.status) + " X\r\nConnection: close\r\n" + r.headers;
        if (!r.noLength) head += "Content-Length: " + std::to_string(r.body.size()) + "\r\n";
        head += "\r\n";
        std::string all = head + r.body;
        size_t sent = 0;
        while (sent < all.size()) {
            // MSG_NOSIGNAL turns a client that hung up into an error return instead of a SIGPIPE
            // that would kill the test process.
            ssize_t n = ::send(fd, all.data() + sent, all.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<size_t>(n);
        }
        ::shutdown(fd, SHUT_WR);
        ::close(fd);
    }
}

}  // namespace br::test
