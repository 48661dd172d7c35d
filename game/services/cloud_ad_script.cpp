#include "game/services/cloud_ad_script.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/trace.h"
#include "engine/prefs/preferences.h"
#include "game/services/ad_manager.h"
#include "platform/bounded_json.h"
#include "platform/cloud/cloud_database.h"
#include "platform/cloud/cloud_settings.h"
#include "platform/promo/cross_promo_service.h"
#include "platform/reachability/reachability_service.h"

namespace {

// The interval is a whole number of seconds, zero or more.
std::optional<int> countValue(const CloudRead& read) {
    const auto n = CloudDatabase::wholeNumber(read.value);
    if (!n || *n < 0 || *n > 1'000'000) return std::nullopt;
    return static_cast<int>(*n);
}

void noteFallback(const std::string& path) {
    engine::Trace::emit("cloud", "fallback", {{"path", path}});
}

}  // namespace

CloudAdScript::CloudAdScript() = default;
CloudAdScript::~CloudAdScript() = default;

void CloudAdScript::awake() {
    if (_live && _live.get() != this) {
        scene().destroy(&gameObject());
        return;
    }
    _live = this;
    Instance = this;
    nowLoad = false;
    scene().dontDestroyOnLoad(&gameObject());
}

void CloudAdScript::onDestroy() {
    if (Instance == this) Instance = nullptr;
    _db.reset();  // cancels what is in flight; its queued completions find this gone
}

std::size_t CloudAdScript::pendingReads() const {
    return _db ? _db->pending() : 0;
}

void CloudAdScript::start() {
    if (_live.get() != this) return;
    uri = CloudSettings::databaseAddress();
    _db = std::make_unique<CloudDatabase>(uri, limits);
    LoadAdCountServer();
    redraw();
}

void CloudAdScript::LoadAdCountServer() {
    readCounts(0);
    readInterval(0);
}

void CloudAdScript::readCounts(int failures) {
    // Both counts settle together: the draw needs both, and a retry reads both again.
    struct Round {
        int answered = 0;
        bool failed = false, changed = false;
    };
    auto round = std::make_shared<Round>();
    engine::Ref<CloudAdScript> self = this;
    const auto settle = [self, round, failures](const CloudRead& r, bool changed) {
        round->failed |= r.outcome == CloudRead::Outcome::Failed;
        round->changed |= changed;
        if (++round->answered < 2) return;
        self->_countsSettled = true;
        if (failures > 0 && round->changed) self->redraw();
        if (round->failed)
            self->retryLater(failures + 1, [self, failures] {
                if (self) self->readCounts(failures + 1);
            });
    };
    _db->read("addtype/native", [self, settle, failures](const CloudRead& r) {
        if (!self) return;
        settle(r, self->handleCount(r, LastNativesKey, MaxNatives, self->natives, failures == 0));
    });
    _db->read("addtype/numofads", [self, settle, failures](const CloudRead& r) {
        if (!self) return;
        settle(r, self->handleCount(r, LastNumOfAdsKey, MaxOffered, self->numOfAds, failures == 0));
    });
}

void CloudAdScript::readInterval(int failures) {
    engine::Ref<CloudAdScript> self = this;
    _db->read("adconfig/glimvat", [self, failures](const CloudRead& r) {
        if (!self) return;
        self->handleInterval(r, failures == 0);
        if (r.outcome == CloudRead::Outcome::Failed)
            self->retryLater(failures + 1, [self, failures] {
                if (self) self->readInterval(failures + 1);
            });
    });
}

void CloudAdScript::retryLater(int failures, std::function<void()> again) {
    const bool deviceOffline = !ReachabilityService::current().hasConnection();
    startRoutine(
        [](float delay, bool deviceOffline, std::function<void()> again) -> engine::Routine {
            for (float waited = 0; waited < delay; waited += 1) {
                co_await engine::realSeconds(std::min(1.0f, delay - waited));
                if (deviceOffline && ReachabilityService::current().hasConnection()) break;
            }
            again();
        }(CloudDatabase::retryDelay(failures), deviceOffline, std::move(again)));
}

// True when the field took a value from the database (not a stand-in).
bool CloudAdScript::handleCount(const CloudRead& read, const char* cacheKey, int bound, int& field,
                                bool firstAttempt) {
    if (read.ok()) {
        const auto n = CloudDatabase::wholeNumber(read.value);
        if (!n || *n < 0) {
            engine::Log::warning(
                fmt::format("cloud value at '{}' is not a whole number: {}", read.path, read.text));
            return false;
        }
        if (*n > bound)
            engine::Log::warning(fmt::format("cloud value at '{}' is {}; {} is the most taken",
                                             read.path, *n, bound));
        field = int(std::min<long long>(*n, bound));
        nowLoad = true;
        engine::Prefs::setInt(cacheKey, field);
        return true;
    }
    if (firstAttempt && read.outcome == CloudRead::Outcome::Failed &&
        engine::Prefs::has(cacheKey)) {
        // The database could not be reached: the last good value stands in until it can.
        field = std::clamp(engine::Prefs::getInt(cacheKey, field), 0, bound);
        nowLoad = true;
        noteFallback(read.path);
    }
    return false;
}

