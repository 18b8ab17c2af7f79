#pragma once
// Characters drawn in grey levels with FreeType, from the fonts the pictures were drawn from
// (DejaVu Sans Condensed Bold and IPAGothic, found by fontconfig under their exact names) and,
// for characters those lack, from fontconfig's fallback.

#include <map>
#include <type_traits>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "saver/GlyphRecipe.h"

// FreeType's and fontconfig's handles, declared as those libraries declare them.
typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;
typedef struct _FcConfig FcConfig;

namespace zarnek {

class FontRasterizer final : public GlyphRasterizer {
public:
    // A FreeType or fontconfig that cannot start leaves a rasteriser without fonts: it draws no
    // ink and has not the pictures' fonts.
    FontRasterizer();
    ~FontRasterizer() override;
    FontRasterizer(const FontRasterizer&) = delete;
    FontRasterizer& operator=(const FontRasterizer&) = delete;

    // Both of the pictures' own fonts were found: glyphs of larger cells can be drawn from them.
    bool HasPictureFonts() const { return latin_ != nullptr && kana_ != nullptr; }
    GlyphCoverage Rasterize(char32_t c, FontRole role, double pixelSize) const override;

private:
    struct LibraryDone {
        void operator()(FT_Library library) const;
    };
    struct FaceDone {
        void operator()(FT_Face face) const;
    };
    struct ConfigDone {
        void operator()(FcConfig* config) const;
    };
    using Face = std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceDone>;

    // The face of a font file, opened once.
    FT_Face Open(const std::string& file, int index) const;
    // The installed font whose PostScript name is `name`, or null.
    FT_Face Exact(const char* name) const;
    // A face that has `c` by fontconfig's fallback, or null.
    FT_Face Fallback(char32_t c) const;

    mutable std::mutex mutex_;  // FreeType's faces serve one caller at a time
    std::unique_ptr<std::remove_pointer_t<FT_Library>, LibraryDone> library_;
    std::unique_ptr<FcConfig, ConfigDone> config_;
    mutable std::map<std::pair<std::string, int>, Face> faces_;
    mutable std::map<char32_t, FT_Face> fallbacks_;
    FT_Face latin_ = nullptr, kana_ = nullptr;
};

}  // namespace zarnek
