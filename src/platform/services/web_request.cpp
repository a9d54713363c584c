#include "platform/services/web_request.h"

#include <curl/curl.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

#include "platform/core/dispatcher.h"
#include "platform/core/runtime.h"
#include "platform/services/application.h"

namespace br {
namespace {

constexpr int kWorkers = 2;

void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// File name of a URL in the cache: a hash, so nothing of the address reaches the path.
std::string cacheName(const std::string& url, WebRequest::Kind kind) {
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : url) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return std::string(buf) + (kind == WebRequest::Kind::Text ? ".txt" : ".img");
}

bool readFile(const std::filesystem::path& path, std::string& out, std::size_t limit) {
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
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
        if (!out) return;
    }
    std::filesystem::rename(tmp, path, ec);
}

struct Transfer {
    std::string body;
    std::size_t limit = 0;
    bool tooLarge = false;
    const std::atomic<bool>* stopping = nullptr;
};

size_t onData(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (t->body.size() + n > t->limit) {
        t->tooLarge = true;
        return 0;  // ends the transfer with a write error
    }
    t->body.append(data, n);
    return n;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    return t->stopping->load(std::memory_order_relaxed) ? 1 : 0;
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

WebClient::WebClient() : dispatcher_(Runtime::current().dispatcher()) {
    const std::string& dir = Runtime::current().options().dataDir;
    if (!dir.empty()) cacheDir_ = dir + "/webcache";
}

WebClient::~WebClient() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    for (auto& w : workers_) w.join();
}

WebClient& WebClient::current() { return Runtime::current().local<WebClient>(); }

void WebClient::setLimits(const WebLimits& limits) {
    std::lock_guard lock(mutex_);
    limits_ = limits;
}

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

void WebClient::start(const std::shared_ptr<WebRequest>& request) {
    globalInit();
    std::lock_guard lock(mutex_);
    Job job{request, limits_, cacheDir_,
            Application::internetReachability() == NetworkReachability::NotReachable};
    queue_.push_back(std::move(job));
    if (workers_.empty())
        for (int i = 0; i < kWorkers; ++i) workers_.emplace_back([this] { work(); });
    wake_.notify_one();
}

void WebClient::work() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            job = std::move(queue_.front());
            queue_.pop_front();
            ++inFlight_;
        }
        Outcome outcome = fetch(job);
        if (!stopping_) finish(job, std::move(outcome));
        std::lock_guard lock(mutex_);
        --inFlight_;
    }
}

WebClient::Outcome WebClient::fetch(const Job& job) {
    const WebRequest& req = *job.request;
    const bool picture = req.kind() == WebRequest::Kind::Picture;
    const std::size_t limit = picture ? job.limits.maxPictureBytes : job.limits.maxTextBytes;
    Outcome out;

    if (!Application::isOpenableUrl(req.url())) {
        out.error = "refused address (only http and https are fetched)";
    } else if (job.offline) {
        out.error = "network not reachable";
    } else {
        Transfer t;
        t.limit = limit;
        t.stopping = &stopping_;
        CURL* curl = curl_easy_init();
        if (!curl) {
            out.error = "cannot start a transfer";
        } else {
            curl_easy_setopt(curl, CURLOPT_URL, req.url().c_str());
            curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
            curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
            curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
            curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
            curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(job.limits.timeoutSeconds * 1000.0));
            curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limit));
            curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onData);
            curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
            curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
            curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
            curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
            curl_easy_setopt(curl, CURLOPT_USERAGENT, "Backroad/" BACKROAD_VERSION);
            const CURLcode rc = curl_easy_perform(curl);
            long code = 0;
            curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
            curl_easy_cleanup(curl);
            out.code = code;
            if (rc == CURLE_OK && code >= 400) {
                out.result = WebRequestResult::ProtocolError;
                out.error = "HTTP " + std::to_string(code);
                return out;
            }
            if (rc == CURLE_OK) {
                out.result = WebRequestResult::Success;
                out.body = std::move(t.body);
            } else if (t.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) {
                out.result = WebRequestResult::DataProcessingError;
                out.error = "answer larger than " + std::to_string(limit) + " bytes";
                return out;
            } else if (rc == CURLE_OPERATION_TIMEDOUT) {
                out.error = "no complete answer within " + std::to_string(job.limits.timeoutSeconds) + " s";
            } else if (rc == CURLE_UNSUPPORTED_PROTOCOL) {
                out.error = "redirected to a scheme other than http or https";
            } else {
                out.error = curl_easy_strerror(rc);
            }
        }
    }

    const std::filesystem::path cached =
        job.cacheDir.empty() ? std::filesystem::path()
                             : std::filesystem::path(job.cacheDir) / cacheName(req.url(), req.kind());
    if (out.result != WebRequestResult::Success) {
        // The network failed: what an earlier run kept stands in for it.
        if (cached.empty() || !readFile(cached, out.body, limit)) return out;
        out.fromCache = true;
        out.code = 0;
    }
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
    out.error.clear();
    if (!out.fromCache && !cached.empty()) writeFile(cached, out.body);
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
        req->result_ = o.result;
    });
}

}  // namespace br
