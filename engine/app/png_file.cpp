#include "engine/app/png_file.h"

#include <stb_image_write.h>

#include <cstdio>

namespace engine {
namespace {

struct Sink {
    FILE* file;
    bool ok = true;
};

// stbi_write_png ignores failed writes and a failed close; its callback form lets them be seen.
void append(void* context, void* data, int size) {
    auto* sink = static_cast<Sink*>(context);
    if (sink->ok && std::fwrite(data, 1, std::size_t(size), sink->file) != std::size_t(size))
        sink->ok = false;
}

}  // namespace

bool writePng(const std::string& path, int width, int height, const std::uint8_t* rgba) {
    Sink sink{std::fopen(path.c_str(), "wb")};
    if (!sink.file) return false;
    const bool encoded =
        stbi_write_png_to_func(append, &sink, width, height, 4, rgba, width * 4) != 0;
    const bool flushed = std::fflush(sink.file) == 0;
    const bool closed = std::fclose(sink.file) == 0;
    return encoded && sink.ok && flushed && closed;
}

}  // namespace engine
