/*
 * Loads pictures by address and keeps the decoded ones within a memory budget. request() puts an
 * address in one of two queues, startWaiting() hands it to load() when a slot is free, and the
 * client's thread decodes it and writes the disk cache. A job posted to the main thread then
 * stores the texture, evicts older ones and calls startWaiting() again, which keeps the queues
 * moving. The store is touched on the main thread alone and so needs no lock; the worker gets
 * copies of what it needs and a weak reference.
 */
#include "platform/promo/promo_images.h"

#include <fmt/format.h>
#include <stb_image.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/core/main_thread_queue.h"
#include "engine/render/texture.h"

namespace fs = std::filesystem;

namespace {
// Guards the thread id, which decode() writes on whichever thread it runs and lastDecodeThread()
// reads from another.
std::mutex g_decodeThreadMutex;
std::thread::id g_decodeThread;

// Names the cache files, so its result must stay the same from run to run, which std::hash does
// not promise. Changing a constant would leave the files already cached unfound. The bytes are
// read as unsigned so that those above 127 hash alike on every platform.
std::uint64_t fnv1a(const std::string& s) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return h;
}

// Writes beside the target and renames, so a run cut off halfway leaves a ".part" file and not a
// truncated image under the real name. The inner block closes the stream before the rename. An
// error in making the folder is not checked there, as opening the file then fails.
bool writeAtomically(const fs::path& path, const std::string& bytes) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    const fs::path tmp = path.string() + ".part";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out.write(bytes.data(), std::streamsize(bytes.size()))) return false;
    }
    fs::rename(tmp, path, ec);
    return !ec;
}
}  // namespace

// Main thread only: the worker reaches it through the queue.
struct PromoImages::Store {
    // Waiting entries sit in a queue and Loading ones hold a download slot. Ready ones alone can
    // be evicted; a Failed one stays for the life of the store, so its address is not tried again.
    enum class State { Waiting, Loading, Ready, Failed };
    struct Entry {
        State state = State::Waiting;
        std::shared_ptr<engine::Texture> texture;
        std::size_t bytes = 0;
        std::uint64_t lastShown = 0;
    };
    std::unordered_map<std::string, Entry> entries;
    std::deque<std::string> wanted, ahead;  // to be shown; fetched in advance
    int loading = 0;
    std::size_t decodedBytes = 0;
    std::size_t started = 0;
    // A counter, not a time: each showing takes the next number, so the smallest `lastShown` is
    // the image unused for longest.
    std::uint64_t clock = 0;
    std::vector<std::shared_ptr<engine::Texture>> released;

    // Drops the least recently shown images (never `keep`) until the budget holds.
    void evict(std::size_t budget, const std::string& keep) {
        // A full-size 1024 x 1024 image takes 4 MiB, so under the default 16 MiB a fifth one
        // brings the total to 20 and one goes. When nothing but `keep` is left to drop, the total
        // may stay above the budget.
        while (decodedBytes > budget) {
            auto oldest = entries.end();
            for (auto it = entries.begin(); it != entries.end(); ++it)
                if (it->second.state == State::Ready && it->first != keep &&
                    (oldest == entries.end() || it->second.lastShown < oldest->second.lastShown))
                    oldest = it;
            if (oldest == entries.end()) return;
            decodedBytes -= oldest->second.bytes;
            // Freeing megabytes of pixels costs the main thread milliseconds: a picture that
            // was never drawn (no GPU copy) and is held by no one else goes with the next load,
            // freed on the client's thread.
            auto& texture = oldest->second.texture;
            if (texture.use_count() == 1 && !texture->gpu().resource)
                released.push_back(std::move(texture));
            // With the entry gone the address is unknown again, so a later request() loads it
            // afresh.
            entries.erase(oldest);
        }
    }
};

PromoImages::PromoImages(std::string cacheDirectory)
    : PromoImages(std::move(cacheDirectory), Budget{}) {}

PromoImages::PromoImages(std::string cacheDirectory, Budget budget)
    : _cacheDirectory(std::move(cacheDirectory)),
      _budget(budget),
      _store(std::make_shared<Store>()),
      _http(std::make_unique<HttpClient>(
          HttpLimits{.connectTimeoutMs = 4000, .totalTimeoutMs = 15000, .maxBytes = MaxBytes})) {}

// Ends the client first, so no completion is still running while the other members go. Jobs
// already posted to the main thread find the store expired and return.
PromoImages::~PromoImages() {
    _http.reset();
}

