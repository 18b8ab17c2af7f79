#include "surface/PixelComposer.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zarnek {
namespace {

// (v + 127) / 255 without a division, exact for every v up to 255 x 255 + 127.
inline uint32_t DivideRounded255(uint32_t v) {
    v += 127;
    return (v + 1 + (v >> 8)) >> 8;
}

#if defined(__SSE2__)
// Four pixels at a time in 16-bit lanes: v / 255 as the high half of v x 0x8081, shifted by 7,
// exact for every v below 2^16.
struct BlendLanes {
    __m128i zero = _mm_setzero_si128(), a, r, half = _mm_set1_epi16(127);
    __m128i inverse = _mm_set1_epi16(static_cast<short>(0x8081));
    explicit BlendLanes(uint32_t alpha)
        : a(_mm_set1_epi16(static_cast<short>(alpha))), r(_mm_set1_epi16(static_cast<short>(255 - alpha))) {}
    __m128i Lanes(__m128i s, __m128i d) const {
        __m128i v = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(d, r)), half);
        return _mm_srli_epi16(_mm_mulhi_epu16(v, inverse), 7);
    }
    void Four(uint8_t* dst, const uint8_t* src) const {
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst));
        __m128i lo = Lanes(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
        __m128i hi = Lanes(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_packus_epi16(lo, hi));
    }
};
#endif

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

void CopyCell(uint32_t* dst, int32_t dstStride, const uint32_t* src, int32_t srcStride, int32_t w, int32_t h) {
    // The glyph cells of the densest rain are 4 pixels wide: one 16-byte move a row.
    if (w == 4) {
        for (int32_t y = 0; y < h; ++y, dst += dstStride, src += srcStride) std::memcpy(dst, src, 16);
        return;
    }
    const size_t bytes = static_cast<size_t>(w) * 4;
    for (int32_t y = 0; y < h; ++y, dst += dstStride, src += srcStride) std::memcpy(dst, src, bytes);
}

void BlendCell(uint32_t* dst, int32_t dstStride, const uint32_t* src, int32_t srcStride, int32_t w, int32_t h,
               uint8_t alpha) {
#if defined(__SSE2__)
    if (w == 4) {
        const BlendLanes lanes(alpha);
        for (int32_t y = 0; y < h; ++y, dst += dstStride, src += srcStride)
            lanes.Four(reinterpret_cast<uint8_t*>(dst), reinterpret_cast<const uint8_t*>(src));
        return;
    }
#endif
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
