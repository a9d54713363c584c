/*
 * Downloads the pictures and link texts of the promotion entries and puts them on the tiles.
 * cpManager runs two independent routines over _links, each waiting for one request before
 * starting the next. A LoadCp tile uses what its entry already holds when it starts, and otherwise
 * makes its own request and writes the result back to the shared entry. Link texts from both sides
 * pass through storeLink, which trims and checks them before OpenLink can use them.
 */
#include "ads/cross_promotion.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/services/application.h"
#include "platform/services/web_request.h"
#include "platform/ui/widgets.h"

namespace br {
namespace {

struct ManagerSlot {
    Handle<cpManager> manager;
};

// A downloaded text as it may go into the log: one line, printable, not too long.
std::string shown(const std::string& text) {
    std::string out;
    for (char ch : text.substr(0, 200)) {
        // Where char is signed, bytes from 0x80 up would be negative and count as control
        // characters; the cast lets UTF-8 text through. A line break becomes a question mark.
        auto c = static_cast<unsigned char>(ch);
        out += c < 0x20 || c == 0x7f ? '?' : ch;
    }
    return out;
}

std::string trimmed(const std::string& s) {
    const char* ws = " \t\r\n";
    const auto b = s.find_first_not_of(ws);
    if (b == std::string::npos) return {};
    // For two spaces, "ab" and a newline, b is 2 and the last kept position is 3, so the length is
    // 3 - 2 + 1 = 2.
    return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

// Waits for a request. The awaiter is built outside the co_await expression: temporaries with
// destructors inside one are not reliably kept alive by every compiler.
WaitAwaiter untilDone(const std::shared_ptr<WebRequest>& req) {
    // The lambda's copy of the shared_ptr keeps the request alive for as long as the wait lasts.
    return waitUntil([req] { return req->isDone(); });
}

}  // namespace

cpManager* cpManager::instance() { return Runtime::current().local<ManagerSlot>().manager.get(); }

void cpManager::awake() {
    ManagerSlot& slot = Runtime::current().local<ManagerSlot>();
    if (slot.manager && slot.manager.get() != this) {
        destroy(gameObject());
        return;
    }
    slot.manager = this;
    gameObject()->dontDestroyOnLoad();
}

void cpManager::start() {
    // A manager that lost the registration in awake() must not download the entries a second time.
    if (instance() != this) return;
    startRoutine(GetTexture());
    startRoutine(GetText());
}

bool cpManager::storeLink(size_t index, const std::string& text, const std::string& from) {
    if (index >= _links.size()) return false;
    // A text file usually ends in a newline; anything but a web address is never opened.
    std::string link = trimmed(text);
    if (!Application::isOpenableUrl(link)) {
        Log::warning("cross-promotion: the text at " + shown(from) +
                     " is not an http or https address; ignored");
        return false;
    }
    _links[index].Link = std::move(link);
    return true;
}

Routine cpManager::GetTexture() {
    for (size_t i = 0; i < _links.size(); ++i) {
        auto req = WebRequest::getTexture(_links[i].ImageUrl);
        co_await untilDone(req);
        // _links is public and may shrink while the routine is suspended, so the index is checked
        // again after the wait. A failed request leaves the entry as it was and the loop goes on.
        if (!req->isNetworkError() && i < _links.size()) _links[i].CpTexture = req->texture();
    }
}

Routine cpManager::GetText() {
    for (size_t i = 0; i < _links.size(); ++i) {
        auto req = WebRequest::getText(_links[i].TextUrl);
        co_await untilDone(req);
        if (req->isNetworkError() || i >= _links.size()) continue;
        Log::info(shown(req->text()));
        storeLink(i, req->text(), req->url());
    }
}

// The result points into the manager's vector, so don't hold it across a co_await; the routines
// look the entry up again after waiting.
Links* LoadCp::entry() const {
    cpManager* m = cpManager::instance();
    if (!m || CpID < 0 || static_cast<size_t>(CpID) >= m->_links.size()) return nullptr;
    return &m->_links[static_cast<size_t>(CpID)];
}

void LoadCp::start() {
    if (RawImage* raw = YourRawImage.get()) raw->setEnabled(false);
    Links* e = entry();
    if (!e) return;
    if (e->CpTexture) {
        show(e->CpTexture);
    } else {
        startRoutine(fetchPicture(e->ImageUrl));
    }
    if (e->Link.empty()) startRoutine(fetchLink(e->TextUrl));
}

// The address is taken by value so that the coroutine owns it, whatever happens to the entry
// meanwhile.
Routine LoadCp::fetchPicture(std::string url) {
    auto req = WebRequest::getTexture(std::move(url));
    co_await untilDone(req);
    if (req->isNetworkError()) co_return;
    if (Links* e = entry()) e->CpTexture = req->texture();
    // The tile gets its picture even if the entry can no longer be found.
    show(req->texture());
}

Routine LoadCp::fetchLink(std::string url) {
    auto req = WebRequest::getText(std::move(url));
    co_await untilDone(req);
    if (req->isNetworkError()) co_return;
    Log::info(shown(req->text()));
    if (cpManager* m = cpManager::instance())
        m->storeLink(static_cast<size_t>(CpID), req->text(), req->url());
}

void LoadCp::show(const std::shared_ptr<const Texture>& texture) {
    RawImage* raw = YourRawImage.get();
    // Without a texture the image stays disabled, as start() left it.
    if (!raw || !texture) return;
    raw->texture = texture;
    raw->setEnabled(true);
    GameObject* g = raw->gameObject();
    if (auto* b = g->getComponent<Button>()) b->interactable = true;
    if (!g->children().empty()) g->children()[0]->setActive(true);
}

void LoadCp::OpenLink() {
    Links* e = entry();
    if (!e || e->Link.empty()) return;
    Log::info("link is " + e->Link);
    Application::openURL(e->Link);
}

}  // namespace br