void CloudAdScript::handleInterval(const CloudRead& read, bool firstAttempt) {
    std::optional<int> seconds;
    if (read.ok()) {
        seconds = countValue(read);
        if (seconds)
            engine::Prefs::setInt(LastIntervalKey, *seconds);
        else
            engine::Log::warning(
                fmt::format("cloud value at '{}' is not a whole number: {}", read.path, read.text));
    } else if (firstAttempt && read.outcome == CloudRead::Outcome::Failed &&
               engine::Prefs::has(LastIntervalKey)) {
        seconds = engine::Prefs::getInt(LastIntervalKey, 0);
        noteFallback(read.path);
    }
    if (!seconds) return;
    if (AdManager* front = AdManager::instance) front->setInterval(float(*seconds));
}

std::optional<int> CloudAdScript::UniqueNativeInt(int min, int max) {
    if (!_draw || _drawMin != min || _draw->count() != max - min) {
        // A new range: numbers already in usedN are skipped as the draw meets them.
        _draw.emplace(max - min);
        _drawMin = min;
        _usedBeforeDraw = {usedN.begin(), usedN.end()};
    }
    while (const auto k = _draw->next()) {
        const int n = min + *k;
        if (_usedBeforeDraw.contains(n)) continue;
        usedN.push_back(n);
        return n;
    }
    return std::nullopt;
}

void CloudAdScript::redraw() {
    if (_drawing) {
        _redrawDue = true;
        return;
    }
    _drawing = true;
    startRoutine(GetButtonAndImages());
}

engine::Routine CloudAdScript::GetButtonAndImages() {
    // Both counts first (answered, failed or replaced by their last good value): the loop then
    // knows how many nodes exist and fetches at most that many.
    while (!_countsSettled) co_await engine::nextFrame();
    ++_drawNumber;  // reads still retrying for an earlier draw are dropped
    usedN.clear();
    _draw.reset();
    _offered.clear();
    CrossPromoService::current().clearRecords();
    for (int i = 0; i < std::min(numOfAds, natives); ++i) {
        const auto n = UniqueNativeInt(1, natives + 1);
        if (!n) break;
        LoadNativeDataFromServer(nativeName + std::to_string(*n));
        co_await engine::seconds(0.01f);
    }
    startRoutine(CreateFetchedObject());
}

engine::Routine CloudAdScript::CreateFetchedObject() {
    // Every record read settles (a record, or a missing node skipped), so this never waits on
    // a read that cannot come.
    while (_recordsOutstanding > 0) co_await engine::nextFrame();
    _refreshed = true;
    publish();
    CrossPromoService::current().refresh();
    _drawing = false;
    if (std::exchange(_redrawDue, false)) redraw();
}

void CloudAdScript::LoadNativeDataFromServer(const std::string& node) {
    ++_recordsOutstanding;
    readRecord(node, _drawNumber, 0);
}

void CloudAdScript::readRecord(const std::string& node, int draw, int failures) {
    engine::Ref<CloudAdScript> self = this;
    _db->read(node, PromoRecord::MaxJsonBytes, [self, node, draw, failures](const CloudRead& r) {
        if (self)
            self->_arrived.push_back({node, draw, failures, std::make_shared<const CloudRead>(r)});
    });
}

void CloudAdScript::update() {
    takeArrivedRecords();
}

void CloudAdScript::takeArrivedRecords() {
    const auto start = std::chrono::steady_clock::now();
    for (int taken = 0; taken < MaxRecordsPerFrame && !_arrived.empty(); ++taken) {
        const Arrived a = std::move(_arrived.front());
        _arrived.pop_front();
        takeRecordRead(a.node, a.draw, a.failures, *a.read);
        const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
        if (spent.count() >= RecordSecondsPerFrame) break;
    }
}

void CloudAdScript::takeRecordRead(const std::string& node, int draw, int failures,
                                   const CloudRead& r) {
    if (draw != _drawNumber) return;
    handleRecord(node, r, failures == 0);
    if (failures == 0) --_recordsOutstanding;
    engine::Ref<CloudAdScript> self = this;
    if (r.outcome == CloudRead::Outcome::Failed) {
        retryLater(failures + 1, [self, node, draw, failures] {
            if (self && draw == self->_drawNumber) self->readRecord(node, draw, failures + 1);
        });
    } else if (failures > 0) {
        // A record that came late: the package takes it at once.
        publish();
        CrossPromoService::current().refresh();
    }
}

