#pragma once
/// The promoted games' images: fetched through the HTTP client, decoded with stb on the client's
/// worker thread (never on the main thread), refused beyond a byte and a pixel cap, kept in a
/// disk cache (one file per address) and handed to the main thread as textures through the
/// main-thread queue. Main thread, except decode().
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

    struct Decoded {
        int width = 0, height = 0;
        std::vector<std::uint8_t> rgba;  ///< bottom row first, as textures take it
    };

    /// cacheDirectory empty: no disk cache.
    explicit PromoImages(std::string cacheDirectory);
    ~PromoImages();
    PromoImages(const PromoImages&) = delete;
    PromoImages& operator=(const PromoImages&) = delete;

    /// Starts loading an http(s) or file address unless it is loaded, loading or failed.
    void request(const std::string& url);
    /// The image once it arrived, else null.
    std::shared_ptr<engine::Texture> texture(const std::string& url) const;
    bool failed(const std::string& url) const;
    std::size_t pending() const { return _http->pending(); }

    /// PNG, JPEG, ... to RGBA; nullopt when it is not an image or larger than MaxSide. Any thread.
    static std::optional<Decoded> decode(const std::string& bytes);
    /// The thread that ran the last decode (tests check it is not the main thread).
    static std::thread::id lastDecodeThread();
    std::string cachePath(const std::string& url) const;
    static std::string defaultCacheDirectory();

private:
    struct Store;
    std::string _cacheDirectory;
    std::shared_ptr<Store> _store;
    std::unique_ptr<HttpClient> _http;  // last: its worker is joined first
};
