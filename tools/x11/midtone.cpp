// How crisp the glyphs on an X screen are: the share of their ink that is mid-tone. In each glyph
// cell, ink is a pixel brighter than a fifth of the cell's brightest pixel and mid-tone is ink
// below four fifths of it (brightness: the brightest channel); the share is taken over the cells
// with at least a cell's width of ink pixels, all of their ink together. Soft, stretched glyphs
// have much mid-tone, sharp ones little.
//
// usage: midtone CELL_WIDTH CELL_HEIGHT LEFT TOP WIDTH HEIGHT   (the root window of $DISPLAY;
//        the cells start at LEFT, TOP and fill WIDTH x HEIGHT)
// prints: midtone SHARE cells COUNT

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 7) {
        std::fprintf(stderr, "usage: midtone CELL_WIDTH CELL_HEIGHT LEFT TOP WIDTH HEIGHT\n");
        return 2;
    }
    const int cw = std::atoi(argv[1]), ch = std::atoi(argv[2]), left = std::atoi(argv[3]), top = std::atoi(argv[4]),
              width = std::atoi(argv[5]), height = std::atoi(argv[6]);
    if (cw <= 0 || ch <= 0 || width < cw || height < ch) return 2;
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "midtone: cannot open the display\n");
        return 1;
    }
    XImage* image = XGetImage(display, DefaultRootWindow(display), left, top, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image) return 1;
    auto brightness = [&](int x, int y) {
        const unsigned long p = XGetPixel(image, x, y);
        int most = 0;
        for (unsigned long mask : {image->red_mask, image->green_mask, image->blue_mask}) {
            const int shift = __builtin_ctzl(mask), bits = __builtin_popcountl(mask);
            const auto v = static_cast<int>((p & mask) >> shift);
            most = std::max(most, bits >= 8 ? v >> (bits - 8) : v << (8 - bits));
        }
        return most;
    };
    long ink = 0, mid = 0, cells = 0;
    std::vector<int> cell(static_cast<size_t>(cw) * ch);
    for (int cy = 0; cy + ch <= height; cy += ch)
        for (int cx = 0; cx + cw <= width; cx += cw) {
            int brightest = 0;
            for (int y = 0; y < ch; ++y)
                for (int x = 0; x < cw; ++x)
                    brightest = std::max(brightest, cell[static_cast<size_t>(y) * cw + x] = brightness(cx + x, cy + y));
            long cellInk = 0, cellMid = 0;
            for (int v : cell) {
                if (5 * v <= brightest || brightest == 0) continue;
                ++cellInk;
                if (5 * v < 4 * brightest) ++cellMid;
            }
            if (cellInk < cw) continue;
            ink += cellInk;
            mid += cellMid;
            ++cells;
        }
    XDestroyImage(image);
    XCloseDisplay(display);
    std::printf("midtone %.3f cells %ld\n", ink ? static_cast<double>(mid) / ink : 0.0, cells);
    return 0;
}
