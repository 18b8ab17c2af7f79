// Set-up time and memory of the glyph strips that the Linux program makes for a scene, at the
// cell sizes given: both strips (normal and highlight) as AtlasGlyphs draws them, with the
// pictures' look and with a colour and own letters; cells larger than 16 x 16 are drawn from fonts.
//
// usage: glyph_strips CELL...   (e.g. glyph_strips 16 64 256)
// prints per cell size and look: the milliseconds of both strips, their bytes, and the growth of
// the process's peak memory while they were made (strips included).

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "common/GlyphCodes.h"
#include "common/LetterColors.h"
#include "linux/AtlasGlyphs.h"
#include "surface/PixelSurface.h"

namespace {

// The process's peak resident memory, as Linux reports it.
long PeakKiB() {
    std::ifstream status("/proc/self/status");
    std::string field;
    long kib = 0;
    while (status >> field)
        if (field == "VmHWM:" && status >> kib) break;
    return kib;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace zarnek;
    const std::string own = "ЖЗИЙ漢字01ｱｲ";
    const AtlasGlyphs plain;
    const AtlasGlyphs looked(GlyphCodes(own, {}), ParseRgb("#FFB000"));
    std::printf("%6s %-28s %10s %10s %12s\n", "cell", "look", "ms", "strip MB", "peak +MB");
    for (int i = 1; i < argc; ++i) {
        const int32_t cell = std::atoi(argv[i]);
        if (cell < 1 || cell > 512) return 2;
        for (const auto& [name, glyphs] :
             {std::pair{std::string("pictures' look"), &plain}, std::pair{std::string("#FFB000, 10 own letters"), &looked}}) {
            auto composer = std::make_shared<SurfaceComposer>();
            const long before = PeakKiB();
            const auto start = std::chrono::steady_clock::now();
            PixelSurface normal(composer, 50 * cell, 8 * cell), hilight(composer, 50 * cell, 8 * cell);
            glyphs->DrawStrip(hilight, 50 * cell, 8 * cell, true, composer);
            glyphs->DrawStrip(normal, 50 * cell, 8 * cell, false, composer);
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            const double bytes = 2.0 * 50 * cell * 8 * cell * 4;
            std::printf("%6d %-28s %10.1f %10.1f %12.1f\n", cell, std::string(name).substr(0, 28).c_str(), ms,
                        bytes / 1e6, (PeakKiB() - before) / 1024.0);
        }
    }
    return 0;
}
