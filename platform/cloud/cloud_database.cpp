/*
 * Turns a path into one fetch and its reply into a CloudRead. A request that passes the checks in
 * read() goes to the HTTP client, interpret() sorts the result on the network thread, and
 * deliver() traces it and calls the handler from the main-thread queue. Refused requests skip the
 * client but take the same queue, so callers see one kind of answer.
 */
#include "platform/cloud/cloud_database.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>

#include "engine/core/log.h"
#include "engine/core/main_thread_queue.h"
#include "engine/core/trace.h"
#include "platform/bounded_json.h"
#include "platform/reachability/reachability_service.h"

const char* outcomeName(CloudRead::Outcome outcome) {
    switch (outcome) {
        case CloudRead::Outcome::Ok:
            return "ok";
        case CloudRead::Outcome::Missing:
            return "missing";
        case CloudRead::Outcome::Failed:
            return "failed";
    }
    return "failed";
}

namespace {

bool isNetworkAddress(const std::string& base) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // covering http and https. A file base fails it and is read without asking about the
    // connection.
    return base.rfind("http", 0) == 0;
}

void deliver(const CloudRead& read, const CloudDatabase::Handler& onDone) {
    engine::Trace::emit(
        "cloud", "read",
        {{"path", read.path}, {"outcome", outcomeName(read.outcome)}, {"seconds", read.seconds}});
    // A missing node is not ok() either, so it is logged as a warning too.
    if (!read.ok())
        engine::Log::warning(fmt::format("cloud read '{}' {} after {:.2f} s: {}", read.path,
                                         outcomeName(read.outcome), read.seconds, read.error));
    if (onDone) onDone(read);
}

}  // namespace

// Runs on the network thread: the JSON is parsed there, never on the main thread.
CloudRead CloudDatabase::interpret(std::string path, HttpResult&& http) {
    // The outcome starts as Failed, so the failing branches below need to set only the error.
    CloudRead read;
    read.path = std::move(path);
    read.seconds = http.seconds;
    if (http.outcome == HttpResult::Outcome::NotFound) {
        read.outcome = CloudRead::Outcome::Missing;
        read.error = http.error;
        return read;
    }
    if (!http.ok()) {
        read.error = http.error.empty() ? outcomeName(http.outcome) : http.error;
        return read;
    }
    std::string why;
    read.value = BoundedJson::parse(http.body, &why);
    if (read.value.is_discarded()) {
        // The parser's discarded marker is swapped for a plain null, so no CloudRead carries one
        // out.
        read.value = nullptr;
        read.error = "the reply is " + why;
        return read;
    }
    if (read.value.is_null()) {
        read.outcome = CloudRead::Outcome::Missing;
        read.error = "no such node";
        return read;
    }
    read.text = read.value.dump();  // the depth is bounded: the serialiser's recursion too
    read.outcome = CloudRead::Outcome::Ok;
    return read;
}

// Trailing slashes go because read() puts its own between base and path.
CloudDatabase::CloudDatabase(std::string baseAddress, HttpLimits limits)
    : _base(std::move(baseAddress)), _limits(limits), _http(std::make_unique<HttpClient>(limits)) {
    while (!_base.empty() && _base.back() == '/') _base.pop_back();
}

CloudDatabase::~CloudDatabase() = default;

// Only names joined by single slashes pass. Dots, '?', '#' and '%' are refused, so a path can
// neither climb out of the base nor change the request's form.
bool CloudDatabase::isValidPath(std::string_view path) {
    if (path.empty() || path.size() > 200 || path.front() == '/' || path.back() == '/')
        return false;
    char previous = '/';
    for (char c : path) {
        // The cast matters: isalnum is undefined for negative values, which bytes above 127 can be
        // as plain char.
        const bool name = std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
        // Starting previous at '/' and updating it each time means a slash is accepted only after
        // a name character, so "a//b" fails.
        if (!name && !(c == '/' && previous != '/')) return false;
        previous = c;
    }
    return true;
}

std::optional<long long> CloudDatabase::wholeNumber(const nlohmann::json& value) {
    if (value.is_number_integer()) return value.get<long long>();
    if (!value.is_string()) return std::nullopt;
    const std::string& text = value.get_ref<const std::string&>();
    long long n = 0;
    const char* end = text.data() + text.size();
    // from_chars skips no spaces, takes no '+' and reports overflow through ec; p != end catches
    // leftovers. "-5" gives -5, while "12x" and " 12" give nothing.
    auto [p, ec] = std::from_chars(text.data(), end, n);
    if (ec != std::errc() || p != end || text.empty()) return std::nullopt;
    return n;
}

// 1 failure gives 30 s, 2 give 60, 5 give 480; the sixth would be 960 and is cut to 600. The loop
// ends once the limit is reached, so a huge count neither overflows nor takes long.
float CloudDatabase::retryDelay(int failures) {
    float delay = RetryFirstSeconds;
    for (int i = 1; i < failures && delay < RetryLongestSeconds; ++i) delay *= 2;
    return std::min(delay, RetryLongestSeconds);
}

void CloudDatabase::read(const std::string& path, Handler onDone) {
    read(path, _limits.maxBytes, std::move(onDone));
}

void CloudDatabase::read(const std::string& path, std::size_t maxBytes, Handler onDone) {
    const bool network = isNetworkAddress(_base);
    const bool offline = network && !ReachabilityService::current().hasConnection();
    if (!isValidPath(path) || offline) {
        CloudRead refused;
        refused.path = path;
        refused.error = offline ? "the device reports no connection" : "not a database path";
        // Posted rather than called here, so the handler never runs inside read() itself, even for
        // a refusal.
        engine::MainThreadQueue::shared().post(
            [refused, onDone = std::move(onDone)] { deliver(refused, onDone); });
        return;
    }
    HttpLimits limits = _limits;
    // A caller can only tighten the client's cap, never raise it.
    limits.maxBytes = std::min(maxBytes, _limits.maxBytes);
    // The callback captures no this, so a handler already queued does not depend on the database
    // still existing. The result sits behind a shared pointer, so copying the queued task does not
    // copy the JSON.
    _http->fetch(fmt::format("{}/{}.json", _base, path), limits,
                 [path, onDone = std::move(onDone)](HttpResult&& http) mutable {
                     auto read = std::make_shared<CloudRead>(interpret(path, std::move(http)));
                     engine::MainThreadQueue::shared().post(
                         [read, onDone = std::move(onDone)] { deliver(*read, onDone); });
                 });
}
