#pragma once
// Glyphs drawn from fonts with GDI (GetGlyphOutline, 8-bit grey levels): the two atlas fonts the
// program carries, and for a character they lack the font the system's font linking maps it to.

#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "saver/GlyphRecipe.h"
#include "windows/Win32Handles.h"

struct IMLangFontLink2;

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

// Draws glyphs on the thread that made it (its device context, and the system's font linking,
// a COM object of that thread). The carried fonts must be loaded while it draws.
class GdiGlyphRaster final : public GlyphRasterizer {
public:
    GdiGlyphRaster();
    ~GdiGlyphRaster() override;
    GdiGlyphRaster(const GdiGlyphRaster&) = delete;
    GdiGlyphRaster& operator=(const GdiGlyphRaster&) = delete;

    // `c` of the role's carried font at an em of `pixelSize` pixels (to the nearest whole one,
    // 1 to kMaxPixels), hinted as GDI hints it. A character the font lacks comes from the font the
    // system links it to; one that no font has shows the carried font's missing glyph. Blank for a
    // character with no ink and for an em out of range.
    GlyphCoverage Rasterize(char32_t c, FontRole role, double pixelSize) const override;

    // Larger ems than any glyph cell the dialog or a display scale makes, with room to spare.
    static constexpr int32_t kMaxPixels = 4096;

private:
    struct ComScope {
        ComScope();
        ~ComScope();
        bool ours;
    };
    HFONT RoleFont(FontRole role, int32_t pixels) const;
    // The font that holds `character`, as the system's font linking finds it; null when none.
    HFONT LinkedFont(wchar_t character, HFONT base) const;
    bool Holds(HFONT font, wchar_t character) const;

    ComScope com_;
    UniqueDC dc_;
    // Made as they are first asked for: the same few sizes serve a whole strip.
    mutable std::map<std::pair<FontRole, int32_t>, UniqueFont> fonts_;
    IMLangFontLink2* linking_ = nullptr;
};

}  // namespace zarnek
