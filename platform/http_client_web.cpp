// The web build's HttpClient: the browser's fetch (emscripten's Fetch API) in place of libcurl
// and its thread. The browser checks certificates and follows redirects itself; a read of another
// origin needs that origin's permission (CORS). file:// addresses read the page's own file system
// (the packed assets). Completions run on the main thread, always after fetch() returned, and
// never after the client was destroyed.
#include <emscripten.h>
#include <emscripten/fetch.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "platform/file_url.h"
#include "platform/http_client.h"

struct HttpClient::Request {
    HttpClient* client = nullptr;
    std::string url;
    HttpLimits limits;
    Completion onDone;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    emscripten_fetch_t* fetch = nullptr;  // null for file:// reads
};

// The browser's side of the client, a friend of it.
struct HttpClientWeb {
    using Request = HttpClient::Request;
    static void finish(std::uintptr_t id, HttpResult&& result);
    static void onFetchDone(emscripten_fetch_t* f);
    static void readFile(void* arg);
    static void refuse(void* arg);
    static void cancel(HttpClient* client);
};

namespace {

// Requests in flight by id: the browser's callbacks carry the id, so a request whose client is
// gone is found missing instead of being touched.
std::unordered_map<std::uintptr_t, std::unique_ptr<HttpClientWeb::Request>>& live() {
    static std::unordered_map<std::uintptr_t, std::unique_ptr<HttpClientWeb::Request>> requests;
    return requests;
}
std::uintptr_t nextId = 1;

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

HttpResult fromBrowser(const HttpClientWeb::Request& r, const emscripten_fetch_t* f) {
    HttpResult out;
    out.seconds = secondsSince(r.start);
    out.status = f->status;
    out.reachedServer = f->status > 0;
    if (f->status == 0) {
        // No reply: offline, refused, a time-out, or a reply the origin's CORS rules withheld.
        const bool late = out.seconds * 1000 >= double(r.limits.totalTimeoutMs) - 50;
        out.outcome = late ? HttpResult::Outcome::TimedOut : HttpResult::Outcome::Failed;
        out.error = late ? "timed out" : "no reply (offline, refused or not allowed by CORS)";
    } else if (std::uint64_t(f->numBytes) > r.limits.maxBytes) {
        out.outcome = HttpResult::Outcome::TooLarge;
        out.error = "reply larger than " + std::to_string(r.limits.maxBytes) + " bytes";
    } else if (f->status == 404 || f->status == 410) {
        out.outcome = HttpResult::Outcome::NotFound;
        out.error = "HTTP " + std::to_string(f->status);
    } else {
        out.outcome = f->status >= 400 ? HttpResult::Outcome::HttpError : HttpResult::Outcome::Ok;
        if (f->status >= 400) out.error = "HTTP " + std::to_string(f->status);
        out.body.assign(f->data, std::size_t(f->numBytes));
    }
    return out;
}

HttpResult fromFile(const HttpClientWeb::Request& r) {
    HttpResult out = FileUrl::read(r.url, r.limits.maxBytes);
    out.seconds = secondsSince(r.start);
    return out;
}

}  // namespace

void HttpClientWeb::finish(std::uintptr_t id, HttpResult&& result) {
    auto it = live().find(id);
    if (it == live().end()) return;
    std::unique_ptr<Request> r = std::move(it->second);
    live().erase(it);
    --r->client->_pending;
    r->onDone(std::move(result));
}

void HttpClientWeb::onFetchDone(emscripten_fetch_t* f) {
    const auto id = reinterpret_cast<std::uintptr_t>(f->userData);
    auto it = live().find(id);
    if (it != live().end()) {
        it->second->fetch = nullptr;
        finish(id, fromBrowser(*it->second, f));
    }
    emscripten_fetch_close(f);
}

void HttpClientWeb::readFile(void* arg) {
    const auto id = reinterpret_cast<std::uintptr_t>(arg);
    auto it = live().find(id);
    if (it != live().end()) finish(id, fromFile(*it->second));
}

void HttpClientWeb::refuse(void* arg) {
    HttpResult failed;
    failed.error = "only http, https and file addresses are read";
    finish(reinterpret_cast<std::uintptr_t>(arg), std::move(failed));
}

void HttpClientWeb::cancel(HttpClient* client) {
    for (auto it = live().begin(); it != live().end();) {
        if (it->second->client != client) {
            ++it;
            continue;
        }
        if (it->second->fetch) emscripten_fetch_close(it->second->fetch);  // aborts, calls nothing
        it = live().erase(it);
    }
}

HttpClient::HttpClient(HttpLimits limits) : _limits(limits) {}

HttpClient::~HttpClient() {
    HttpClientWeb::cancel(this);
}

void HttpClient::fetch(std::string url, Completion onDone) {
    fetch(std::move(url), _limits, std::move(onDone));
}

void HttpClient::fetch(std::string url, HttpLimits limits, Completion onDone) {
    auto request = std::make_unique<Request>();
    request->client = this;
    request->url = std::move(url);
    request->limits = limits;
    request->onDone = std::move(onDone);
    const std::uintptr_t id = nextId++;
    ++_pending;
    Request& r = *request;
    live().emplace(id, std::move(request));
    if (r.url.rfind("file://", 0) == 0) {
        emscripten_async_call(HttpClientWeb::readFile, reinterpret_cast<void*>(id), 0);
        return;
    }
    if (r.url.rfind("http://", 0) != 0 && r.url.rfind("https://", 0) != 0) {
        emscripten_async_call(HttpClientWeb::refuse, reinterpret_cast<void*>(id), 0);
        return;
    }
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = unsigned(limits.totalTimeoutMs);
    attr.userData = reinterpret_cast<void*>(id);
    attr.onsuccess = HttpClientWeb::onFetchDone;
    attr.onerror = HttpClientWeb::onFetchDone;
    r.fetch = emscripten_fetch(&attr, r.url.c_str());
}
