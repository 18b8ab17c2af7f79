#include "linux/VisualFormat.h"

#include <bit>
#include <cstring>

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

std::array<uint32_t, 256> Channel(int shift, int width) {
    std::array<uint32_t, 256> table{};
    for (uint32_t v = 0; v < 256; ++v) {
        uint32_t scaled = 0;
        if (width <= 8) {
            scaled = v >> (8 - width);
        } else {
            // 8 bits repeated from the top: 0xAB to 10 bits is 0b1010101110.
            for (int filled = 0; filled < width; filled += 8)
                scaled |= filled + 8 <= width ? v << (width - filled - 8) : v >> (filled + 8 - width);
        }
        table[v] = scaled << shift;
    }
    return table;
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
    f.red_ = Channel(red->first, red->second);
    f.green_ = Channel(green->first, green->second);
    f.blue_ = Channel(blue->first, blue->second);
    f.opaque_ = planes & ~colours;
    f.bytes_ = bitsPerPixel / 8;
    f.takesBackBuffer_ = bitsPerPixel == 32 && redMask == 0xFF0000 && greenMask == 0xFF00 && blueMask == 0xFF &&
                         f.opaque_ == 0;
    return f;
}

void VisualFormat::Convert(const PixelView& from, const PixelRect& area, uint8_t* to, size_t stride) const {
    for (int32_t y = area.Top; y < area.Bottom; ++y) {
        const uint32_t* in = from.Bits + static_cast<ptrdiff_t>(y) * from.Stride + area.Left;
        uint8_t* out = to + static_cast<size_t>(y) * stride + static_cast<size_t>(area.Left) * bytes_;
        const int32_t n = area.Right - area.Left;
        switch (bytes_) {
            case 2:
                for (int32_t i = 0; i < n; ++i) {
                    const auto p = static_cast<uint16_t>(Pixel(in[i]));
                    std::memcpy(out + 2 * i, &p, 2);
                }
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
                for (int32_t i = 0; i < n; ++i) {
                    const uint32_t p = Pixel(in[i]);
                    std::memcpy(out + 4 * i, &p, 4);
                }
        }
    }
}

}  // namespace zarnek
