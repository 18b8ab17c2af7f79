// Writes the two glyph atlases as the program decodes them and the glyph strips it stretches
// from them at a few glyph sizes, as raw 32-bit pixels (blue first): on Windows through WIC and
// GDI's HALFTONE stretch, natively through libjpeg and the area-averaging stretch, so that
// tools/compare_atlases.sh can set the two side by side.
// usage: atlas_dump NORMAL.jpg HILIGHT.jpg OUTDIR
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#ifdef _WIN32
#include "surface/ImageDecoder.h"
#include "surface/clsDC.h"
#else
#include "linux/JpegImage.h"
#include "surface/PixelSurface.h"
#endif

namespace {

constexpr int kSizes[][2] = {{16, 16}, {4, 4}, {8, 8}, {10, 12}, {24, 24}, {32, 32}};

void Write(const std::string& path, const uint32_t* pixels, int w, int h, int stride) {
    std::ofstream out(path, std::ios::binary);
    for (int y = 0; y < h; ++y) out.write(reinterpret_cast<const char*>(pixels + static_cast<size_t>(y) * stride), w * 4);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: atlas_dump NORMAL.jpg HILIGHT.jpg OUTDIR\n");
        return 2;
    }
    using namespace zarnek;
    const std::string outdir = argv[3];
    for (int which = 1; which <= 2; ++which) {
        const std::string name = which == 1 ? "normal" : "hilight";
#ifdef _WIN32
        const std::string path = argv[which];
        PictureBox picture(DecodeImageFile(std::wstring(path.begin(), path.end())));
        const int width = picture.Width(), height = picture.Height();
#else
        std::ifstream in(argv[which], std::ios::binary);
        const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        JpegImage image = DecodeJpeg(bytes.data(), bytes.size(), name);
        auto composer = std::make_shared<SurfaceComposer>();
        PixelSurface picture(composer, {image.Pixels.data(), image.Width, image.Height, image.Width}, nullptr);
        const int width = image.Width, height = image.Height;
#endif
        for (const auto& size : kSizes) {
            const int w = 50 * size[0], h = 8 * size[1];
#ifdef _WIN32
            clsDC strip;
            strip.CreateBitMap2(nullptr, w, h);
            strip.DrawPictureDC(strip.DC(), 0, 0, w, h, picture.DC(), 0, 0, width, height, SRCCOPY, 255);
            GdiFlush();
#else
            PixelSurface strip(composer, w, h);
            strip.DrawPictureDC(strip.DC(), 0, 0, w, h, picture.DC(), 0, 0, width, height, kSrcCopy, 255);
#endif
            const PixelView& p = strip.Pixels();
            Write(outdir + "/" + name + "_" + std::to_string(size[0]) + "x" + std::to_string(size[1]) + ".raw", p.Bits,
                  w, h, p.Stride);
        }
    }
    return 0;
}
