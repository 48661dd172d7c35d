/*
 * Holds the image as four bytes per pixel, row after row, and converts to and from float colours
 * at the edges. Whole-image changes end in apply(), which raises the version; setPixel() leaves
 * that to the caller so that many edits can share one. Sizes are raised to at least 1 x 1, so
 * there is always a pixel to read.
 */
#include "engine/render/texture.h"

#include <algorithm>

#include "engine/core/log.h"

namespace engine {
namespace {
std::uint8_t toByte(float v) {
    // Adding a half rounds to the nearest byte instead of down: 0.5 becomes 128.
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}
}  // namespace

Texture::Texture(int width, int height, Color fill)
    : _width(std::max(1, width)),
      _height(std::max(1, height)),
      _pixels(static_cast<std::size_t>(_width) * _height * 4) {
    this->fill(fill);
}

std::shared_ptr<Texture> Texture::create(int width, int height, std::vector<std::uint8_t> rgba) {
    // Not filled first: for a large picture the fill alone costs milliseconds.
    auto t = std::make_shared<Texture>(1, 1);
    t->_width = std::max(1, width);
    t->_height = std::max(1, height);
    // Checked against the raised sizes, so a 0 x 0 request needs 4 bytes.
    if (rgba.size() == std::size_t(t->_width) * t->_height * 4) {
        t->_pixels = std::move(rgba);
        t->apply();
    } else {
        Log::error(fmt::format("texture: {} bytes given for {} x {} pixels; ignored", rgba.size(),
                               t->_width, t->_height));
        // A wrong byte count still returns a usable texture, opaque white at the requested size.
        t->_pixels.assign(std::size_t(t->_width) * t->_height * 4, 255);
    }
    return t;
}

std::shared_ptr<Texture> Texture::create(int width, int height, Color fill) {
    return std::make_shared<Texture>(width, height, fill);
}

const std::shared_ptr<Texture>& Texture::white() {
    // One shared instance: a change made through this pointer shows for all its users.
    static const auto t = create(1, 1, Color::white());
    return t;
}

Color Texture::getPixel(int x, int y) const {
    // Reads outside the image return the nearest edge pixel, whereas setPixel() ignores such
    // coordinates.
    x = std::clamp(x, 0, _width - 1);
    y = std::clamp(y, 0, _height - 1);
    const auto* p = &_pixels[(static_cast<std::size_t>(y) * _width + x) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Texture::setPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return;
    auto* p = &_pixels[(static_cast<std::size_t>(y) * _width + x) * 4];
    p[0] = toByte(c.r);
    p[1] = toByte(c.g);
    p[2] = toByte(c.b);
    p[3] = toByte(c.a);
}

void Texture::setPixels(std::vector<std::uint8_t> rgba) {
    // The size is fixed here: a mismatch leaves both pixels and version as they were.
    if (rgba.size() != _pixels.size()) {
        Log::error(fmt::format("texture '{}': {} bytes given for {} x {} pixels; ignored", name,
                               rgba.size(), _width, _height));
        return;
    }
    _pixels = std::move(rgba);
    apply();
}

void Texture::fill(Color c) {
    const std::uint8_t px[4] = {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)};
    for (std::size_t i = 0; i < _pixels.size(); i += 4) std::copy(px, px + 4, &_pixels[i]);
    apply();
}

}  // namespace engine
