#include "saver/GlyphRecipe.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "common/GlyphCodes.h"
#include "model/Letter.h"

namespace zarnek {
namespace {

// tools/make_assets.py's cell, in sixteenths of the cell's width or height.
constexpr double kLeft = 3, kRightEnd = 13;  // the stroke area: columns 3..12
constexpr double kTop = 2;                   // rows 2..15
constexpr double kLatinBaseline = 14, kLatinCapRows = 11, kCapHeight = 0.729;  // DejaVu's capitals
constexpr double kKanaBaseline = 14.5, kKanaRows = 9, kKanaStretch = 1.5;
constexpr double kKanaBold = 0.25;        // the katakana's stroke widened on each side
constexpr double kHilightSpread = 0.75;   // the highlight's extra boldness on each side
constexpr double kDarkLeft = 1, kDarkRight = 14;  // columns 0 and 14..15 stay dark
constexpr double kRaisedRows = 2;         // a glyph wholly below the baseline shows on the last rows
// The pictures were drawn at 8 times their 16 pixels and averaged down; cells are drawn at least
// that finely.
constexpr int32_t kFinestWork = 128, kMostSupersampling = 8;

constexpr uint32_t Pixel(double r, double g, double b) {
    return static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b);
}

uint8_t ToLevel(double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

// A grey-level image.
struct Coverage {
    int32_t w = 0, h = 0;
    std::vector<uint8_t> v;
    Coverage() = default;
    Coverage(int32_t width, int32_t height) : w(width), h(height), v(static_cast<size_t>(width) * height) {}
    uint8_t& at(int32_t x, int32_t y) { return v[static_cast<size_t>(y) * w + x]; }
    uint8_t at(int32_t x, int32_t y) const { return v[static_cast<size_t>(y) * w + x]; }
};

// The grey levels' square neighbourhood maximum (a max filter, as PIL's MaxFilter and stroke
// widen), `rx` and `ry` on each side, the image grown by them.
Coverage Widen(const Coverage& in, int32_t rx, int32_t ry, bool grow) {
    const int32_t gx = grow ? rx : 0, gy = grow ? ry : 0;
    Coverage rows(in.w + 2 * gx, in.h);
    for (int32_t y = 0; y < in.h; ++y)
        for (int32_t x = 0; x < rows.w; ++x) {
            uint8_t m = 0;
            for (int32_t sx = std::max(0, x - gx - rx); sx <= std::min(in.w - 1, x - gx + rx); ++sx)
                m = std::max(m, in.at(sx, y));
            rows.at(x, y) = m;
        }
    Coverage out(rows.w, in.h + 2 * gy);
    for (int32_t y = 0; y < out.h; ++y)
        for (int32_t x = 0; x < out.w; ++x) {
            uint8_t m = 0;
            for (int32_t sy = std::max(0, y - gy - ry); sy <= std::min(in.h - 1, y - gy + ry); ++sy)
                m = std::max(m, rows.at(x, sy));
            out.at(x, y) = m;
        }
    return out;
}

// One axis of an area resampling: each output pixel the mean of the input interval it covers.
struct Span {
    int32_t first, last;
    std::vector<double> weights;
};
std::vector<Span> Spans(int32_t from, int32_t to) {
    std::vector<Span> spans(static_cast<size_t>(to));
    const double scale = static_cast<double>(from) / to;
    for (int32_t o = 0; o < to; ++o) {
        const double a = o * scale, b = (o + 1) * scale;
        Span& s = spans[static_cast<size_t>(o)];
        s.first = static_cast<int32_t>(std::floor(a));
        s.last = std::min(from - 1, static_cast<int32_t>(std::ceil(b)) - 1);
        for (int32_t i = s.first; i <= s.last; ++i)
            s.weights.push_back((std::min<double>(b, i + 1) - std::max<double>(a, i)) / scale);
    }
    return spans;
}

Coverage Resample(const Coverage& in, int32_t w, int32_t h) {
    if (in.w == w && in.h == h) return in;
    const std::vector<Span> xs = Spans(in.w, w), ys = Spans(in.h, h);
    std::vector<double> rows(static_cast<size_t>(w) * in.h);
    for (int32_t y = 0; y < in.h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const Span& s = xs[static_cast<size_t>(x)];
            double sum = 0;
            for (int32_t i = s.first; i <= s.last; ++i) sum += s.weights[static_cast<size_t>(i - s.first)] * in.at(i, y);
            rows[static_cast<size_t>(y) * w + x] = sum;
        }
    Coverage out(w, h);
    for (int32_t y = 0; y < h; ++y) {
        const Span& s = ys[static_cast<size_t>(y)];
        for (int32_t x = 0; x < w; ++x) {
            double sum = 0;
            for (int32_t i = s.first; i <= s.last; ++i)
                sum += s.weights[static_cast<size_t>(i - s.first)] * rows[static_cast<size_t>(i) * w + x];
            out.at(x, y) = ToLevel(sum);
        }
    }
    return out;
}

// The glyph's inked part, and its top's height above the baseline.
struct Ink {
    Coverage image;
    int32_t top = 0;
};
std::optional<Ink> InkOf(const GlyphCoverage& g) {
    if (g.Width <= 0 || g.Height <= 0 || g.Levels.size() < static_cast<size_t>(g.Width) * g.Height) return std::nullopt;
    int32_t x0 = g.Width, x1 = -1, y0 = g.Height, y1 = -1;
    for (int32_t y = 0; y < g.Height; ++y)
        for (int32_t x = 0; x < g.Width; ++x)
            if (g.Levels[static_cast<size_t>(y) * g.Width + x]) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    if (x1 < 0) return std::nullopt;
    Ink ink{Coverage(x1 - x0 + 1, y1 - y0 + 1), g.Top - y0};
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x) ink.image.at(x - x0, y - y0) = g.Levels[static_cast<size_t>(y) * g.Width + x];
    return ink;
}

// How one strip's cells are drawn: the work cell is the cell `k` times over each way.
class CellPainter {
public:
    CellPainter(int32_t width, int32_t height, bool hilight, const GlyphRasterizer& fonts)
        : width_(width), height_(height), hilight_(hilight), fonts_(fonts),
          k_(std::clamp((kFinestWork + std::min(width, height) - 1) / std::min(width, height), 1, kMostSupersampling)),
          wk_(width * k_), hk_(height * k_) {
        // The size at which the tallest katakana spans kKanaRows rows, found at a probe size.
        const double probe = 200;
        int32_t tallest = 0;
        for (int code = 166; code < 222; ++code)
            if (auto ink = InkOf(fonts_.Rasterize(PictureCharacter(static_cast<uint8_t>(code)), FontRole::Kana, probe)))
                tallest = std::max(tallest, ink->image.h);
        kanaEm_ = tallest > 0 ? probe / tallest * kKanaRows / 16 : 1.0;
    }

