#pragma once
/// The cloud realtime database, read once per call: `GET <base>/<path>.json`, the reply's text
/// parsed as JSON on the network thread (a reply nested deeper than BoundedJson::MaxDepth fails).
/// Each read's handler runs on the main thread, at a later frame, through the engine's main-thread
/// queue; every read leaves a "cloud" trace entry (path, outcome, seconds) and a failed one a
/// single log line. The base is http(s):// or file:// (the embedded tree under assets/). Reads
/// still in flight when the database goes are dropped; a handler already queued still runs, so
/// handlers hold weak references (Ref). Reads of an http(s) base fail at once, without a request,
/// while the reachability service says the device has no connection; a read that fails tells that
/// service nothing (a server that is down says nothing about the device). The caller retries a
/// failed read after retryDelay().
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "platform/http_client.h"

struct CloudRead {
    /// Missing: no such node (HTTP 404, no file, or a JSON null as the database answers).
    enum class Outcome { Ok, Missing, Failed };
    std::string path;
    Outcome outcome = Outcome::Failed;
    nlohmann::json value;  ///< Ok only
    std::string text;      ///< the value's JSON text (Ok only)
    std::string error;     ///< Missing and Failed
    double seconds = 0;
    bool ok() const { return outcome == Outcome::Ok; }
};

class CloudDatabase {
public:
    using Handler = std::function<void(const CloudRead&)>;

    explicit CloudDatabase(std::string baseAddress, HttpLimits limits = {});
    ~CloudDatabase();

    const std::string& base() const { return _base; }
    /// Reads the node at `path` ("addtype/numofads": names of letters, digits, '_' and '-'
    /// joined by '/'); a path of any other shape fails at once without a request.
    void read(const std::string& path, Handler onDone);
    /// As read, with a cap of its own on the reply's size (a record is far smaller than the
    /// client's cap).
    void read(const std::string& path, std::size_t maxBytes, Handler onDone);
    /// Reads queued or in flight.
    std::size_t pending() const { return _http->pending(); }
    /// The client, for downloads beside the reads (promotion images).
    HttpClient& http() { return *_http; }

    /// Seconds to wait before reading again after `failures` failed reads in a row (1 or
    /// more): 30 s, doubling up to 10 min.
    static constexpr float RetryFirstSeconds = 30, RetryLongestSeconds = 600;
    static float retryDelay(int failures);

    static bool isValidPath(std::string_view path);
    /// A transfer's result as a read of `path`: the reply parsed as JSON, refused when it is not
    /// JSON or nests too deeply. Any thread.
    static CloudRead interpret(std::string path, HttpResult&& http);
    /// A whole decimal number stored as a JSON integer or as text of decimal digits.
    static std::optional<long long> wholeNumber(const nlohmann::json& value);

private:
    std::string _base;
    HttpLimits _limits;
    std::unique_ptr<HttpClient> _http;
};

const char* outcomeName(CloudRead::Outcome outcome);
