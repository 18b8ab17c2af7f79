// Watches a 128 x 128 region of the root window (at the top edge, where streams that fall from
// the top start, or at the centre) and prints how often it changed: frames seen over SECONDS and
// their mean period. Usage: x11_frame_watch SECONDS [top|centre]
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: x11_frame_watch SECONDS [top|centre]\n");
        return 2;
    }
    const double seconds = std::atof(argv[1]);
    const bool top = argc < 3 || std::string(argv[2]) == "top";
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 1;
    const Window root = DefaultRootWindow(d);
    const int x = (DisplayWidth(d, 0) - 128) / 2, y = top ? 0 : (DisplayHeight(d, 0) - 128) / 2;
    using Clock = std::chrono::steady_clock;
    std::vector<char> last;
    int changes = 0;
    Clock::time_point first{}, latest{};
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
        XImage* image = XGetImage(d, root, x, y, 128, 128, AllPlanes, ZPixmap);
        const auto now = Clock::now();
        std::vector<char> pixels(image->data, image->data + image->bytes_per_line * image->height);
        XDestroyImage(image);
        if (!last.empty() && pixels != last) {
            if (changes++ == 0) first = now;
            latest = now;
        }
        last.swap(pixels);
        struct timespec pause{0, 1000000};
        nanosleep(&pause, nullptr);
    }
    const double span = std::chrono::duration<double, std::milli>(latest - first).count();
    std::printf("frames %d mean period %.2f ms\n", changes, changes > 1 ? span / (changes - 1) : 0.0);
    XCloseDisplay(d);
    return 0;
}
