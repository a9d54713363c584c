// Web requests in a page: the browser's fetch (Emscripten's fetch API) moves the bytes, on the main
// thread, without blocking it; the shared part of web_request.cpp refuses, caches and decodes as on the
// desktop. Replaces platform/services/web_request_curl.cpp in the web build. Cross-origin addresses
// answer only when their server allows it (the browser's rule for every page).

#include <emscripten/fetch.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_set>

#include "platform/core/runtime.h"
#include "platform/services/application.h"
#include "platform/services/web_request.h"

namespace br {

struct WebTransfer {
    WebClient* client;
    WebClient::Job job;
    std::size_t limit;
    bool tooLarge = false;

    // Transfers in flight; a client that goes away orphans its own, which then end without a result.
    static std::unordered_set<WebTransfer*>& live() {
        static std::unordered_set<WebTransfer*> set;
        return set;
    }

    static void done(emscripten_fetch_t* f) {
        auto* t = static_cast<WebTransfer*>(f->userData);
        if (!t->client) return end(t, f);
        WebClient::Outcome out;
        out.code = f->status;
        if (t->tooLarge || f->numBytes > t->limit) {
            out.result = WebRequestResult::DataProcessingError;
            out.error = "answer larger than " + std::to_string(t->limit) + " bytes";
        } else if (f->status >= 400) {
            out.result = WebRequestResult::ProtocolError;
            out.error = "HTTP " + std::to_string(f->status);
        } else if (f->status >= 200 && f->status < 300) {
            out.result = WebRequestResult::Success;
            out.body.assign(f->data, static_cast<std::size_t>(f->numBytes));
        } else {
            // Status 0: no answer (no connection, refused, timed out, or a cross-origin answer the
            // browser withheld).
            out.error = f->status == 0 ? "no answer (no connection, time limit or cross-origin refusal)"
                                       : "unexpected HTTP status " + std::to_string(f->status);
        }
        t->client->finish(t->job, WebClient::settle(t->job, std::move(out)));
        end(t, f);
    }

    static void progress(emscripten_fetch_t* f) {
        auto* t = static_cast<WebTransfer*>(f->userData);
        // An announced or arrived size over the limit ends the transfer at once.
        if (std::max(f->totalBytes, f->dataOffset + f->numBytes) > t->limit) t->tooLarge = true;
    }

    static void end(WebTransfer* t, emscripten_fetch_t* f) {
        if (t->client) {
            std::lock_guard lock(t->client->mutex_);
            --t->client->inFlight_;
        }
        live().erase(t);
        delete t;
        emscripten_fetch_close(f);
    }
};

WebClient::WebClient() : dispatcher_(Runtime::current().dispatcher()) {
    const std::string& dir = Runtime::current().options().dataDir;
    if (!dir.empty()) cacheDir_ = dir + "/webcache";
}

WebClient::~WebClient() {
    stopping_ = true;
    // Transfers still in flight are abandoned with the runtime: they end without reaching the game.
    for (WebTransfer* t : WebTransfer::live())
        if (t->client == this) t->client = nullptr;
}

void WebClient::start(const std::shared_ptr<WebRequest>& request) {
    Job job{request, limits(), cacheDir_,
            Application::internetReachability() == NetworkReachability::NotReachable};
    const bool picture = request->kind() == WebRequest::Kind::Picture;
    const std::size_t limit = picture ? job.limits.maxPictureBytes : job.limits.maxTextBytes;
    if (std::string why = refusal(job); !why.empty()) {
        Outcome out;
        out.error = std::move(why);
        finish(job, settle(job, std::move(out)));
        return;
    }
    auto* t = new WebTransfer{this, std::move(job), limit};
    WebTransfer::live().insert(t);
    {
        std::lock_guard lock(mutex_);
        ++inFlight_;
    }
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::snprintf(attr.requestMethod, sizeof attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned long>(std::max(t->job.limits.timeoutSeconds, 0.001) * 1000.0);
    attr.userData = t;
    attr.onsuccess = WebTransfer::done;
    attr.onerror = WebTransfer::done;
    attr.onprogress = WebTransfer::progress;
    emscripten_fetch(&attr, t->job.request->url().c_str());
}

// The browser does the waiting: there are no worker threads here.
void WebClient::work() {}

}  // namespace br
