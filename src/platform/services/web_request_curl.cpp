// The desktop's transport: worker threads that fetch with libcurl.

#include <curl/curl.h>

#include <mutex>

#include "platform/core/runtime.h"
#include "platform/services/application.h"
#include "platform/services/web_request.h"

namespace br {
namespace {

// Two workers share one queue, so with three requests the third waits until one of the first two
// is finished.
constexpr int kWorkers = 2;

// libcurl wants its global set-up done before other threads use it. start() calls this before it
// creates the workers, and the flag turns repeated calls, from another client too, into no-ops.
void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What the two callbacks share with fetch() during one transfer. It lives on fetch()'s stack,
// which is enough because curl_easy_perform returns only after the last callback.
struct Transfer {
    std::string body;
    std::size_t limit = 0;
    bool tooLarge = false;
    const std::atomic<bool>* stopping = nullptr;
};

// The limit is tested before the append, so the body never outgrows it: with a limit of 65536 and
// 60000 bytes held, a block of 8000 is refused, while one of 5536 still fits. The flag lets
// fetch() tell this stop from other write errors.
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

// A nonzero answer makes libcurl abort, which lets the destructor end a slow transfer without
// waiting for its time limit. Relaxed order is enough since the flag publishes no other data.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    return t->stopping->load(std::memory_order_relaxed) ? 1 : 0;
}

}  // namespace

WebClient::WebClient() : dispatcher_(Runtime::current().dispatcher()) {
    const std::string& dir = Runtime::current().options().dataDir;
    if (!dir.empty()) cacheDir_ = dir + "/webcache";
}

WebClient::~WebClient() {
    {
        // The flag changes under the mutex, so a worker that has just tested its wait condition
        // cannot miss the wake-up. The joins come after the lock is released, because a worker
        // needs the mutex to leave.
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    for (auto& w : workers_) w.join();
}

void WebClient::start(const std::shared_ptr<WebRequest>& request) {
    globalInit();
    std::lock_guard lock(mutex_);
    // The job carries its own copy of the limits and the cache folder, so later changes to either
    // do not reach requests already queued.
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
        // The fetch runs without the mutex, so start() and the other worker are not held up by a
        // slow server.
        Outcome outcome = fetch(job);
        if (!stopping_) finish(job, std::move(outcome));
        std::lock_guard lock(mutex_);
        --inFlight_;
    }
}

// The outcome starts as ConnectionError, so the branches that set only a text report that. An HTTP
// error and an oversized body return early and bypass settle(), so the cache does not stand in for
// them.
WebClient::Outcome WebClient::fetch(const Job& job) {
    const WebRequest& req = *job.request;
    const bool picture = req.kind() == WebRequest::Kind::Picture;
    const std::size_t limit = picture ? job.limits.maxPictureBytes : job.limits.maxTextBytes;
    Outcome out;

    if (std::string why = refusal(job); !why.empty()) {
        out.error = std::move(why);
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
            // Keeps libcurl from using signals for its time limits, which would be unsafe in a
            // process with several threads.
            curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(job.limits.timeoutSeconds * 1000.0));
            curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limit));
            curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onData);
            curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
            // Progress reports are off by default; without this line onProgress would not be
            // called.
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
    return settle(job, std::move(out));
}

}  // namespace br
