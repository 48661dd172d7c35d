#include "game/services/cloud_ad_script.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/trace.h"
#include "engine/prefs/preferences.h"
#include "game/services/ad_manager.h"
#include "platform/bounded_json.h"
#include "platform/cloud_database.h"
#include "platform/cloud_settings.h"
#include "platform/cross_promo_service.h"

namespace {

// Counts and the interval are whole numbers of zero or more.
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
    startRoutine(GetButtonAndImages());
}

void CloudAdScript::LoadAdCountServer() {
    engine::Ref<CloudAdScript> self = this;
    _db->read("addtype/native", [self](const CloudRead& r) {
        if (!self) return;
        self->handleCount(r, LastNativesKey, self->natives);
        self->_nativesSettled = true;
    });
    _db->read("addtype/numofads", [self](const CloudRead& r) {
        if (!self) return;
        self->handleCount(r, LastNumOfAdsKey, self->numOfAds);
        self->_numOfAdsSettled = true;
    });
    _db->read("adconfig/glimvat", [self](const CloudRead& r) {
        if (self) self->handleInterval(r);
    });
}

void CloudAdScript::handleCount(const CloudRead& read, const char* cacheKey, int& field) {
    if (read.ok()) {
        if (auto n = countValue(read)) {
            field = *n;
            nowLoad = true;
            engine::Prefs::setInt(cacheKey, *n);
        } else {
            engine::Log::warning(
                fmt::format("cloud value at '{}' is not a whole number: {}", read.path, read.text));
        }
    } else if (read.outcome == CloudRead::Outcome::Failed && engine::Prefs::has(cacheKey)) {
        // The database could not be reached: the last good value stands in.
        field = engine::Prefs::getInt(cacheKey, field);
        nowLoad = true;
        noteFallback(read.path);
    }
}

void CloudAdScript::handleInterval(const CloudRead& read) {
    std::optional<int> seconds;
    if (read.ok()) {
        seconds = countValue(read);
        if (seconds)
            engine::Prefs::setInt(LastIntervalKey, *seconds);
        else
            engine::Log::warning(
                fmt::format("cloud value at '{}' is not a whole number: {}", read.path, read.text));
    } else if (read.outcome == CloudRead::Outcome::Failed && engine::Prefs::has(LastIntervalKey)) {
        seconds = engine::Prefs::getInt(LastIntervalKey, 0);
        noteFallback(read.path);
    }
    if (!seconds) return;
    if (AdManager* front = AdManager::instance) front->setInterval(float(*seconds));
}

std::optional<int> CloudAdScript::UniqueNativeInt(int min, int max) {
    std::vector<int> free;
    for (int n = min; n < max; ++n)
        if (std::find(usedN.begin(), usedN.end(), n) == usedN.end()) free.push_back(n);
    if (free.empty()) return std::nullopt;
    const int n = free[engine::Random::range(0, int(free.size()))];
    usedN.push_back(n);
    return n;
}

engine::Routine CloudAdScript::GetButtonAndImages() {
    // Both counts first (answered, failed or replaced by their last good value): the loop then
    // knows how many nodes exist and fetches at most that many.
    while (!(_nativesSettled && _numOfAdsSettled)) co_await engine::nextFrame();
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
    CrossPromoService::current().refresh();
}

void CloudAdScript::LoadNativeDataFromServer(const std::string& node) {
    ++_recordsOutstanding;
    engine::Ref<CloudAdScript> self = this;
    _db->read(node, PromoRecord::MaxJsonBytes, [self, node](const CloudRead& r) {
        if (self) self->_arrived.emplace_back(node, std::make_shared<const CloudRead>(r));
    });
}

void CloudAdScript::update() {
    takeArrivedRecords();
}

void CloudAdScript::takeArrivedRecords() {
    const auto start = std::chrono::steady_clock::now();
    for (int taken = 0; taken < MaxRecordsPerFrame && !_arrived.empty(); ++taken) {
        auto [node, read] = std::move(_arrived.front());
        _arrived.pop_front();
        handleRecord(node, *read);
        --_recordsOutstanding;
        const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
        if (spent.count() >= RecordSecondsPerFrame) break;
    }
}

void CloudAdScript::handleRecord(const std::string& node, const CloudRead& read) {
    const std::string cacheKey = LastRecordKeyPrefix + node;
    if (read.ok()) {
        takeRecord(node, read.value);
    } else if (read.outcome == CloudRead::Outcome::Missing) {
        forgetRecord(node);  // the database says it is gone
    } else if (engine::Prefs::has(cacheKey)) {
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
    CrossPromoService::current().addRecord(*record, true);
    // Kept with its image addresses resolved, so that it still finds them if the database
    // address changes before it has to stand in. Past the store's bound, a record of this run
    // would only push out another of this run: those are not written at all.
    if (_keptThisRun < MaxKeptRecords) {
        keepRecord(node, json);
        ++_keptThisRun;
    }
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