    // The cell's coverage, width x height.
    Coverage Paint(char32_t c) const {
        const FontRole role = FontRoleOf(c);
        const bool kana = role == FontRole::Kana;
        const double em = kana ? kanaEm_ * hk_ : kLatinCapRows / kCapHeight * hk_ / 16;
        Coverage cell(wk_, hk_);
        std::optional<Ink> ink = InkOf(fonts_.Rasterize(c, role, em));
        if (ink) {
            if (kana) {
                const int32_t bold = static_cast<int32_t>(std::lround(kKanaBold * hk_ / 16));
                ink->image = Widen(ink->image, bold, bold, true);
                ink->top += bold;
            }
            Place(cell, *ink, kana ? kKanaBaseline : kLatinBaseline, kana ? kKanaStretch : 1.0);
            if (kana) Mirror(cell);
        }
        if (hilight_) {
            cell = Widen(cell, static_cast<int32_t>(std::lround(kHilightSpread * wk_ / 16)),
                         static_cast<int32_t>(std::lround(kHilightSpread * hk_ / 16)), false);
        }
        Coverage small = Resample(cell, width_, height_);
        const int32_t darkLeft = static_cast<int32_t>(std::lround(kDarkLeft * width_ / 16));
        const int32_t darkRight = static_cast<int32_t>(std::lround(kDarkRight * width_ / 16));
        for (int32_t y = 0; y < height_; ++y)
            for (int32_t x = 0; x < width_; ++x)
                if (x < darkLeft || x >= darkRight) small.at(x, y) = 0;
        return small;
    }

private:
    int32_t Across(double sixteenths) const { return static_cast<int32_t>(std::lround(sixteenths * wk_ / 16)); }
    int32_t Down(double sixteenths) const { return static_cast<int32_t>(std::lround(sixteenths * hk_ / 16)); }

