/*
 * Carries web requests from creation to their final result, with a disk cache behind the network.
 * getText() and getTexture() hand a new request to the current runtime's WebClient. refusal()
 * tells whether a job may be fetched, settle() turns the raw network outcome into the final one,
 * and finish() posts that to the dispatcher, where the request's fields are filled in. The
 * client's settings are guarded by mutex_, while settle() reads limits and directory from the job
 * and takes no lock.
 */
#include "platform/services/web_request.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/core/dispatcher.h"
#include "platform/core/runtime.h"
#include "platform/services/application.h"

namespace br {
namespace {

// File name of a URL in the cache: a hash, so nothing of the address reaches the path.
std::string cacheName(const std::string& url, WebRequest::Kind kind) {
    // This is the 64-bit FNV-1a hash; the multiplication wraps as unsigned arithmetic does. It
    // gives the same name in each run, which std::hash does not promise, so files from an earlier
    // run are found again.
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : url) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    // The suffix keeps one URL fetched both as text and as a picture in two separate files.
    return std::string(buf) + (kind == WebRequest::Kind::Text ? ".txt" : ".img");
}

bool readFile(const std::filesystem::path& path, std::string& out, std::size_t limit) {
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
    // A missing file sets `ec`, and the size is tested before reading so that an oversized file is
    // never loaded.
    if (ec || size > limit) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return in.good() || in.eof();
}

// Written beside and renamed over, so a killed game never leaves half a picture in the cache.
void writeFile(const std::filesystem::path& path, const std::string& body) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    auto tmp = path;
    tmp += ".part";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return;
        out.write(body.data(), static_cast<std::streamsize>(body.size()));
        // Returning here leaves an earlier cached file untouched; a leftover ".part" is truncated
        // by the next write.
        if (!out) return;
    }
    // The block above has closed the stream, so its buffer is flushed before the rename. A failed
    // rename is ignored: the request already has its answer.
    std::filesystem::rename(tmp, path, ec);
}

}  // namespace

std::shared_ptr<WebRequest> WebRequest::getText(std::string url) {
    auto r = std::make_shared<WebRequest>(Kind::Text, std::move(url));
    WebClient::current().start(r);
    return r;
}

std::shared_ptr<WebRequest> WebRequest::getTexture(std::string url) {
    auto r = std::make_shared<WebRequest>(Kind::Picture, std::move(url));
    WebClient::current().start(r);
    return r;
}

WebClient& WebClient::current() { return Runtime::current().local<WebClient>(); }

void WebClient::setLimits(const WebLimits& limits) {
    std::lock_guard lock(mutex_);
    limits_ = limits;
}

// Returns a copy made under the lock, so the caller can't read the limits while setLimits()
// changes them.
WebLimits WebClient::limits() const {
    std::lock_guard lock(mutex_);
    return limits_;
}

void WebClient::setCacheDir(std::string dir) {
    std::lock_guard lock(mutex_);
    cacheDir_ = std::move(dir);
}

std::size_t WebClient::busy() const {
    std::lock_guard lock(mutex_);
    return queue_.size() + inFlight_;
}

// An empty string means the job may go ahead. The address is checked first, so a bad one is
// reported as such even when offline.
std::string WebClient::refusal(const Job& job) {
    if (!Application::isOpenableUrl(job.request->url()))
        return "refused address (only http and https are fetched)";
    if (job.offline) return "network not reachable";
    return {};
}

WebClient::Outcome WebClient::settle(const Job& job, Outcome out) {
    const WebRequest& req = *job.request;
    const bool picture = req.kind() == WebRequest::Kind::Picture;
    const std::size_t limit = picture ? job.limits.maxPictureBytes : job.limits.maxTextBytes;
    // An answer the server refused, or one too large, is final; only a failed network falls back.
    if (out.result == WebRequestResult::ProtocolError || out.result == WebRequestResult::DataProcessingError)
        return out;
    const std::filesystem::path cached =
        job.cacheDir.empty() ? std::filesystem::path()
                             : std::filesystem::path(job.cacheDir) / cacheName(req.url(), req.kind());
    if (out.result != WebRequestResult::Success) {
        // The network failed: what an earlier run kept stands in for it.
        if (cached.empty() || !readFile(cached, out.body, limit)) return out;
        out.fromCache = true;
        out.code = 0;
    }
    // Cached and fetched pictures both pass through the decoder, and this happens before writing,
    // so bytes that don't decode are not stored.
    if (picture) {
        std::string why;
        auto tex = decodePicture({reinterpret_cast<const std::uint8_t*>(out.body.data()), out.body.size()},
                                 job.limits.maxPictureSide, &why);
        if (!tex) {
            out.result = WebRequestResult::DataProcessingError;
            out.error = why;
            out.body.clear();
            return out;
        }
        out.texture = std::move(tex);
    }
    out.result = WebRequestResult::Success;
    // A cached answer arrives here still carrying the network's error text.
    out.error.clear();
    if (!out.fromCache && !cached.empty()) writeFile(cached, out.body);
    // The encoded bytes are dropped only after writeFile() has used them; the texture now holds
    // the picture.
    if (picture) out.body.clear();
    return out;
}

void WebClient::finish(const Job& job, Outcome outcome) {
    dispatcher_.post([req = job.request, o = std::move(outcome)]() mutable {
        req->responseCode_ = o.code;
        req->fromCache_ = o.fromCache;
        req->error_ = std::move(o.error);
        req->texture_ = std::move(o.texture);
        if (req->kind_ == WebRequest::Kind::Text) req->text_ = std::move(o.body);
        // The result is set last, once the fields that go with it are in place.
        req->result_ = o.result;
    });
}

}  // namespace br
