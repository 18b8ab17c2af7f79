#include "windows/GdiGlyphRaster.h"

#include <mlang.h>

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

// The interface of the system's font linking; MinGW's import libraries lack its identifier.
constexpr IID kFontLink2{0xDCCFC162, 0x2B38, 0x11D2, {0xB7, 0xEC, 0x00, 0xC0, 0x4F, 0x8F, 0x5D, 0x9A}};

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

// A thread of the program's own (the set-up's surface thread) joins the multithreaded apartment;
// a thread already in an apartment keeps it.
GdiGlyphRaster::ComScope::ComScope() : ours(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {}

GdiGlyphRaster::ComScope::~ComScope() {
    if (ours) CoUninitialize();
}

GdiGlyphRaster::GdiGlyphRaster() : dc_(CreateCompatibleDC(nullptr)) {
    // Without the system's font linking a character the carried fonts lack shows their missing glyph.
    if (FAILED(CoCreateInstance(CLSID_CMultiLanguage, nullptr, CLSCTX_INPROC_SERVER, kFontLink2,
                                reinterpret_cast<void**>(&linking_))))
        linking_ = nullptr;
}

GdiGlyphRaster::~GdiGlyphRaster() {
    if (linking_) linking_->Release();
}

HFONT GdiGlyphRaster::RoleFont(FontRole role, int32_t pixels) const {
    UniqueFont& font = fonts_[{role, pixels}];
    if (!font) {
        LOGFONTW lf{};
        lf.lfHeight = -pixels;  // the em, as the atlases' fonts are sized
        lf.lfWeight = role == FontRole::Latin ? FW_BOLD : FW_NORMAL;
        lf.lfCharSet = DEFAULT_CHARSET;
        lf.lfOutPrecision = OUT_TT_ONLY_PRECIS;
        lf.lfQuality = ANTIALIASED_QUALITY;
        wcsncpy(lf.lfFaceName, role == FontRole::Latin ? CarriedGlyphFonts::kLatinFace : CarriedGlyphFonts::kKanaFace,
                LF_FACESIZE - 1);
        font.reset(CreateFontIndirectW(&lf));
    }
    return font.get();
}

bool GdiGlyphRaster::Holds(HFONT font, wchar_t character) const {
    Selected in(dc_.get(), font);
    WORD glyph = 0xFFFF;
    return GetGlyphIndicesW(dc_.get(), &character, 1, &glyph, GGI_MARK_NONEXISTING_GLYPHS) == 1 && glyph != 0xFFFF;
}

HFONT GdiGlyphRaster::LinkedFont(wchar_t character, HFONT base) const {
    DWORD pages = 0;
    if (!linking_ || FAILED(linking_->GetCharCodePages(character, &pages)) || pages == 0) return nullptr;
    HFONT linked = nullptr;
    {
        // The font selected in the context is the one the linked font is made like (size, weight).
        Selected in(dc_.get(), base);
        if (FAILED(linking_->MapFont(dc_.get(), pages, character, &linked)) || !linked) return nullptr;
    }
    if (Holds(linked, character)) return linked;
    linking_->ReleaseFont(linked);
    return nullptr;
}

GlyphCoverage GdiGlyphRaster::Rasterize(char32_t character, FontRole role, double pixelSize) const {
    GlyphCoverage out;
    if (!(pixelSize >= 0.5 && pixelSize < kMaxPixels + 0.5) || !dc_) return out;  // NaN included
    HFONT font = RoleFont(role, static_cast<int32_t>(std::lround(pixelSize)));
    if (!font) return out;
    // Characters beyond the 16-bit plane go to GDI as they are, in the role's font.
    HFONT linked = nullptr;
    if (character <= 0xFFFF && !Holds(font, static_cast<wchar_t>(character)))
        linked = LinkedFont(static_cast<wchar_t>(character), font);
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
    if (linked) linking_->ReleaseFont(linked);
    return out;
}

}  // namespace zarnek
