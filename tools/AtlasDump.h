#pragma once
// Writes the two glyph atlases as the program decodes them and the glyph strips it stretches
// from them at a few glyph sizes, as raw 32-bit pixels (blue first): on Windows through WIC and
// GDI's HALFTONE stretch, natively through libjpeg and the area-averaging stretch, so that
// tools/compare_atlases.sh can set the two side by side. Each system's atlas_dump gives the
// decoding and the stretch.
// usage: atlas_dump NORMAL.jpg HILIGHT.jpg OUTDIR

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "surface/PixelComposer.h"

namespace zarnek {

// `Picture(path, name)` decodes an atlas; `picture.Stretched(w, h, write)` hands `write` the
// picture stretched to w x h.
template <class Picture>
int DumpAtlases(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: atlas_dump NORMAL.jpg HILIGHT.jpg OUTDIR\n");
        return 2;
    }
    constexpr int kSizes[][2] = {{16, 16}, {4, 4}, {8, 8}, {10, 12}, {24, 24}, {32, 32}};
    const std::string outdir = argv[3];
    for (int which = 1; which <= 2; ++which) {
        const std::string name = which == 1 ? "normal" : "hilight";
        Picture picture(argv[which], name);
        for (const auto& size : kSizes) {
            const int w = 50 * size[0], h = 8 * size[1];
            picture.Stretched(w, h, [&](const PixelView& p) {
                std::ofstream out(outdir + "/" + name + "_" + std::to_string(size[0]) + "x" +
                                      std::to_string(size[1]) + ".raw",
                                  std::ios::binary);
                for (int y = 0; y < h; ++y)
                    out.write(reinterpret_cast<const char*>(p.Bits + static_cast<size_t>(y) * p.Stride), w * 4);
            });
        }
    }
    return 0;
}

}  // namespace zarnek
