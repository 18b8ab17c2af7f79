#include "windows/GdiGlyphRaster.h"

#include <cmath>
#include <cwchar>

#include "windows/resource.h"

namespace zarnek {
namespace {

UniqueFontResource AddFontResourceOf(int id) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10));  // RT_RCDATA
    HGLOBAL loaded = found ? LoadResource(instance, found) : nullptr;
    void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data) return {};
    DWORD count = 0;
    return UniqueFontResource(AddFontMemResourceEx(data, SizeofResource(instance, found), nullptr, &count));
}

// The ANSI code pages whose character sets the font mapper knows, in the order they are asked
// for a character: the Western and European ones first, then Thai and the East Asian ones.
constexpr UINT kCodePages[] = {1252, 1250, 1251, 1253, 1254, 1255, 1256, 1257, 1258, 874, 932, 936, 949, 950};

// The glyph's own pixels, unscaled: GetGlyphOutline's identity transform.
constexpr MAT2 kIdentity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};

// A font selected into a context for as long as it lives.
class Selected {
public:
    Selected(HDC dc, HFONT font) : dc_(dc), old_(SelectObject(dc, font)) {}
    ~Selected() { SelectObject(dc_, old_); }
    Selected(const Selected&) = delete;
    Selected& operator=(const Selected&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

}  // namespace

CarriedGlyphFonts::CarriedGlyphFonts()
    : latin_(AddFontResourceOf(IDR_GLYPH_FONT_LATIN)), kana_(AddFontResourceOf(IDR_GLYPH_FONT_KANA)) {}

GdiGlyphRaster::GdiGlyphRaster() : dc_(CreateCompatibleDC(nullptr)) {}

HFONT GdiGlyphRaster::RoleFont(FontRole role, int32_t pixels) const {
    UniqueFont& font = fonts_[{role, DEFAULT_CHARSET, pixels}];
    if (!font) font = MakeFont(role == FontRole::Latin ? CarriedGlyphFonts::kLatinFace : CarriedGlyphFonts::kKanaFace,
                               role, DEFAULT_CHARSET, pixels);
    return font.get();
}

UniqueFont GdiGlyphRaster::MakeFont(const wchar_t* face, FontRole role, BYTE charset, int32_t pixels) {
    LOGFONTW lf{};
    lf.lfHeight = -pixels;  // the em, as the atlases' fonts are sized
    lf.lfWeight = role == FontRole::Latin ? FW_BOLD : FW_NORMAL;
    lf.lfCharSet = charset;
    lf.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    lf.lfQuality = ANTIALIASED_QUALITY;
    wcsncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return UniqueFont(CreateFontIndirectW(&lf));
}

bool GdiGlyphRaster::Holds(HFONT font, wchar_t character) const {
    Selected in(dc_.get(), font);
    WORD glyph = 0xFFFF;
    return GetGlyphIndicesW(dc_.get(), &character, 1, &glyph, GGI_MARK_NONEXISTING_GLYPHS) == 1 && glyph != 0xFFFF;
}

// As the system's font linking finds a font for a character (MLang's MapFont does the same): the
// character sets of the code pages that hold it, each asked of the font mapper with no face named,
// which answers with the system's font for that character set.
HFONT GdiGlyphRaster::LinkedFont(wchar_t character, FontRole role, int32_t pixels) const {
    for (UINT page : kCodePages) {
        char bytes[4];
        BOOL lost = FALSE;
        if (WideCharToMultiByte(page, WC_NO_BEST_FIT_CHARS, &character, 1, bytes, sizeof bytes, nullptr, &lost) <= 0 ||
            lost)
            continue;
        CHARSETINFO set{};
        if (!TranslateCharsetInfo(reinterpret_cast<DWORD*>(static_cast<uintptr_t>(page)), &set, TCI_SRCCODEPAGE))
            continue;
        const BYTE charset = static_cast<BYTE>(set.ciCharset);
        UniqueFont& font = fonts_[{role, charset, pixels}];
        if (!font) font = MakeFont(L"", role, charset, pixels);
        if (font && Holds(font.get(), character)) return font.get();
    }
    return nullptr;
}

GlyphCoverage GdiGlyphRaster::Rasterize(char32_t character, FontRole role, double pixelSize) const {
    GlyphCoverage out;
    if (!(pixelSize >= 0.5 && pixelSize < kMaxPixels + 0.5) || !dc_) return out;  // NaN included
    const int32_t pixels = static_cast<int32_t>(std::lround(pixelSize));
    HFONT font = RoleFont(role, pixels);
    if (!font) return out;
    // Characters beyond the 16-bit plane go to GDI as they are, in the role's font.
    HFONT linked = nullptr;
    if (character <= 0xFFFF && !Holds(font, static_cast<wchar_t>(character)))
        linked = LinkedFont(static_cast<wchar_t>(character), role, pixels);
    {
        Selected in(dc_.get(), linked ? linked : font);
        GLYPHMETRICS metrics{};
        const DWORD size =
            GetGlyphOutlineW(dc_.get(), static_cast<UINT>(character), GGO_GRAY8_BITMAP, &metrics, 0, nullptr, &kIdentity);
        if (size != GDI_ERROR && size > 0) {
            std::vector<uint8_t> levels(size);
            if (GetGlyphOutlineW(dc_.get(), static_cast<UINT>(character), GGO_GRAY8_BITMAP, &metrics, size,
                                 levels.data(), &kIdentity) != GDI_ERROR) {
                // Rows of 0..64 grey levels, each padded to four bytes.
                const int32_t width = static_cast<int32_t>(metrics.gmBlackBoxX);
                const int32_t height = static_cast<int32_t>(metrics.gmBlackBoxY);
                const size_t stride = (static_cast<size_t>(width) + 3) / 4 * 4;
                if (width > 0 && height > 0 && stride * static_cast<size_t>(height) <= levels.size()) {
                    out.Width = width;
                    out.Height = height;
                    out.Top = metrics.gmptGlyphOrigin.y;
                    out.Levels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
                    for (int32_t y = 0; y < height; ++y)
                        for (int32_t x = 0; x < width; ++x) {
                            const unsigned level = levels[static_cast<size_t>(y) * stride + static_cast<size_t>(x)];
                            out.Levels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                                static_cast<uint8_t>((level > 64 ? 64 : level) * 255 / 64);
                        }
                }
            }
        }
    }
    return out;
}

}  // namespace zarnek
