#pragma once
/// Fills the cross-promotion package from the cloud database at start-up: reads how many
/// promoted games exist ("addtype"/"native") and how many to offer ("addtype"/"numofads"),
/// draws that many distinct node numbers, reads each "native<n>" record into the package and
/// then asks it to refresh. The same start-up reads the interstitial interval
/// ("adconfig"/"glimvat") for the ad front. Every completion runs on the main thread (the
/// client queues it there). The last good values are kept in the preference store and used when
/// the database cannot be reached: bounded in size and number, since the store is outside input
/// too. Records arrive parsed (off the main thread) and are taken within a small time budget a
/// frame, so a burst of them never stalls a frame. The first instance survives scene loads; a later one removes
/// itself, so the fetch runs once per app run.
#include <deque>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "platform/http_client.h"

class CloudDatabase;
struct CloudRead;

class CloudAdScript : public engine::Component {
public:
    static inline CloudAdScript* Instance = nullptr;
    /// Keys of the last good values in the preference store.
    static constexpr const char* LastNativesKey = "cloud_natives";
    static constexpr const char* LastNumOfAdsKey = "cloud_numofads";
    static constexpr const char* LastIntervalKey = "cloud_glimvat";
    static constexpr const char* LastRecordKeyPrefix = "cloud_record_";
    /// The nodes whose records are kept, oldest first: at most MaxKeptRecords of them.
    static constexpr const char* KeptRecordsKey = "cloud_records_kept";
    static constexpr std::size_t MaxKeptRecords = 32;
    /// A frame takes at most this many arrived records, and stops once it has spent
    /// RecordSecondsPerFrame on them (one is always taken).
    static constexpr int MaxRecordsPerFrame = 8;
    static constexpr double RecordSecondsPerFrame = 0.0005;

    std::string nativeName = "native";
    std::vector<std::string> Jsons;
    int natives = 0;
    std::vector<int> usedN;
    /// Time-outs and size cap of each read (scene value).
    HttpLimits limits;

    CloudAdScript();
    ~CloudAdScript() override;

    void LoadAdCountServer();
    engine::Routine GetButtonAndImages();
    engine::Routine CreateFetchedObject();
    void LoadNativeDataFromServer(const std::string& nativeName);

    int numOfAdsValue() const { return numOfAds; }
    bool loading() const { return nowLoad; }
    /// Reads not yet answered.
    std::size_t pendingReads() const;
    bool refreshRequested() const { return _refreshed; }

protected:
    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

private:
    /// A node number from min (inclusive) to max (exclusive) not in usedN, appended to it;
    /// nullopt once every number is used (the draw never repeats or spins).
    std::optional<int> UniqueNativeInt(int min, int max);
    void handleCount(const CloudRead& read, const char* cacheKey, int& field);
    void handleInterval(const CloudRead& read);
    void takeArrivedRecords();
    void handleRecord(const std::string& node, const CloudRead& read);
    void takeRecord(const std::string& node, const nlohmann::json& value);
    void keepRecord(const std::string& node, const std::string& json);
    void forgetRecord(const std::string& node);

    bool nowLoad = false;
    int numOfAds = 3;
    std::string uri;
    bool _nativesSettled = false, _numOfAdsSettled = false;
    int _recordsOutstanding = 0;
    std::size_t _keptThisRun = 0;
    // Records read, waiting to be taken a few a frame.
    std::deque<std::pair<std::string, std::shared_ptr<const CloudRead>>> _arrived;
    bool _refreshed = false;
    std::unique_ptr<CloudDatabase> _db;
    static inline engine::Ref<CloudAdScript> _live;
};
