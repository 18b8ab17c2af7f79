// A stand-in for libXinerama.so.1 that reports the heads listed in the file named by
// ZARNEK_HEADS_FILE, so that one large virtual X screen shows Wine several monitors. The file
// holds one head per word, as WIDTHxHEIGHT+X+Y; Wine makes the first head the primary monitor.
// It is read at every query, so a process started after the file changes sees the new layout.

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct ScreenInfo {  // XineramaScreenInfo
    int screen_number;
    short x_org, y_org, width, height;
};

std::vector<ScreenInfo> ReadHeads() {
    std::vector<ScreenInfo> heads;
    const char* path = std::getenv("ZARNEK_HEADS_FILE");
    FILE* file = path ? std::fopen(path, "r") : nullptr;
    if (!file) return heads;
    int w, h, x, y;
    while (std::fscanf(file, " %dx%d%d%d", &w, &h, &x, &y) == 4)
        heads.push_back({static_cast<int>(heads.size()), static_cast<short>(x), static_cast<short>(y),
                         static_cast<short>(w), static_cast<short>(h)});
    std::fclose(file);
    return heads;
}

}  // namespace

extern "C" {

int XineramaQueryExtension(void*, int* eventBase, int* errorBase) {
    *eventBase = *errorBase = 0;
    return !ReadHeads().empty();
}

int XineramaQueryVersion(void*, int* major, int* minor) {
    *major = 1;
    *minor = 1;
    return 1;
}

int XineramaIsActive(void*) { return !ReadHeads().empty(); }

// The caller releases the array with XFree, which is free().
ScreenInfo* XineramaQueryScreens(void*, int* count) {
    std::vector<ScreenInfo> heads = ReadHeads();
    *count = static_cast<int>(heads.size());
    if (heads.empty()) return nullptr;
    auto* copy = static_cast<ScreenInfo*>(std::malloc(heads.size() * sizeof(ScreenInfo)));
    if (!copy) {
        *count = 0;
        return nullptr;
    }
    for (size_t i = 0; i < heads.size(); ++i) copy[i] = heads[i];
    return copy;
}

}  // extern "C"
