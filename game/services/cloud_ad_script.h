#pragma once
/// Fills the cross-promotion package from the cloud database at start-up: reads how many
/// promoted games exist ("addtype"/"native") and how many to offer ("addtype"/"numofads"),
/// draws that many distinct node numbers, reads each "native<n>" record into the package and
/// then asks it to refresh. The same start-up reads the interstitial interval
/// ("adconfig"/"glimvat") for the ad front. Every completion runs on the main thread (the
/// client queues it there). The last good values are kept in the preference store and used when
/// the database cannot be reached (bounded in size and number, since the store is outside input
/// too); a read that failed is read again after a wait that doubles
/// from 30 s to 10 min, and its value is taken when it comes (counts that come late draw the
/// games again). Counts are bounded: at most MaxNatives nodes and MaxOffered games. Records
/// arrive parsed (off the main thread) and are taken a few a frame within a small time budget,
/// so a burst of them never stalls a frame. The first
/// instance survives scene loads; a later one removes itself, so the fetch runs once per run.
#include <deque>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/single.h"
#include "engine/core/unique_draw.h"
#include "platform/http_client.h"
#include "platform/promo/promo_record.h"

class CloudDatabase;
struct CloudRead;

class CloudAdScript : public engine::Component {
public:
    static inline engine::Single<CloudAdScript> Instance;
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
    /// Bounds of the counts: larger values are taken as these, with a log line.
    static constexpr int MaxNatives = 10000, MaxOffered = 20;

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
    /// nullopt once every number is used. O(1) whatever the range (the draw never spins).
    std::optional<int> UniqueNativeInt(int min, int max);
    void readCounts(int failures);
    void readInterval(int failures);
    void readRecord(const std::string& node, int draw, int failures);
    /// Calls `again` after the wait for `failures` failed reads, or within a second of the
    /// device coming back when it had no connection at the failure.
    void retryLater(int failures, std::function<void()> again);
    bool handleCount(const CloudRead& read, const char* cacheKey, int bound, int& field,
                     bool firstAttempt);
    void handleInterval(const CloudRead& read, bool firstAttempt);
    void takeArrivedRecords();
    void takeRecordRead(const std::string& node, int draw, int failures, const CloudRead& read);
    void handleRecord(const std::string& node, const CloudRead& read, bool firstAttempt);
    void takeRecord(const std::string& node, const nlohmann::json& value);
    void keepRecord(const std::string& node, const std::string& json);
    void forgetRecord(const std::string& node);
    /// Draws again once the running draw (if any) has ended.
    void redraw();
    /// The package's list: the records of this draw, in order of arrival.
    void publish();

    bool nowLoad = false;
    int numOfAds = 3;
    std::string uri;
    bool _countsSettled = false;
    int _recordsOutstanding = 0;
    std::size_t _keptThisRun = 0;
    // Record reads answered, waiting to be taken a few a frame.
    struct Arrived {
        std::string node;
        int draw, failures;
        std::shared_ptr<const CloudRead> read;
    };
    std::deque<Arrived> _arrived;
    bool _refreshed = false;
    bool _drawing = false, _redrawDue = false;
    int _drawNumber = 0;
    std::optional<engine::UniqueDraw> _draw;
    int _drawMin = 0;
    std::unordered_set<int> _usedBeforeDraw;
    std::vector<std::pair<std::string, PromoRecord>> _offered;
    std::unique_ptr<CloudDatabase> _db;
    static inline engine::Ref<CloudAdScript> _live;
};
