#pragma once
// Glyphs drawn from fonts with GDI (GetGlyphOutline, 8-bit grey levels): the two atlas fonts the
// program carries, and for a character they lack the font the system's font linking maps it to.

#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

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

enum class GlyphFace { Latin, Kana };

// One glyph's coverage: Width x Height values 0..255, row by row, and where it stands: its left
// edge `Left` pixels right of the pen, its top row `Top` pixels above the baseline.
struct GlyphCoverage {
    int32_t Width = 0, Height = 0;
    int32_t Left = 0, Top = 0;
    int32_t Advance = 0;
    std::vector<uint8_t> Values;
};

// Draws glyphs on the thread that made it (its device context, and the system's font linking,
// a COM object of that thread). The carried fonts must be loaded while it draws.
class GdiGlyphRaster {
public:
    GdiGlyphRaster();
    ~GdiGlyphRaster();
    GdiGlyphRaster(const GdiGlyphRaster&) = delete;
    GdiGlyphRaster& operator=(const GdiGlyphRaster&) = delete;

    // `character` of the face's font at an em of `pixels` (1 to kMaxPixels), hinted as GDI hints
    // it. A character the font lacks comes from the font the system links it to; one that no font
    // has shows the face's own missing glyph. Blank for a character with no ink.
    GlyphCoverage Draw(char32_t character, GlyphFace face, int32_t pixels);

    // Larger ems than any glyph cell the dialog or a display scale makes, with room to spare.
    static constexpr int32_t kMaxPixels = 4096;

private:
    struct ComScope {
        ComScope();
        ~ComScope();
        bool ours;
    };
    HFONT FaceFont(GlyphFace face, int32_t pixels);
    // The font that holds `character`, as the system's font linking finds it; null when none.
    HFONT LinkedFont(wchar_t character, HFONT base);
    bool Holds(HFONT font, wchar_t character);

    ComScope com_;
    UniqueDC dc_;
    std::map<std::pair<GlyphFace, int32_t>, UniqueFont> fonts_;
    IMLangFontLink2* linking_ = nullptr;
};

}  // namespace zarnek
