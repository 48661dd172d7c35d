#pragma once
/// The promoted games' images: fetched through the HTTP client, a few at a time, decoded with stb
/// on the client's worker thread (never on the main thread), refused beyond a byte and a pixel
/// cap, kept in a disk cache (one file per address) and handed to the main thread as textures
/// through the main-thread queue. Every bound holds however many addresses arrive: the textures
/// kept stay within a budget of decoded bytes (the least recently shown dropped first, fetched
/// again when asked for; images asked for in advance wait while the budget is full), and the
/// disk cache within a size (the least recently used file out first). Main thread, except
/// decode() and trimCache().
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/http_client.h"

namespace engine {
class Texture;
}

class PromoImages {
public:
    static constexpr std::size_t MaxBytes = 2 * 1024 * 1024;
    static constexpr int MaxSide = 1024;

    struct Budget {
        std::size_t decodedBytes = 16 * 1024 * 1024;
        std::size_t cacheBytes = 20 * 1024 * 1024;
        int downloadsAtOnce = 2;
    };
    /// Now: the card waits for it; it loads before, and may push out, any image asked for Ahead.
    enum class Priority { Ahead, Now };

    struct Decoded {
        int width = 0, height = 0;
        std::vector<std::uint8_t> rgba;  ///< bottom row first, as textures take it
    };

    /// cacheDirectory empty: no disk cache.
    explicit PromoImages(std::string cacheDirectory);
    PromoImages(std::string cacheDirectory, Budget budget);
    ~PromoImages();
    PromoImages(const PromoImages&) = delete;
    PromoImages& operator=(const PromoImages&) = delete;

    /// Queues an http(s) or file address for loading unless it is loaded, queued or failed.
    void request(const std::string& url, Priority priority = Priority::Ahead);
    /// The image once it arrived (and counts as shown), else null.
    std::shared_ptr<engine::Texture> texture(const std::string& url) const;
    bool failed(const std::string& url) const;
    /// Loaded, queued, loading or failed.
    bool known(const std::string& url) const;
    /// Addresses still to load: loading, queued to be shown, or asked for in advance while the
    /// budget has room (beyond it they wait, and are not counted).
    std::size_t pending() const;
    /// Bytes of the decoded images kept now.
    std::size_t decodedBytes() const;
    /// Loads started (from the network or the disk cache) since construction.
    std::size_t loadsStarted() const;

    /// PNG, JPEG, ... to RGBA; nullopt when it is not an image or larger than MaxSide. Any thread.
    static std::optional<Decoded> decode(const std::string& bytes);
    /// The thread that ran the last decode (tests check it is not the main thread).
    static std::thread::id lastDecodeThread();
    std::string cachePath(const std::string& url) const;
    static std::string defaultCacheDirectory();
    /// Removes the least recently used files of a cache folder until it holds at most maxBytes.
    /// Any thread.
    static void trimCache(const std::string& directory, std::size_t maxBytes);

private:
    struct Store;
    void startWaiting();
    void load(const std::string& url);

    std::string _cacheDirectory;
    Budget _budget;
    std::shared_ptr<Store> _store;
    std::unique_ptr<HttpClient> _http;  // last: its worker is joined first
};
