/*
 * Loads a font face and packs distance fields for glyphs and added images into one atlas. glyph
 * and addImage work alike: they ask place for a free slot, call grow until one is found or the
 * height limit is reached, copy the rows in and raise the atlas version. Glyphs are cached by code
 * point, failures included, while images are found again by index.
 */
#include "engine/ui/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H

#include <algorithm>
#include <cstring>

#include "engine/core/log.h"

namespace engine {

struct Font::FaceHolder {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // The face must go before the library, because FT_Done_FreeType also destroys the faces that
    // belong to it.
    ~FaceHolder() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

// On either failure _face stays null: glyph then gives empty glyphs and kerning gives 0, but the
// atlas exists already, so addImage still works.
Font::Font(const std::string& path) : _ft(std::make_unique<FaceHolder>()) {
    _atlas.width = 1024;
    _atlas.height = 512;
    _atlas.pixels.assign(static_cast<std::size_t>(_atlas.width) * _atlas.height, 0);
    if (FT_Init_FreeType(&_ft->library) != 0) {
        Log::error("font: FreeType did not start; text is not drawn");
        return;
    }
    if (FT_New_Face(_ft->library, path.c_str(), 0, &_ft->face) != 0) {
        Log::error(fmt::format("font: cannot open '{}'; text is not drawn", path));
        return;
    }
    FT_Int spread = kSpread;
    FT_Property_Set(_ft->library, "sdf", "spread", &spread);
    FT_Set_Pixel_Sizes(_ft->face, 0, kBaseSize);
    _face = _ft->face;
    // FreeType gives these in 26.6 fixed point, 64 units to a pixel, so a stored 2944 means 46
    // pixels.
    const auto& m = _ft->face->size->metrics;
    _ascender = float(m.ascender) / 64.0f;
    _descender = float(m.descender) / 64.0f;
    _lineHeight = float(m.height) / 64.0f;
}

Font::~Font() = default;

Font& Font::defaultFont() {
    static Font font(VELMORA_FONT_FILE);
    return font;
}

// Fills the atlas in shelves, left to right, with one empty texel between neighbours so that
// filtering does not mix them. In an empty atlas 1024 wide, 96-texel cells start at x = 1, 98, 195
// and so on; the eleventh would start at 971 and end past the edge, so it opens a new shelf. When
// the height is too small no slot is used up, and the call can be repeated after grow.
bool Font::place(int w, int h, int& x, int& y) {
    if (_shelfX + w + 1 > _atlas.width) {
        _shelfX = 1;
        _shelfY += _shelfH + 1;
        _shelfH = 0;
    }
    if (_shelfY + h + 1 > _atlas.height) return false;
    x = _shelfX;
    y = _shelfY;
    _shelfX += w + 1;
    _shelfH = std::max(_shelfH, h);
    return true;
}

void Font::grow() {
    // Doubling the height keeps every placed glyph's texel position; only its v changes.
    const int oldH = _atlas.height;
    _atlas.height *= 2;
    // The width is unchanged, so the added rows simply follow the old ones. A glyph edge at row
    // 256 of 512 had v = 0.5 and now has 0.25; coordinates copied out earlier no longer match and
    // must be read again.
    _atlas.pixels.resize(static_cast<std::size_t>(_atlas.width) * _atlas.height, 0);
    for (auto& [cp, g] : _glyphs) {
        g.uvMin.y *= float(oldH) / float(_atlas.height);
        g.uvMax.y *= float(oldH) / float(_atlas.height);
    }
    for (auto& g : _images) {
        g.uvMin.y *= float(oldH) / float(_atlas.height);
        g.uvMax.y *= float(oldH) / float(_atlas.height);
    }
}

const Font::Glyph& Font::glyph(char32_t cp) {
    if (auto it = _glyphs.find(cp); it != _glyphs.end()) return it->second;
    Glyph g;
    if (!_face) return _glyphs[cp] = g;
    FT_Face face = _ft->face;
    FT_UInt index = FT_Get_Char_Index(face, cp);
    if (index == 0 && cp > 32) index = FT_Get_Char_Index(face, U'\uFFFD');
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) return _glyphs[cp] = g;
    // Taken before the early returns below, so that spaces and glyphs that cannot be rendered
    // still move the pen.
    g.advance = float(face->glyph->advance.x) / 64.0f;
    if (cp == U' ' || cp == U'\t' || face->glyph->outline.n_points == 0) return _glyphs[cp] = g;
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_SDF) != 0) return _glyphs[cp] = g;
    const FT_Bitmap& bm = face->glyph->bitmap;
    const int w = int(bm.width), h = int(bm.rows);
    int x = 0, y = 0;
    while (!place(w, h, x, y)) {
        if (_atlas.height >= 4096) {
            Log::warning("font: glyph atlas full; glyph not drawn");
            return _glyphs[cp] = g;
        }
        grow();
    }
    // Copied row by row, since the bitmap's pitch and the atlas width both differ from w in
    // general.
    for (int row = 0; row < h; ++row)
        std::memcpy(&_atlas.pixels[static_cast<std::size_t>(y + row) * _atlas.width + x],
                    bm.buffer + static_cast<std::ptrdiff_t>(row) * bm.pitch,
                    static_cast<std::size_t>(w));
    ++_atlas.version;
    g.size = {float(w), float(h)};
    g.bearing = {float(face->glyph->bitmap_left), float(face->glyph->bitmap_top)};
    g.uvMin = {float(x) / float(_atlas.width), float(y) / float(_atlas.height)};
    g.uvMax = {float(x + w) / float(_atlas.width), float(y + h) / float(_atlas.height)};
    g.visible = true;
    return _glyphs[cp] = g;
}

int Font::addImage(int w, int h, const std::uint8_t* pixels) {
    int x = 0, y = 0;
    while (!place(w, h, x, y)) {
        if (_atlas.height >= 4096) {
            Log::warning("font: atlas full; image not placed");
            return -1;
        }
        grow();
    }
    for (int row = 0; row < h; ++row)
        std::memcpy(&_atlas.pixels[static_cast<std::size_t>(y + row) * _atlas.width + x],
                    pixels + static_cast<std::ptrdiff_t>(row) * w, static_cast<std::size_t>(w));
    ++_atlas.version;
    Glyph g;
    g.size = {float(w), float(h)};
    g.uvMin = {float(x) / float(_atlas.width), float(y) / float(_atlas.height)};
    g.uvMax = {float(x + w) / float(_atlas.width), float(y + h) / float(_atlas.height)};
    g.visible = true;
    _images.push_back(g);
    return int(_images.size()) - 1;
}

void Font::imageUv(int index, Vec2& uvMin, Vec2& uvMax) const {
    if (index < 0 || index >= int(_images.size())) {
        // The zero rectangle also serves the -1 from addImage. It points at texel (0, 0), which
        // place never hands out because shelves start at 1.
        uvMin = uvMax = Vec2(0);
        return;
    }
    uvMin = _images[std::size_t(index)].uvMin;
    uvMax = _images[std::size_t(index)].uvMax;
}

float Font::kerning(char32_t left, char32_t right) {
    if (!_face || !FT_HAS_KERNING(_ft->face)) return 0;
    FT_Vector k{};
    FT_Get_Kerning(_ft->face, FT_Get_Char_Index(_ft->face, left),
                   FT_Get_Char_Index(_ft->face, right), FT_KERNING_DEFAULT, &k);
    return float(k.x) / 64.0f;
}

}  // namespace engine
