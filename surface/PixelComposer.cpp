#include "surface/PixelComposer.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace zarnek {
namespace {

// (v + 127) / 255 without a division, exact for every v up to 255 x 255 + 127.
inline uint32_t DivideRounded255(uint32_t v) {
    v += 127;
    return (v + 1 + (v >> 8)) >> 8;
}

void BlendRow(uint8_t* dst, const uint8_t* src, int32_t bytes, uint32_t alpha) {
    const uint32_t rest = 255 - alpha;
    int32_t i = 0;
#if defined(__SSE2__)
    const BlendLanes lanes(alpha);
    for (; i + 16 <= bytes; i += 16) lanes.Four(dst + i, src + i);
#endif
    for (; i < bytes; ++i) dst[i] = static_cast<uint8_t>(DivideRounded255(src[i] * alpha + dst[i] * rest));
}

}  // namespace

bool SourceInside(const PixelView& src, int32_t xs, int32_t ys, int32_t w, int32_t h) {
    return xs >= 0 && ys >= 0 && w >= 0 && h >= 0 && int64_t{xs} + w <= src.Width && int64_t{ys} + h <= src.Height;
}

PixelRect CopyTarget(const PixelView& dst, int32_t xd, int32_t yd, int32_t w, int32_t h, const PixelView& src,
                     int32_t xs, int32_t ys) {
    if (w <= 0 || h <= 0) return {};
    // In 64 bits: positions far outside either surface must not wrap into it.
    const int64_t dx = int64_t{xd} - xs, dy = int64_t{yd} - ys;
    int64_t left = std::max({int64_t{xd}, int64_t{0}, dx});
    int64_t top = std::max({int64_t{yd}, int64_t{0}, dy});
    int64_t right = std::min({int64_t{xd} + w, int64_t{dst.Width}, int64_t{src.Width} + dx});
    int64_t bottom = std::min({int64_t{yd} + h, int64_t{dst.Height}, int64_t{src.Height} + dy});
    if (left >= right || top >= bottom) return {};
    return {static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right),
            static_cast<int32_t>(bottom)};
}

PixelRect CopyPixels(const PixelView& dst, int32_t xd, int32_t yd, int32_t w, int32_t h, const PixelView& src,
                     int32_t xs, int32_t ys) {
    const PixelRect r = CopyTarget(dst, xd, yd, w, h, src, xs, ys);
    if (r.Empty()) return r;
    const size_t bytes = static_cast<size_t>(r.Right - r.Left) * 4;
    uint32_t* d = dst.Bits + static_cast<std::ptrdiff_t>(r.Top) * dst.Stride + r.Left;
    const uint32_t* s = src.Bits + (static_cast<std::ptrdiff_t>(r.Top) - yd + ys) * src.Stride + (r.Left - xd + xs);
    for (int32_t y = r.Top; y < r.Bottom; ++y, d += dst.Stride, s += src.Stride) std::memmove(d, s, bytes);
    return r;
}

void BlendCellRows(uint32_t* dst, int32_t dstStride, const uint32_t* src, int32_t srcStride, int32_t w, int32_t h,
                   uint8_t alpha) {
    for (int32_t y = 0; y < h; ++y, dst += dstStride, src += srcStride)
        BlendRow(reinterpret_cast<uint8_t*>(dst), reinterpret_cast<const uint8_t*>(src), w * 4, alpha);
}

PixelRect BlendPixels(const PixelView& dst, int32_t xd, int32_t yd, int32_t w, int32_t h, const PixelView& src,
                      int32_t xs, int32_t ys, uint8_t alpha) {
    if (!SourceInside(src, xs, ys, w, h)) return {};
    const PixelRect r = CopyTarget(dst, xd, yd, w, h, src, xs, ys);
    if (r.Empty()) return r;
    const int32_t bytes = (r.Right - r.Left) * 4;
    uint32_t* d = dst.Bits + static_cast<std::ptrdiff_t>(r.Top) * dst.Stride + r.Left;
    const uint32_t* s = src.Bits + (static_cast<std::ptrdiff_t>(r.Top) - yd + ys) * src.Stride + (r.Left - xd + xs);
    for (int32_t y = r.Top; y < r.Bottom; ++y, d += dst.Stride, s += src.Stride)
        BlendRow(reinterpret_cast<uint8_t*>(d), reinterpret_cast<const uint8_t*>(s), bytes, alpha);
    return r;
}

}  // namespace zarnek
