/*
 * Loads images by address. request() enters the address as Loading and starts a fetch, the network
 * thread decodes the reply and writes the disk copy, and a task on the main-thread queue makes the
 * texture or marks the entry Failed; texture() and failed() read the outcome. The entries sit in a
 * Store that callbacks hold only weakly, so a result arriving after the object is gone is dropped.
 * Nothing here removes an entry, so an address is tried once per object.
 */
#include "platform/promo_images.h"

#include <fmt/format.h>
#include <stb_image.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/core/main_thread_queue.h"
#include "engine/render/texture.h"

namespace fs = std::filesystem;

namespace {
std::mutex g_decodeThreadMutex;
std::thread::id g_decodeThread;

// Names the cache files, so the result must be the same in every run, which std::hash does not
// promise. Reading the bytes as unsigned keeps it equal on platforms where char is signed.
std::uint64_t fnv1a(const std::string& s) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return h;
}

bool writeAtomically(const fs::path& path, const std::string& bytes) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    // Written beside the target and then renamed, so a reader does not meet a half-written image
    // under the final name. Staying in the same folder keeps the rename within one file system.
    const fs::path tmp = path.string() + ".part";
    {
        // The inner scope closes the stream, and so flushes it, before the rename.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out.write(bytes.data(), std::streamsize(bytes.size()))) return false;
    }
    fs::rename(tmp, path, ec);
    return !ec;
}
}  // namespace

// Main thread only: the worker reaches it through the queue.
struct PromoImages::Store {
    enum class State { Loading, Ready, Failed };
    struct Entry {
        State state = State::Loading;
        std::shared_ptr<engine::Texture> texture;
    };
    std::unordered_map<std::string, Entry> entries;
};

PromoImages::PromoImages(std::string cacheDirectory)
    : _cacheDirectory(std::move(cacheDirectory)),
      _store(std::make_shared<Store>()),
      _http(std::make_unique<HttpClient>(
          HttpLimits{.connectTimeoutMs = 4000, .totalTimeoutMs = 15000, .maxBytes = MaxBytes})) {}

PromoImages::~PromoImages() {
    // The client goes first, while the other members still exist. Tasks already posted to the main
    // thread find the store expired and do nothing.
    _http.reset();
}

std::string PromoImages::defaultCacheDirectory() {
    // A variable that is set but empty counts as unset. With neither variable the result is empty,
    // which turns the disk cache off through cachePath().
    if (const char* x = std::getenv("XDG_CACHE_HOME"); x && *x)
        return (fs::path(x) / "velmora" / "promo-images").string();
    if (const char* h = std::getenv("HOME"); h && *h)
        return (fs::path(h) / ".cache" / "velmora" / "promo-images").string();
    return {};
}

std::string PromoImages::cachePath(const std::string& url) const {
    if (_cacheDirectory.empty()) return {};
    // The name is always 16 hex digits, so characters of the address never reach the path.
    return (fs::path(_cacheDirectory) / fmt::format("{:016x}.img", fnv1a(url))).string();
}

std::thread::id PromoImages::lastDecodeThread() {
    std::lock_guard lock(g_decodeThreadMutex);
    return g_decodeThread;
}

std::optional<PromoImages::Decoded> PromoImages::decode(const std::string& bytes) {
    {
        std::lock_guard lock(g_decodeThreadMutex);
        // Noted before any check, so refused input updates it too.
        g_decodeThread = std::this_thread::get_id();
    }
    // The byte cap also keeps the size within the range of the int that stb takes.
    if (bytes.empty() || bytes.size() > MaxBytes) return std::nullopt;
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int len = static_cast<int>(bytes.size());
    int w = 0, h = 0, channels = 0;
    // The header alone first: a huge picture is refused before any pixel is allocated.
    if (!stbi_info_from_memory(data, len, &w, &h, &channels)) return std::nullopt;
    if (w <= 0 || h <= 0 || w > MaxSide || h > MaxSide) return std::nullopt;
    // The final 4 makes stb expand every picture to RGBA, whatever channel count the file has. At
    // the largest side that is 1024 * 1024 * 4 bytes, or 4 MiB.
    stbi_uc* pixels = stbi_load_from_memory(data, len, &w, &h, &channels, 4);
    if (!pixels) return std::nullopt;
    Decoded out;
    out.width = w;
    out.height = h;
    out.rgba.resize(std::size_t(w) * h * 4);
    const std::size_t row = std::size_t(w) * 4;
    // With a height of 3, output row 0 is copied from file row 2, row 1 from row 1 and row 2 from
    // row 0.
    for (int y = 0; y < h; ++y)  // files run top-down, textures bottom-up
        std::copy_n(pixels + std::size_t(h - 1 - y) * row, row,
                    out.rgba.data() + std::size_t(y) * row);
    stbi_image_free(pixels);
    return out;
}

void PromoImages::request(const std::string& url) {
    if (url.empty() || _store->entries.count(url)) return;
    // Entered before the fetch starts, so a second request for the same address returns at the
    // check above.
    _store->entries[url] = {};
    // A file address is already local and gets no cache copy.
    const std::string cache = url.rfind("file://", 0) == 0 ? std::string() : cachePath(url);
    std::error_code ec;
    const bool cached = !cache.empty() && fs::is_regular_file(cache, ec);
    // A cached copy takes the same route as a download, so it too is decoded off the main thread.
    const std::string source = cached ? "file://" + cache : url;
    // The callback captures this weak pointer and copies of the strings, not the object itself.
    std::weak_ptr<Store> store = _store;
    _http->fetch(source, [store, url, cache, cached](HttpResult&& r) {
        // Network thread: decode and cache here.
        std::optional<Decoded> image;
        if (r.ok()) image = decode(r.body);
        // Stored only after it decoded, so an error page sent as a successful reply does not enter
        // the cache.
        if (image && !cached && !cache.empty()) writeAtomically(cache, r.body);
        std::error_code ec;
        if (!image && cached) fs::remove(cache, ec);  // a damaged copy is fetched afresh next run
        // Held by a shared pointer, so copying the posted task does not copy the pixels.
        auto shared = std::make_shared<std::optional<Decoded>>(std::move(image));
        std::string error = r.ok() ? "not an image within the size limits" : r.error;
        engine::MainThreadQueue::shared().post([store, url, shared, error] {
            auto s = store.lock();
            if (!s) return;
            auto& entry = s->entries[url];
            if (!*shared) {
                entry.state = Store::State::Failed;
                engine::Log::warning(fmt::format("promotion image {} not loaded: {}", url, error));
                return;
            }
            auto& d = **shared;
            entry.texture = engine::Texture::create(d.width, d.height, std::move(d.rgba));
            entry.texture->name = url;
            entry.state = Store::State::Ready;
        });
    });
}

// Null covers unknown, loading and failed addresses alike; failed() tells the last case apart.
std::shared_ptr<engine::Texture> PromoImages::texture(const std::string& url) const {
    auto it = _store->entries.find(url);
    return it == _store->entries.end() ? nullptr : it->second.texture;
}

bool PromoImages::failed(const std::string& url) const {
    auto it = _store->entries.find(url);
    return it != _store->entries.end() && it->second.state == Store::State::Failed;
}
