/*
 * Turns one character into grey coverage at a given pixel size through FreeType. The role picks a
 * face that was looked up by exact PostScript name when the rasteriser was made. A character that
 * face lacks goes to fontconfig's bold sans-serif fallback, whose answer, null included, is kept
 * per character. Each face is opened once per file and index and stays in faces_ until
 * destruction, so the raw pointers in latin_, kana_ and fallbacks_ stay valid for the rasteriser's
 * life. Rasterize holds the mutex over the lookups, the caches and the glyph load.
 */
#include "linux/FontRasterizer.h"

#include <fontconfig/fontconfig.h>
#include <freetype/freetype.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zarnek {
namespace {

struct PatternDone {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct FontSetDone {
    void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};
struct ObjectSetDone {
    void operator()(FcObjectSet* s) const { FcObjectSetDestroy(s); }
};
struct CharSetDone {
    void operator()(FcCharSet* s) const { FcCharSetDestroy(s); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDone>;
using FontSet = std::unique_ptr<FcFontSet, FontSetDone>;

// A font's file and face index, as fontconfig lists it.
bool FileOf(FcPattern* font, std::string& file, int& index) {
    FcChar8* path = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &path) != FcResultMatch || !path) return false;
    file = reinterpret_cast<const char*>(path);
    if (FcPatternGetInteger(font, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
    return true;
}

// The loaded glyph's bitmap as grey levels: coverage, a colour glyph's alpha, a 1-bit glyph's bits.
GlyphCoverage CoverageOf(const FT_GlyphSlot slot, double scale) {
    // Rows are stepped by the pitch, which FreeType may pad beyond the width.
    const FT_Bitmap& b = slot->bitmap;
    GlyphCoverage g{static_cast<int32_t>(b.width), static_cast<int32_t>(b.rows), slot->bitmap_top, {}};
    g.Levels.resize(static_cast<size_t>(g.Width) * g.Height);
    for (int32_t y = 0; y < g.Height; ++y) {
        const unsigned char* row = b.buffer + static_cast<ptrdiff_t>(y) * b.pitch;
        for (int32_t x = 0; x < g.Width; ++x) {
            uint8_t level = 0;
            switch (b.pixel_mode) {
                case FT_PIXEL_MODE_GRAY: level = row[x]; break;
                case FT_PIXEL_MODE_BGRA: level = row[4 * x + 3]; break;
                // A 1-bit row packs eight pixels per byte, leftmost in the high bit: x = 10 reads
                // bit 5 of byte 1.
                case FT_PIXEL_MODE_MONO: level = (row[x / 8] >> (7 - x % 8) & 1) ? 255 : 0; break;
                default: break;
            }
            g.Levels[static_cast<size_t>(y) * g.Width + x] = level;
        }
    }
    if (scale == 1.0 || g.Width == 0 || g.Height == 0) return g;
    // A bitmap font's strike, scaled to the size asked for by taking the nearest pixels.
    GlyphCoverage s{std::max(1, static_cast<int32_t>(std::lround(g.Width * scale))),
                    std::max(1, static_cast<int32_t>(std::lround(g.Height * scale))),
                    static_cast<int32_t>(std::lround(g.Top * scale)), {}};
    s.Levels.resize(static_cast<size_t>(s.Width) * s.Height);
    // Each target pixel takes the source pixel at its position divided by the scale. At scale 0.25
    // a 136 x 128 strike becomes 34 x 32, and pixel (3, 5) reads (12, 20); the min keeps a rounded
    // position inside the source.
    for (int32_t y = 0; y < s.Height; ++y)
        for (int32_t x = 0; x < s.Width; ++x)
            s.Levels[static_cast<size_t>(y) * s.Width + x] =
                g.Levels[static_cast<size_t>(std::min(g.Height - 1, static_cast<int32_t>(y / scale))) * g.Width +
                         std::min(g.Width - 1, static_cast<int32_t>(x / scale))];
    return s;
}

}  // namespace

void FontRasterizer::LibraryDone::operator()(FT_Library library) const { FT_Done_FreeType(library); }
void FontRasterizer::FaceDone::operator()(FT_Face face) const { FT_Done_Face(face); }
void FontRasterizer::ConfigDone::operator()(FcConfig* config) const { FcConfigDestroy(config); }

// A failed FreeType or fontconfig start returns early and leaves latin_ and kana_ null, so
// HasPictureFonts is false and Rasterize returns empty coverage.
FontRasterizer::FontRasterizer() {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return;
    library_.reset(library);
    config_.reset(FcInitLoadConfigAndFonts());
    if (!config_) return;
    latin_ = Exact("DejaVuSansCondensed-Bold");
    kana_ = Exact("IPAGothic");
}

FontRasterizer::~FontRasterizer() {
    // fallbacks_ is emptied first because it holds only pointers to faces owned by faces_.
    fallbacks_.clear();
    faces_.clear();  // before the library
}

FT_Face FontRasterizer::Open(const std::string& file, int index) const {
    // operator[] inserts an empty slot for a new key. A file that fails to open leaves that slot
    // empty, so it is tried again on the next call.
    auto& face = faces_[{file, index}];
    if (!face) {
        FT_Face opened = nullptr;
        if (FT_New_Face(library_.get(), file.c_str(), index, &opened) != 0) return nullptr;
        face.reset(opened);
    }
    return face.get();
}

FT_Face FontRasterizer::Exact(const char* name) const {
    Pattern pattern(FcPatternCreate());
    std::unique_ptr<FcObjectSet, ObjectSetDone> objects(FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr));
    if (!pattern || !objects) return nullptr;
    FcPatternAddString(pattern.get(), FC_POSTSCRIPT_NAME, reinterpret_cast<const FcChar8*>(name));
    FontSet fonts(FcFontList(config_.get(), pattern.get(), objects.get()));
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        std::string file;
        int index = 0;
        if (!FileOf(fonts->fonts[i], file, index)) continue;
        FT_Face face = Open(file, index);
        // What the font itself says, not what fontconfig was told.
        const char* own = face ? FT_Get_Postscript_Name(face) : nullptr;
        // Candidates opened here stay open in faces_ even when their name differs.
        if (own && std::strcmp(own, name) == 0) return face;
    }
    return nullptr;
}

FT_Face FontRasterizer::Fallback(char32_t c) const {
    // A cached null is returned too, so a character that no installed font has costs one search.
    if (auto known = fallbacks_.find(c); known != fallbacks_.end()) return known->second;
    FT_Face found = nullptr;
    Pattern pattern(FcPatternCreate());
    std::unique_ptr<FcCharSet, CharSetDone> wanted(FcCharSetCreate());
    if (pattern && wanted && FcCharSetAddChar(wanted.get(), c)) {
        FcPatternAddCharSet(pattern.get(), FC_CHARSET, wanted.get());
        FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
        FcPatternAddInteger(pattern.get(), FC_WEIGHT, FC_WEIGHT_BOLD);
        // The config and default substitutions must fill the pattern before FcFontSort. It then
        // ranks the fonts by closeness to bold sans-serif and trims those that add no coverage.
        FcConfigSubstitute(config_.get(), pattern.get(), FcMatchPattern);
        FcDefaultSubstitute(pattern.get());
        FcResult result = FcResultNoMatch;
        FontSet sorted(FcFontSort(config_.get(), pattern.get(), FcTrue, nullptr, &result));
        for (int i = 0; sorted && i < sorted->nfont && !found; ++i) {
            FcCharSet* has = nullptr;
            std::string file;
            int index = 0;
            if (FcPatternGetCharSet(sorted->fonts[i], FC_CHARSET, 0, &has) != FcResultMatch || !FcCharSetHasChar(has, c) ||
                !FileOf(sorted->fonts[i], file, index))
                continue;
            FT_Face face = Open(file, index);
            // Both fontconfig's charset and the face's own character map must hold c; the first
            // such font in sort order wins.
            if (face && FT_Get_Char_Index(face, c) != 0) found = face;
        }
    }
    fallbacks_[c] = found;
    return found;
}

GlyphCoverage FontRasterizer::Rasterize(char32_t c, FontRole role, double pixelSize) const {
    std::lock_guard lock(mutex_);
    // Glyphs of more than 4096 pixels to the em are drawn as blanks: no cell of the rain is that large.
    if (!library_ || !config_ || !(pixelSize >= 1) || pixelSize > 4096) return {};
    FT_Face own = role == FontRole::Kana ? kana_ : latin_;
    // The own font wins whenever it maps c, even over a fallback that fontconfig would rank
    // higher.
    FT_Face face = own && FT_Get_Char_Index(own, c) != 0 ? own : Fallback(c);
    // A character no font has: the missing glyph of the role's font, or of any font fontconfig knows.
    if (!face) face = own ? own : Fallback(U'?');
    if (!face) return {};
    double scale = 1.0;
    if (FT_IS_SCALABLE(face)) {
        // At 72 dpi a point is a pixel, so the size goes in as 26.6 fixed point: 20.5 pixels
        // becomes 1312.
        if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(pixelSize * 64)), 72, 72) != 0) return {};
    } else if (face->num_fixed_sizes > 0) {
        // A bitmap font (colour emoji): its largest strike, scaled.
        int best = 0;
        for (int i = 1; i < face->num_fixed_sizes; ++i)
            if (face->available_sizes[i].y_ppem > face->available_sizes[best].y_ppem) best = i;
        if (FT_Select_Size(face, best) != 0) return {};
        // y_ppem is 26.6 fixed point: a 136-pixel strike asked for at 34 pixels gives a scale of
        // 0.25.
        scale = pixelSize / (face->available_sizes[best].y_ppem / 64.0);
    } else {
        return {};
    }
    const FT_UInt index = FT_Get_Char_Index(face, c);  // 0, the missing glyph, where it has none
    // FT_LOAD_COLOR lets a colour font render in BGRA, and CoverageOf keeps that bitmap's alpha.
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_COLOR) != 0) return {};
    return CoverageOf(face->glyph, scale);
}

}  // namespace zarnek