// A variable that is set but empty counts as missing. With neither one usable the result is empty,
// which turns the disk cache off.
std::string PromoImages::defaultCacheDirectory() {
    if (const char* x = std::getenv("XDG_CACHE_HOME"); x && *x)
        return (fs::path(x) / "velmora" / "promo-images").string();
    if (const char* h = std::getenv("HOME"); h && *h)
        return (fs::path(h) / ".cache" / "velmora" / "promo-images").string();
    return {};
}

// The hash is padded to 16 hex digits. The extension is the same for every format, since decode()
// goes by the content.
std::string PromoImages::cachePath(const std::string& url) const {
    if (_cacheDirectory.empty()) return {};
    return (fs::path(_cacheDirectory) / fmt::format("{:016x}.img", fnv1a(url))).string();
}

std::thread::id PromoImages::lastDecodeThread() {
    std::lock_guard lock(g_decodeThreadMutex);
    return g_decodeThread;
}

// The thread is recorded before any check, so refused input counts too. The size limit also keeps
// the length within the int that stb takes.
std::optional<PromoImages::Decoded> PromoImages::decode(const std::string& bytes) {
    {
        std::lock_guard lock(g_decodeThreadMutex);
        g_decodeThread = std::this_thread::get_id();
    }
    if (bytes.empty() || bytes.size() > MaxBytes) return std::nullopt;
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int len = static_cast<int>(bytes.size());
    int w = 0, h = 0, channels = 0;
    // The header alone first: a huge picture is refused before any pixel is allocated.
    if (!stbi_info_from_memory(data, len, &w, &h, &channels)) return std::nullopt;
    if (w <= 0 || h <= 0 || w > MaxSide || h > MaxSide) return std::nullopt;
    // Asking for 4 channels gives RGBA whatever the file holds, so the buffer is w * h * 4: a 300
    // x 200 picture has rows of 1200 bytes and 240000 in all, and output row 0 is taken from file
    // row 199.
    stbi_uc* pixels = stbi_load_from_memory(data, len, &w, &h, &channels, 4);
    if (!pixels) return std::nullopt;
    Decoded out;
    out.width = w;
    out.height = h;
    out.rgba.resize(std::size_t(w) * h * 4);
    const std::size_t row = std::size_t(w) * 4;
    for (int y = 0; y < h; ++y)  // files run top-down, textures bottom-up
        std::copy_n(pixels + std::size_t(h - 1 - y) * row, row,
                    out.rgba.data() + std::size_t(y) * row);
    stbi_image_free(pixels);
    return out;
}

// An address that is loading, ready or failed is left as it is. startWaiting() runs even so, as a
// slot or room in the budget may have come free.
void PromoImages::request(const std::string& url, Priority priority) {
    if (url.empty()) return;
    auto it = _store->entries.find(url);
    if (it == _store->entries.end()) {
        _store->entries[url] = {};
        (priority == Priority::Now ? _store->wanted : _store->ahead).push_back(url);
    } else if (priority == Priority::Now && it->second.state == Store::State::Waiting) {
        auto& a = _store->ahead;
        a.erase(std::remove(a.begin(), a.end(), url), a.end());
        _store->wanted.push_back(url);
    }
    startWaiting();
}

void PromoImages::startWaiting() {
    // What is to be shown loads first, and always; what may be shown later only while the
    // budget has room, so that images fetched in advance never push each other out.
    while (_store->loading < _budget.downloadsAtOnce) {
        std::deque<std::string>* queue = nullptr;
        if (!_store->wanted.empty())
            queue = &_store->wanted;
        else if (!_store->ahead.empty() && _store->decodedBytes < _budget.decodedBytes)
            queue = &_store->ahead;
        if (!queue) return;
        const std::string url = std::move(queue->front());
        queue->pop_front();
        load(url);
    }
}

