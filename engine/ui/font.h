#pragma once
/// A FreeType font whose glyphs are rendered once as signed distance fields into a single-channel
/// atlas (grown on demand), so text stays crisp at any size with one texture. Metrics work
/// without a GPU (headless label measurement); the renderer uploads the atlas when it changed.
/// Sizes here are in "font units" of the base size: scale by fontSize / baseSize(). Main thread.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/gpu_resource.h"

namespace engine {

/// A single-channel (R8) image that the renderer uploads as a texture: the glyph and icon atlases.
struct AlphaAtlas {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;  ///< row 0 is texture row v = 0
    std::uint64_t version = 1;
    mutable GpuSlot gpu;
};

class Font {
public:
    struct Glyph {
        Vec2 size{0};     ///< bitmap size (base-size pixels), spread padding included
        Vec2 bearing{0};  ///< left edge and top edge of the bitmap relative to the pen, y up
        float advance = 0;
        Vec2 uvMin{0}, uvMax{0};  ///< uvMin at the bitmap's top-left texel, uvMax bottom-right
        bool visible = false;
    };

    explicit Font(const std::string& path);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    /// The game font (VELMORA_FONT_FILE), loaded on first use.
    static Font& defaultFont();

    bool valid() const { return _face != nullptr; }
    float baseSize() const { return kBaseSize; }
    /// Distance-field spread in base-size pixels (the edge sits at 0.5 of the stored range).
    float spread() const { return kSpread; }
    float ascender() const { return _ascender; }
    float descender() const { return _descender; }  ///< negative
    float lineHeight() const { return _lineHeight; }

    /// The glyph of a code point (rendered into the atlas on first use); a box for missing ones.
    const Glyph& glyph(char32_t codepoint);
    float kerning(char32_t left, char32_t right);

    const AlphaAtlas& atlas() const { return _atlas; }

    /// Places another single-channel distance field (an icon) in the same atlas, so that text
    /// and icons draw together; returns its index for imageUv, or -1 when it does not fit.
    /// Rows are given top row first, as glyph bitmaps.
    int addImage(int width, int height, const std::uint8_t* pixels);
    /// Texture rectangle of an image: uvMin top-left, uvMax bottom-right (as glyphs).
    void imageUv(int index, Vec2& uvMin, Vec2& uvMax) const;

private:
    static constexpr int kBaseSize = 48;
    static constexpr int kSpread = 6;
    bool place(int w, int h, int& x, int& y);
    void grow();
    struct FaceHolder;
    std::unique_ptr<FaceHolder> _ft;
    void* _face = nullptr;
    float _ascender = 0, _descender = 0, _lineHeight = 0;
    std::unordered_map<char32_t, Glyph> _glyphs;
    std::vector<Glyph> _images;
    AlphaAtlas _atlas;
    int _shelfX = 1, _shelfY = 1, _shelfH = 0;
};

}  // namespace engine
