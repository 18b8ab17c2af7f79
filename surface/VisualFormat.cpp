#include "surface/VisualFormat.h"

#include <bit>

namespace zarnek {
namespace {

// A mask's lowest bit and width, when it is one run of 1 to 16 bits.
std::optional<std::pair<int, int>> Run(uint32_t mask) {
    if (mask == 0) return std::nullopt;
    const int shift = std::countr_zero(mask);
    const int width = std::countr_one(mask >> shift);
    if (width > 16 || (mask >> shift >> width) != 0) return std::nullopt;
    return std::pair{shift, width};
}

// 8 bits to `width`: the top bits, or the 8 bits repeated from the top (0xAB to 10 bits is
// 0b1010101110); c >> 8 is 0, so Fill 8 adds nothing.
template <typename Channel>
Channel ChannelOf(int shift, int width) {
    const auto w = static_cast<uint32_t>(width);
    if (w <= 8) return {0, 8, 8 - w, static_cast<uint32_t>(shift)};
    return {w - 8, 16 - w, 0, static_cast<uint32_t>(shift)};
}

template <typename Pixel, typename Channel>
void ConvertRow(const uint32_t* __restrict in, Pixel* __restrict out, int32_t n, uint32_t opaque, Channel r,
                Channel g, Channel b) {
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t p = in[i];
        const uint32_t cr = p >> 16 & 0xFF, cg = p >> 8 & 0xFF, cb = p & 0xFF;
        out[i] = static_cast<Pixel>(opaque | (((cr << r.Up | cr >> r.Fill) >> r.Down) << r.At) |
                                    (((cg << g.Up | cg >> g.Fill) >> g.Down) << g.At) |
                                    (((cb << b.Up | cb >> b.Fill) >> b.Down) << b.At));
    }
}

}  // namespace

std::optional<VisualFormat> VisualFormat::Of(uint32_t redMask, uint32_t greenMask, uint32_t blueMask, int depth,
                                             int bitsPerPixel) {
    auto red = Run(redMask), green = Run(greenMask), blue = Run(blueMask);
    if (!red || !green || !blue || (redMask & greenMask) || (redMask & blueMask) || (greenMask & blueMask))
        return std::nullopt;
    if (depth < 1 || depth > 32 || (bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32) ||
        depth > bitsPerPixel)
        return std::nullopt;
    const uint32_t planes = depth == 32 ? 0xFFFFFFFFu : (1u << depth) - 1;
    const uint32_t colours = redMask | greenMask | blueMask;
    if ((colours & ~planes) != 0) return std::nullopt;
    VisualFormat f;
    f.channels_ = {ChannelOf<Channel>(red->first, red->second), ChannelOf<Channel>(green->first, green->second),
                   ChannelOf<Channel>(blue->first, blue->second)};
    f.opaque_ = planes & ~colours;
    f.bytes_ = bitsPerPixel / 8;
    f.takesBackBuffer_ = bitsPerPixel == 32 && redMask == 0xFF0000 && greenMask == 0xFF00 && blueMask == 0xFF &&
                         f.opaque_ == 0;
    return f;
}

uint32_t VisualFormat::Pixel(uint32_t rgb) const {
    uint32_t pixel = 0;
    ConvertRow(&rgb, &pixel, 1, opaque_, channels_[0], channels_[1], channels_[2]);
    return pixel;
}

void VisualFormat::Convert(const PixelView& from, const PixelRect& area, uint8_t* to, size_t stride) const {
    const int32_t n = area.Right - area.Left;
    const auto [r, g, b] = channels_;
    for (int32_t y = area.Top; y < area.Bottom; ++y) {
        const uint32_t* in = from.Bits + static_cast<ptrdiff_t>(y) * from.Stride + area.Left;
        uint8_t* out = to + static_cast<size_t>(y) * stride + static_cast<size_t>(area.Left) * bytes_;
        switch (bytes_) {
            case 2:
                ConvertRow(in, reinterpret_cast<uint16_t*>(out), n, opaque_, r, g, b);
                break;
            case 3:
                // Three bytes, least significant first, as the image says it is laid out.
                for (int32_t i = 0; i < n; ++i) {
                    const uint32_t p = Pixel(in[i]);
                    out[3 * i] = static_cast<uint8_t>(p);
                    out[3 * i + 1] = static_cast<uint8_t>(p >> 8);
                    out[3 * i + 2] = static_cast<uint8_t>(p >> 16);
                }
                break;
            default:
                ConvertRow(in, reinterpret_cast<uint32_t*>(out), n, opaque_, r, g, b);
        }
    }
}

}  // namespace zarnek