// Expects the address to be out of its queue already. A file address bypasses the cache; any other
// is read from its cached copy when there is one, through the same client, so both ways share one
// completion.
void PromoImages::load(const std::string& url) {
    _store->entries[url].state = Store::State::Loading;
    ++_store->loading;
    ++_store->started;
    const std::string cache = url.rfind("file://", 0) == 0 ? std::string() : cachePath(url);
    std::error_code ec;
    const bool cached = !cache.empty() && fs::is_regular_file(cache, ec);
    const std::string source = cached ? "file://" + cache : url;
    std::weak_ptr<Store> store = _store;
    const std::size_t cacheBytes = _budget.cacheBytes;
    const std::string directory = _cacheDirectory;
    // Destroyed with the completion, on the client's thread.
    auto released = std::make_shared<std::vector<std::shared_ptr<engine::Texture>>>(
        std::move(_store->released));
    // A moved-from vector may hold anything, so it is emptied explicitly before evict() adds to it
    // again.
    _store->released.clear();
    _http->fetch(source, [this, store, url, cache, cached, cacheBytes, directory,
                          released](HttpResult&& r) {
        // Network thread: decode and cache here.
        std::optional<Decoded> image;
        if (r.ok()) image = decode(r.body);
        std::error_code ec;
        // The folder is trimmed only after a new file went in. Reading a cached copy renews its
        // write time instead, which is what lets trimCache() treat the oldest file as the least
        // recently used.
        if (image && !cached && !cache.empty() && writeAtomically(cache, r.body))
            trimCache(directory, cacheBytes);
        else if (image && cached)
            fs::last_write_time(cache, fs::file_time_type::clock::now(), ec);  // used again
        if (!image && cached) fs::remove(cache, ec);  // a damaged copy is fetched afresh next run
        // Shared, so that copying the job below does not copy the pixels.
        auto shared = std::make_shared<std::optional<Decoded>>(std::move(image));
        std::string error = r.ok() ? "not an image within the size limits" : r.error;
        engine::MainThreadQueue::shared().post([this, store, url, shared, error] {
            // The store lives exactly as long as this object, on this thread: while it can be
            // locked, `this` is alive.
            auto s = store.lock();
            if (!s) return;
            // The slot is given back on success and failure alike; otherwise failed loads would
            // use up the slots and stop the queues.
            --s->loading;
            auto& entry = s->entries[url];
            if (!*shared) {
                entry.state = Store::State::Failed;
                engine::Log::warning(fmt::format("promotion image {} not loaded: {}", url, error));
            } else {
                auto& d = **shared;
                // Read before the pixels are moved into the texture, after which the size would no
                // longer be there to count.
                entry.bytes = d.rgba.size();
                entry.texture = engine::Texture::create(d.width, d.height, std::move(d.rgba));
                entry.texture->name = url;
                entry.state = Store::State::Ready;
                entry.lastShown = ++s->clock;
                s->decodedBytes += entry.bytes;
                // The new image is named as the one to keep, so `entry` stays valid and the
                // picture just loaded is not dropped at once.
                s->evict(_budget.decodedBytes, url);
            }
            startWaiting();
        });
    });
}

// Each successful call marks the image as the latest shown, so polling protects it from eviction.
// The caller's shared pointer keeps the texture alive even after its entry has been evicted.
std::shared_ptr<engine::Texture> PromoImages::texture(const std::string& url) const {
    auto it = _store->entries.find(url);
    if (it == _store->entries.end() || !it->second.texture) return nullptr;
    it->second.lastShown = ++_store->clock;
    return it->second.texture;
}

bool PromoImages::failed(const std::string& url) const {
    auto it = _store->entries.find(url);
    return it != _store->entries.end() && it->second.state == Store::State::Failed;
}

bool PromoImages::known(const std::string& url) const {
    return _store->entries.count(url) > 0;
}

// Uses the same budget test as startWaiting(). With one loading, one wanted and three ahead it
// gives 5 while there is room and 2 once the budget is full.
std::size_t PromoImages::pending() const {
    const bool room = _store->decodedBytes < _budget.decodedBytes;
    return _store->wanted.size() + (room ? _store->ahead.size() : 0) + std::size_t(_store->loading);
}

std::size_t PromoImages::decodedBytes() const {
    return _store->decodedBytes;
}

std::size_t PromoImages::loadsStarted() const {
    return _store->started;
}

// A missing folder ends the scan at once and nothing is removed. With files of 8, 7 and 6 MiB from
// oldest to newest and a limit of 20, the total of 21 loses the 8 and stops at 13.
void PromoImages::trimCache(const std::string& directory, std::size_t maxBytes) {
    struct File {
        fs::file_time_type time;
        std::uintmax_t size;
        fs::path path;
    };
    std::vector<File> files;
    std::uintmax_t total = 0;
    std::error_code ec;
    for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code e;
        if (!it->is_regular_file(e)) continue;
        File f{it->last_write_time(e), it->file_size(e), it->path()};
        if (e) continue;
        total += f.size;
        files.push_back(std::move(f));
    }
    std::sort(files.begin(), files.end(),
              [](const File& a, const File& b) { return a.time < b.time; });
    for (const File& f : files) {
        if (total <= maxBytes) break;
        // A file that could not be removed still counts, so the loop goes on to the next oldest.
        if (fs::remove(f.path, ec)) total -= f.size;
    }
}