void CloudAdScript::handleRecord(const std::string& node, const CloudRead& read,
                                 bool firstAttempt) {
    const std::string cacheKey = LastRecordKeyPrefix + node;
    if (read.ok()) {
        takeRecord(node, read.value);
    } else if (read.outcome == CloudRead::Outcome::Missing) {
        forgetRecord(node);  // the database says it is gone
        std::erase_if(_offered, [&](const auto& entry) { return entry.first == node; });
    } else if (firstAttempt && engine::Prefs::has(cacheKey)) {
        noteFallback(read.path);
        const std::string kept = engine::Prefs::getString(cacheKey);
        if (kept.size() > PromoRecord::MaxJsonBytes) {
            engine::Log::warning(fmt::format("kept record of '{}' is too large; dropped", node));
            forgetRecord(node);
            return;
        }
        takeRecord(node, BoundedJson::parse(kept));
    }
}

void CloudAdScript::takeRecord(const std::string& node, const nlohmann::json& value) {
    auto record = PromoRecord::fromJson(value);
    if (!record) {
        engine::Log::warning(fmt::format("cloud node '{}' holds no promoted game; skipped", node));
        return;
    }
    // Image addresses may be relative to the database (the embedded tree's are).
    std::string images;
    for (const std::string& url : record->imageUrls()) {
        const std::string resolved = CloudSettings::resolve(uri, url);
        if (!resolved.empty()) images += (images.empty() ? "" : ",") + resolved;
    }
    record->m_ImageUrls = images;
    const std::string json = record->toJson().dump();
    Jsons.push_back(json);
    // Kept with its image addresses resolved, so that it still finds them if the database
    // address changes before it has to stand in. Past the store's bound, a record of this run
    // would only push out another of this run: those are not written at all.
    if (_keptThisRun < MaxKeptRecords) {
        keepRecord(node, json);
        ++_keptThisRun;
    }
    // A record read again (it came late, after its last good one stood in) takes its place.
    const auto same = std::find_if(_offered.begin(), _offered.end(),
                                   [&](const auto& entry) { return entry.first == node; });
    if (same != _offered.end())
        same->second = std::move(*record);
    else
        _offered.emplace_back(node, std::move(*record));
    publish();
    engine::Log::info(json);
}

namespace {
// The kept nodes as the store lists them; a list that is not a short list of node names is
// taken as empty (its records are then no longer counted, and never read unless drawn).
std::vector<std::string> keptNodes() {
    const std::string text = engine::Prefs::getString(CloudAdScript::KeptRecordsKey, "[]");
    std::vector<std::string> nodes;
    if (text.size() > CloudAdScript::MaxKeptRecords * 64) return nodes;
    const auto list = BoundedJson::parse(text);
    if (!list.is_array()) return nodes;
    for (const auto& n : list)
        if (n.is_string() && CloudDatabase::isValidPath(n.get_ref<const std::string&>()))
            nodes.push_back(n.get<std::string>());
    return nodes;
}

void saveKeptNodes(const std::vector<std::string>& nodes) {
    engine::Prefs::setString(CloudAdScript::KeptRecordsKey, nlohmann::json(nodes).dump());
}
}  // namespace

void CloudAdScript::keepRecord(const std::string& node, const std::string& json) {
    const std::string key = LastRecordKeyPrefix + node;
    if (engine::Prefs::getString(key) != json) engine::Prefs::setString(key, json);
    auto nodes = keptNodes();
    if (std::find(nodes.begin(), nodes.end(), node) != nodes.end()) return;
    nodes.push_back(node);
    while (nodes.size() > MaxKeptRecords) {  // the oldest kept goes first
        engine::Prefs::deleteKey(LastRecordKeyPrefix + nodes.front());
        nodes.erase(nodes.begin());
    }
    saveKeptNodes(nodes);
}

void CloudAdScript::forgetRecord(const std::string& node) {
    if (engine::Prefs::has(LastRecordKeyPrefix + node))
        engine::Prefs::deleteKey(LastRecordKeyPrefix + node);
    auto nodes = keptNodes();
    const auto it = std::find(nodes.begin(), nodes.end(), node);
    if (it == nodes.end()) return;
    nodes.erase(it);
    saveKeptNodes(nodes);
}

void CloudAdScript::publish() {
    CrossPromoService& package = CrossPromoService::current();
    package.clearRecords();
    for (const auto& [node, record] : _offered) package.addRecord(record, true);
}
