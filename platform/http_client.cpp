/*
 * Runs HTTP transfers and local file reads on one worker thread per client. fetch() puts a Request
 * in _queued under _mutex and wakes the worker; run() takes the queue over, reads files on the
 * spot, and gives the rest to curl's multi handle. When a transfer ends, finish() turns curl's
 * code and the HTTP status into an HttpResult for the completion. The mutex guards _queued and
 * changes to _multi, while the map of active requests belongs to the worker alone. The destructor
 * stops the loop and waits for it.
 */
#include "platform/http_client.h"

#include <curl/curl.h>

#include <chrono>
#include <unordered_map>

#include "platform/file_url.h"

namespace {

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// curl's global set-up must come before other use of it; the static runs it once per process even
// when clients are constructed on several threads at the same time.
void initCurlOnce() {
    static const bool ready = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)ready;
}

}  // namespace

struct HttpClient::Request {
    std::string url;
    HttpLimits limits;
    Completion onDone;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    std::string body;
    bool tooLarge = false;
    // curl may write here for as long as the handle lives, and it also keeps a pointer to the
    // Request, so a Request must stay at one address; holding it by unique_ptr sees to that.
    char errorText[CURL_ERROR_SIZE] = {};
    CURL* easy = nullptr;

    ~Request() {
        if (easy) curl_easy_cleanup(easy);
    }

    // curl hands over the body in pieces. With a cap of 10 and 8 bytes held, a piece of 3 makes 11
    // and is refused; tooLarge then tells finish() why curl reports a write error.
    static size_t write(char* data, size_t size, size_t count, void* self) {
        auto* r = static_cast<Request*>(self);
        const size_t n = size * count;
        if (r->body.size() + n > r->limits.maxBytes) {
            r->tooLarge = true;
            return 0;  // aborts the transfer
        }
        r->body.append(data, n);
        return n;
    }

    bool prepare() {
        easy = curl_easy_init();
        if (!easy) return false;
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 3L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, limits.totalTimeoutMs);
        // Stops a transfer whose announced length is over the cap; write() catches a reply that
        // announces none.
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(limits.maxBytes));
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_USERAGENT, "velmora/" VELMORA_VERSION);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Request::write);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
        return true;
    }

    HttpResult finish(CURLcode code) {
        HttpResult r;
        r.seconds = secondsSince(start);
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &r.status);
        r.reachedServer = r.status > 0;
        if (code == CURLE_OK) {
            // curl counts an error status as a completed transfer, so it is sorted out here.
            if (r.status == 404 || r.status == 410) {
                r.outcome = HttpResult::Outcome::NotFound;
                r.error = "HTTP " + std::to_string(r.status);
            } else if (r.status >= 400) {
                r.outcome = HttpResult::Outcome::HttpError;
                r.error = "HTTP " + std::to_string(r.status);
                r.body = std::move(body);
            } else {
                r.outcome = HttpResult::Outcome::Ok;
                r.body = std::move(body);
            }
            return r;
        }
        if (tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
            r.outcome = HttpResult::Outcome::TooLarge;
            r.error = "reply larger than " + std::to_string(limits.maxBytes) + " bytes";
        } else if (code == CURLE_OPERATION_TIMEDOUT) {
            r.outcome = HttpResult::Outcome::TimedOut;
            r.error = errorText[0] ? errorText : curl_easy_strerror(code);
        } else {
            r.outcome = HttpResult::Outcome::Failed;
            r.error = errorText[0] ? errorText : curl_easy_strerror(code);
        }
        return r;
    }
};

HttpClient::HttpClient(HttpLimits limits) : _limits(limits) {
    initCurlOnce();
    ++_liveWorkers;
    _worker = std::thread([this] { run(); });
}

// The worker may be asleep in either of two places, so both wake-ups are sent. A completion must
// not destroy its own client: the worker would be joining itself.
HttpClient::~HttpClient() {
    {
        std::lock_guard lock(_mutex);
        _stop = true;
        if (void* m = _multi.load()) curl_multi_wakeup(static_cast<CURLM*>(m));
    }
    _ready.notify_all();
    _worker.join();
    --_liveWorkers;
}

void HttpClient::fetch(std::string url, Completion onDone) {
    fetch(std::move(url), _limits, std::move(onDone));
}

void HttpClient::fetch(std::string url, HttpLimits limits, Completion onDone) {
    auto request = std::make_unique<Request>();
    request->url = std::move(url);
    request->limits = limits;
    request->onDone = std::move(onDone);
    // Counted before the worker can see the request, or its decrement could come first and wrap
    // the unsigned count.
    ++_pending;
    std::lock_guard lock(_mutex);
    _queued.push_back(std::move(request));
    // The worker sleeps in curl_multi_poll; the wake-up is safe from any thread.
    if (void* m = _multi.load()) curl_multi_wakeup(static_cast<CURLM*>(m));
    _ready.notify_all();
}

void HttpClient::run() {
    CURLM* multi = curl_multi_init();
    std::unordered_map<CURL*, std::unique_ptr<Request>> active;
    {
        std::lock_guard lock(_mutex);
        _multi = multi;
    }
    auto complete = [this](Request& r, HttpResult&& result) {
        r.onDone(std::move(result));
        --_pending;
    };
    while (!_stop) {
        std::vector<std::unique_ptr<Request>> fresh;
        {
            std::unique_lock lock(_mutex);
            // Idle: wait on the condition rather than in curl, so no time-out wakes the thread.
            if (active.empty()) _ready.wait(lock, [&] { return _stop || !_queued.empty(); });
            if (_stop) break;
            // Taken over under the lock and handled after it is released, so a completion may call
            // fetch(), which locks the same mutex.
            fresh.swap(_queued);
        }
        for (auto& r : fresh) {
            if (r->url.rfind("file://", 0) == 0) {  // local files are ours, not curl's
                HttpResult read = FileUrl::read(r->url, r->limits.maxBytes);
                read.seconds = secondsSince(r->start);
                complete(*r, std::move(read));
                continue;
            }
            if (!r->prepare()) {
                HttpResult failed;
                failed.error = "cannot create a transfer";
                complete(*r, std::move(failed));
                continue;
            }
            curl_multi_add_handle(multi, r->easy);
            CURL* key = r->easy;
            active.emplace(key, std::move(r));
        }
        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            auto it = active.find(msg->easy_handle);
            if (it == active.end()) continue;
            // Copied first, because msg may not be used after its handle is removed.
            const CURLcode code = msg->data.result;
            curl_multi_remove_handle(multi, msg->easy_handle);
            std::unique_ptr<Request> r = std::move(it->second);
            active.erase(it);
            complete(*r, r->finish(code));
        }
        if (!active.empty()) curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    {
        // _multi is cleared under the mutex before the clean-up below, so fetch() cannot wake a
        // freed handle. Requests still queued are dropped without a completion.
        std::lock_guard lock(_mutex);
        _multi = nullptr;
        _pending -= _queued.size();
        _queued.clear();
    }
    // Each handle leaves the multi before active.clear() destroys its Request and so cleans the
    // handle up; the multi itself goes last.
    for (auto& [easy, r] : active) curl_multi_remove_handle(multi, easy);
    _pending -= active.size();
    active.clear();
    curl_multi_cleanup(multi);
}
