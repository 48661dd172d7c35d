#pragma once
/// An RGBA8 image built in code (the game draws its textures procedurally), copied to the GPU when
/// first drawn or after apply(). Rows run bottom-up: pixel (0, 0) is the lower-left corner, where
/// texture coordinate (0, 0) samples. Shared through std::shared_ptr.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/gpu_resource.h"

namespace engine {

enum class FilterMode { Point, Bilinear, Trilinear };
enum class WrapMode { Repeat, Clamp };

class Texture {
public:
    Texture(int width, int height, Color fill = Color::white());
    /// rgba holds width * height * 4 bytes, bottom row first.
    static std::shared_ptr<Texture> create(int width, int height, std::vector<std::uint8_t> rgba);
    static std::shared_ptr<Texture> create(int width, int height, Color fill = Color::white());
    /// One white pixel: what an untextured material samples.
    static const std::shared_ptr<Texture>& white();

    std::string name;
    FilterMode filterMode = FilterMode::Bilinear;
    WrapMode wrapMode = WrapMode::Repeat;

    int width() const { return _width; }
    int height() const { return _height; }
    const std::vector<std::uint8_t>& pixels() const { return _pixels; }
    Color getPixel(int x, int y) const;
    /// Changes take effect on the GPU after apply().
    void setPixel(int x, int y, Color c);
    void setPixels(std::vector<std::uint8_t> rgba);
    void fill(Color c);
    void apply() { ++_version; }
    std::uint64_t version() const { return _version; }

    GpuSlot& gpu() const { return _gpu; }

private:
    int _width, _height;
    std::vector<std::uint8_t> _pixels;
    std::uint64_t _version = 1;
    mutable GpuSlot _gpu;
};

}  // namespace engine
