#pragma once
/// HTTP(S) reads through libcurl and file:// reads of regular files (FileUrl): one worker thread
/// drives one multi handle, so any number of reads in flight cost the caller nothing. Certificates
/// are always verified; every read has a connect and a total time-out and a cap on the body's size.
/// fetch() may be called from any thread; its completion runs exactly once, unless the client is
/// destroyed first (the destructor cancels what is in flight, runs nothing, and joins). It runs on
/// the worker thread in the window build, and on the main thread in the web build
/// (http_client_web.cpp: the browser's fetch, called back from its event loop after fetch()
/// returned, outside any frame). Either way a caller hands results to game code through
/// MainThreadQueue, as CloudDatabase does.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct HttpLimits {
    long connectTimeoutMs = 4000;
    long totalTimeoutMs = 10000;
    std::size_t maxBytes = 256 * 1024;
};

struct HttpResult {
    enum class Outcome { Ok, NotFound, HttpError, TooLarge, TimedOut, Failed };
    Outcome outcome = Outcome::Failed;
    long status = 0;   ///< HTTP status; 0 for file:// and for failures before a reply
    std::string body;  ///< the reply's bytes (Ok and HttpError only)
    std::string error;
    double seconds = 0;          ///< from the call to fetch() to the end of the transfer
    bool reachedServer = false;  ///< a reply (of any status) began to arrive
    bool ok() const { return outcome == Outcome::Ok; }
};

/// "ok", "not found", "http error", "too large", "timed out", "failed".
const char* outcomeName(HttpResult::Outcome outcome);

class HttpClient {
public:
    using Completion = std::function<void(HttpResult&&)>;

    explicit HttpClient(HttpLimits limits = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    /// GET url (http, https or file; redirects only to http or https). Any thread.
    void fetch(std::string url, Completion onDone);
    /// As fetch, with limits of its own (a larger cap for images).
    void fetch(std::string url, HttpLimits limits, Completion onDone);
    /// Reads queued or in flight. Any thread.
    std::size_t pending() const { return _pending.load(); }
    /// Worker threads of every client alive now (tests check that none is left behind).
    static int liveWorkers() { return _liveWorkers.load(); }

private:
    friend struct HttpClientWeb;  // the web build's client (http_client_web.cpp)
    struct Request;
    void run();

    HttpLimits _limits;
    std::mutex _mutex;
    std::vector<std::unique_ptr<Request>> _queued;
    std::atomic<bool> _stop{false};
    std::atomic<std::size_t> _pending{0};
    std::atomic<void*> _multi{nullptr};
    std::condition_variable _ready;
    std::thread _worker;
    static inline std::atomic<int> _liveWorkers{0};
};
