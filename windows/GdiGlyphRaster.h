#pragma once
// Glyphs drawn from fonts with GDI (GetGlyphOutline, 8-bit grey levels): the two atlas fonts the
// program carries, and for a character they lack the font that the system's font mapper gives a
// character set that holds it.

#include <windows.h>

#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "saver/GlyphRecipe.h"
#include "windows/Win32Handles.h"

namespace zarnek {

// The atlas fonts, cut to the atlases' characters (assets/, tools/make_assets.py), added for this
// process alone for as long as the owner lives.
class CarriedGlyphFonts {
public:
    static constexpr wchar_t kLatinFace[] = L"ZarnekStyle Rain Latin";  // from DejaVu Sans Condensed Bold
    static constexpr wchar_t kKanaFace[] = L"ZarnekStyle Rain Kana";    // from IPAGothic

    CarriedGlyphFonts();
    // Both fonts were added.
    bool Loaded() const { return latin_ && kana_; }

private:
    UniqueFontResource latin_, kana_;
};

// Draws glyphs into a memory context of its own, on one thread at a time. The carried fonts must
// be loaded while it draws.
class GdiGlyphRaster final : public GlyphRasterizer {
public:
    GdiGlyphRaster();
    GdiGlyphRaster(const GdiGlyphRaster&) = delete;
    GdiGlyphRaster& operator=(const GdiGlyphRaster&) = delete;

    // `c` of the role's carried font at an em of `pixelSize` pixels (to the nearest whole one,
    // 1 to kMaxPixels), hinted as GDI hints it. A character the font lacks comes from the system's
    // font for the first character set (of the ANSI code pages) that holds it; one that no font has
    // shows the carried font's missing glyph. Blank for a character with no ink and for an em out
    // of range.
    GlyphCoverage Rasterize(char32_t c, FontRole role, double pixelSize) const override;

    // Larger ems than any glyph cell the dialog or a display scale makes, with room to spare.
    static constexpr int32_t kMaxPixels = 4096;

private:
    static UniqueFont MakeFont(const wchar_t* face, FontRole role, BYTE charset, int32_t pixels);
    HFONT RoleFont(FontRole role, int32_t pixels) const;
    // The system's font that holds `character`, made like the role's; null when none.
    HFONT LinkedFont(wchar_t character, FontRole role, int32_t pixels) const;
    bool Holds(HFONT font, wchar_t character) const;

    UniqueDC dc_;
    // Made as they are first asked for, by role, character set and em: the same few serve a strip.
    mutable std::map<std::tuple<FontRole, BYTE, int32_t>, UniqueFont> fonts_;
};

}  // namespace zarnek
