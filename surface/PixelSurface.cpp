#include "surface/PixelSurface.h"

#include <algorithm>
#include <cmath>

namespace zarnek {
namespace {

// Per destination pixel along one axis: the source pixels it covers and the part of each.
struct Span {
    int32_t first = 0;
    std::vector<double> weights;
};

std::vector<Span> Spans(int32_t destination, int32_t source) {
    std::vector<Span> spans(static_cast<size_t>(destination));
    const double scale = static_cast<double>(source) / destination;
    for (int32_t i = 0; i < destination; ++i) {
        const double from = i * scale, to = (i + 1) * scale;
        Span& s = spans[static_cast<size_t>(i)];
        s.first = static_cast<int32_t>(std::floor(from));
        for (int32_t p = s.first; p < to; ++p) s.weights.push_back(std::min<double>(p + 1, to) - std::max<double>(p, from));
    }
    return spans;
}

}  // namespace

PixelRect StretchPixels(const PixelView& dst, int32_t xd, int32_t yd, int32_t wd, int32_t hd, const PixelView& src,
                        int32_t xs, int32_t ys, int32_t ws, int32_t hs) {
    if (wd <= 0 || hd <= 0 || ws <= 0 || hs <= 0 || !dst.Bits || !src.Bits || src.Width <= 0 || src.Height <= 0)
        return {};
    const PixelRect r{std::max(xd, 0), std::max(yd, 0), static_cast<int32_t>(std::min<int64_t>(int64_t{xd} + wd, dst.Width)),
                      static_cast<int32_t>(std::min<int64_t>(int64_t{yd} + hd, dst.Height))};
    if (r.Empty()) return {};
    const std::vector<Span> columns = Spans(wd, ws), rows = Spans(hd, hs);
    auto at = [&](int64_t x, int64_t y) {
        x = std::clamp<int64_t>(x, 0, src.Width - 1);
        y = std::clamp<int64_t>(y, 0, src.Height - 1);
        return src.Bits[y * src.Stride + x];
    };
    const double area = (static_cast<double>(ws) / wd) * (static_cast<double>(hs) / hd);
    for (int32_t y = r.Top; y < r.Bottom; ++y) {
        const Span& row = rows[static_cast<size_t>(y - yd)];
        uint32_t* out = dst.Bits + static_cast<int64_t>(y) * dst.Stride;
        for (int32_t x = r.Left; x < r.Right; ++x) {
            const Span& column = columns[static_cast<size_t>(x - xd)];
            double sum[4] = {};
            for (size_t j = 0; j < row.weights.size(); ++j)
                for (size_t i = 0; i < column.weights.size(); ++i) {
                    const uint32_t p = at(int64_t{xs} + column.first + static_cast<int64_t>(i),
                                          int64_t{ys} + row.first + static_cast<int64_t>(j));
                    const double w = row.weights[j] * column.weights[i];
                    for (int c = 0; c < 4; ++c) sum[c] += w * (p >> (8 * c) & 0xFF);
                }
            uint32_t pixel = 0;
            for (int c = 0; c < 4; ++c)
                pixel |= static_cast<uint32_t>(std::clamp(std::lround(sum[c] / area), 0L, 255L)) << (8 * c);
            out[x] = pixel;
        }
    }
    return r;
}

PixelSurface::PixelSurface(std::shared_ptr<SurfaceComposer> composer, int32_t w, int32_t h)
    : composer_(std::move(composer)),
      own_(static_cast<size_t>(std::max(w, 0)) * static_cast<size_t>(std::max(h, 0))),
      pixels_{own_.data(), std::max(w, 0), std::max(h, 0), std::max(w, 0)} {
    composer_->Attach(DC(), pixels_);
}

PixelSurface::PixelSurface(std::shared_ptr<SurfaceComposer> composer, PixelView pixels,
                           std::shared_ptr<const void> owner)
    : composer_(std::move(composer)), owner_(std::move(owner)), pixels_(pixels) {
    composer_->Attach(DC(), pixels_);
}

PixelSurface::~PixelSurface() { composer_->Detach(DC()); }

const PixelView& PixelSurface::Pixels() const {
    composer_->Settle();
    return pixels_;
}

void PixelSurface::Clear() {
    composer_->Settle();
    for (int32_t y = 0; y < pixels_.Height; ++y)
        std::fill_n(pixels_.Bits + static_cast<int64_t>(y) * pixels_.Stride, pixels_.Width, 0u);
    composer_->MarkChanged(DC(), {0, 0, pixels_.Width, pixels_.Height});
}

void PixelSurface::DrawPictureDC(DCHandle DhDC, int32_t XD, int32_t YD, int32_t WidD, int32_t HeiD, DCHandle hSrcDC,
                                 int32_t xSrc, int32_t ySrc, int32_t WidSrc, int32_t HeiSrc, uint32_t dwRop,
                                 uint8_t Alpha) {
    if (dwRop != kSrcCopy || DhDC == hSrcDC) return;
    if (WidD == WidSrc && HeiD == HeiSrc) {
        if (Alpha != 255 && EnableAlphaBlending)
            composer_->Blend(DhDC, XD, YD, WidD, HeiD, hSrcDC, xSrc, ySrc, Alpha);
        else
            composer_->Copy(DhDC, XD, YD, WidD, HeiD, hSrcDC, xSrc, ySrc);
        return;
    }
    composer_->Settle();
    const PixelView& to = static_cast<PixelSurface*>(DhDC)->pixels_;
    const PixelView& from = static_cast<PixelSurface*>(hSrcDC)->pixels_;
    if (Alpha != 255 && EnableAlphaBlending) {
        // Stretched first, then blended as a same-size draw.
        if (WidD <= 0 || HeiD <= 0 || int64_t{WidD} * HeiD > int64_t{1} << 26) return;
        std::vector<uint32_t> stretched(static_cast<size_t>(WidD) * static_cast<size_t>(HeiD));
        const PixelView between{stretched.data(), WidD, HeiD, WidD};
        StretchPixels(between, 0, 0, WidD, HeiD, from, xSrc, ySrc, WidSrc, HeiSrc);
        composer_->MarkChanged(DhDC, BlendPixels(to, XD, YD, WidD, HeiD, between, 0, 0, Alpha));
        return;
    }
    composer_->MarkChanged(DhDC, StretchPixels(to, XD, YD, WidD, HeiD, from, xSrc, ySrc, WidSrc, HeiSrc));
}

void PixelSurface::DrawGlyphs(const GlyphDraw* draws, size_t count, int32_t WidSrc, int32_t HeiSrc) {
    ComposeGlyphs(*composer_, *this, EnableAlphaBlending, draws, count, WidSrc, HeiSrc);
}

}  // namespace zarnek
