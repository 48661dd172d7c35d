#include "game/services/cloud_ad_script.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/trace.h"
#include "engine/prefs/preferences.h"
#include "game/services/ad_manager.h"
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
    _db->read(node, [self, node](const CloudRead& r) {
        if (!self) return;
        self->handleRecord(node, r);
        --self->_recordsOutstanding;
    });
}

void CloudAdScript::handleRecord(const std::string& node, const CloudRead& read) {
    const std::string cacheKey = LastRecordKeyPrefix + node;
    if (read.ok()) {
        takeRecord(node, read.text);
    } else if (read.outcome == CloudRead::Outcome::Missing) {
        engine::Prefs::deleteKey(cacheKey);  // the database says it is gone
    } else if (engine::Prefs::has(cacheKey)) {
        noteFallback(read.path);
        takeRecord(node, engine::Prefs::getString(cacheKey));
    }
}

void CloudAdScript::takeRecord(const std::string& node, const std::string& text) {
    auto record = PromoRecord::fromJson(nlohmann::json::parse(text, nullptr, false));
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
    Jsons.push_back(text);
    CrossPromoService::current().addRecord(*record, true);
    // Kept with its image addresses resolved, so that it still finds them if the database
    // address changes before it has to stand in.
    engine::Prefs::setString(LastRecordKeyPrefix + node, record->toJson().dump());
    engine::Log::info(text);
}