    // The ink on the cell, its baseline at `baseline` sixteenths, squeezed to the stroke area.
    void Place(Coverage& cell, const Ink& ink, double baseline, double stretch) const {
        int32_t top = Down(baseline) - ink.top;
        int32_t height = ink.image.h;
        const double across = stretch * static_cast<double>(wk_) / hk_;
        int32_t w = std::max<int32_t>(1, static_cast<int32_t>(std::lround(ink.image.w * across)));
        w = std::min(w, Across(kRightEnd) - Across(kLeft));
        if (top < Down(kTop)) {
            height -= Down(kTop) - top;
            top = Down(kTop);
        }
        top = std::min(top, hk_ - std::min(height, Down(kRaisedRows)));
        height = std::min(height, hk_ - top);
        if (height < 1 || w < 1) return;
        const Coverage glyph = Resample(ink.image, w, height);
        const int32_t left = static_cast<int32_t>(std::lround((Across(kLeft) + Across(kRightEnd) - w) / 2.0));
        for (int32_t y = 0; y < glyph.h; ++y)
            for (int32_t x = 0; x < glyph.w; ++x) {
                const int32_t cx = left + x, cy = top + y;
                if (cx >= 0 && cx < cell.w && cy >= 0 && cy < cell.h) cell.at(cx, cy) = glyph.at(x, y);
            }
    }

    // Katakana are mirrored about the middle of the stroke area.
    void Mirror(Coverage& cell) const {
        const int32_t a = Across(kLeft), b = Across(kRightEnd);
        for (int32_t y = 0; y < cell.h; ++y) std::reverse(&cell.at(a, y), &cell.at(a, y) + (b - a));
    }

    int32_t width_, height_;
    bool hilight_;
    const GlyphRasterizer& fonts_;
    int32_t k_, wk_, hk_;
    double kanaEm_ = 1.0;
};

uint32_t Scaled(Rgb colour, double level) {
    return Pixel(std::lround(colour.R * level), std::lround(colour.G * level), std::lround(colour.B * level));
}

}  // namespace

LetterColoring::LetterColoring(Rgb colour) {
    const Rgb hilight = HilightOf(colour);
    for (int v = 0; v < 256; ++v) {
        // The brightness against the pictures' full colour; JPEG's ringing may pass it.
        normal_[v] = Scaled(colour, std::min(1.0, v / 140.0));
        hilight_[v] = Scaled(hilight, std::min(1.0, v / 250.0));
    }
}

Rgb LetterColoring::HilightOf(Rgb colour) {
    // The pictures' highlight is their green 250 / 140 as bright and then about 45 % of the way to white.
    const int brightest = std::max({colour.R, colour.G, colour.B});
    const double gain = brightest == 0 ? 1.0 : std::min(250.0 / 140.0, 255.0 / brightest);
    constexpr double kToWhite = 0.45;
    auto mix = [&](uint8_t c) {
        const double bright = std::min(255.0, c * gain);
        return static_cast<uint8_t>(std::lround(bright + (255 - bright) * kToWhite));
    };
    return {mix(colour.R), mix(colour.G), mix(colour.B)};
}

void LetterColoring::Apply(const PixelView& pixels, bool hilight) const {
    for (int32_t y = 0; y < pixels.Height; ++y) {
        uint32_t* row = pixels.Bits + static_cast<ptrdiff_t>(y) * pixels.Stride;
        for (int32_t x = 0; x < pixels.Width; ++x) row[x] = Map(row[x], hilight);
    }
}

FontRole FontRoleOf(char32_t c) {
    const auto code = PictureCode(c);
    return code && *code >= 0xA6 ? FontRole::Kana : FontRole::Latin;
}

std::vector<std::pair<uint8_t, char32_t>> PictureCells() {
    std::vector<std::pair<uint8_t, char32_t>> cells;
    for (int code = 33; code < 256; ++code)
        if (char32_t c = PictureCharacter(static_cast<uint8_t>(code))) cells.emplace_back(static_cast<uint8_t>(code), c);
    return cells;
}

void DrawGlyphCells(const PixelView& strip, int32_t width, int32_t height, bool hilight,
                    const GlyphRasterizer& fonts, const std::vector<std::pair<uint8_t, char32_t>>& cells) {
    if (width <= 0 || height <= 0 || cells.empty()) return;
    // The work cell of a huge glyph could not be held.
    if (static_cast<int64_t>(width) * height > (int64_t{1} << 26)) throw std::bad_alloc();
    const CellPainter painter(width, height, hilight, fonts);
    const Rgb colour = hilight ? kPictureHilight : kPictureNormal;
    for (const auto& [code, c] : cells) {
        const AtlasPosition at = AtlasOf(code, width, height);
        if (at.x + width > strip.Width || at.y + height > strip.Height) continue;
        const Coverage cell = painter.Paint(c);
        for (int32_t y = 0; y < height; ++y) {
            uint32_t* row = strip.Bits + static_cast<ptrdiff_t>(at.y + y) * strip.Stride + at.x;
            for (int32_t x = 0; x < width; ++x) row[x] = Scaled(colour, cell.at(x, y) / 255.0);
        }
    }
}

}  // namespace zarnek
