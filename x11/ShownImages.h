#pragma once
// The back buffers as images the server can read, and their copy to the window: through shared
// memory where the server can attach it, else with the pixels sent along; converted to the
// visual's layout, changed areas only, where the visual does not take the buffer as it is.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "surface/PixelSurface.h"
#include "surface/VisualFormat.h"

namespace zarnek {

// Memory the server can read without a copy: a shared memory segment where one can be had, else
// memory of the program's own. Made without a word to the server: the window attaches it when
// it first shows it.
class SharedBytes {
public:
    explicit SharedBytes(size_t size);
    ~SharedBytes();
    SharedBytes(const SharedBytes&) = delete;
    SharedBytes& operator=(const SharedBytes&) = delete;

    uint8_t* Data() const { return data_; }
    int SegmentId() const { return id_; }

    // Keeps segments from being made from now on, to the end of the process: a process that ends
    // while a segment is made could leave it behind.
    static void HoldSegmentsForever();

private:
    int id_ = -1;
    uint8_t* data_ = nullptr;
    std::unique_ptr<uint8_t[]> own_;
};

// The back buffer's pixels, made on the set-up's surface thread.
class SharedPixels {
public:
    SharedPixels(int32_t width, int32_t height)
        : width_(width), height_(height),
          bytes_(width > 0 && height > 0 ? static_cast<size_t>(width) * static_cast<size_t>(height) * 4 : 0) {}

    PixelView View() const { return {reinterpret_cast<uint32_t*>(bytes_.Data()), width_, height_, width_}; }
    const SharedBytes& Bytes() const { return bytes_; }

private:
    int32_t width_, height_;
    SharedBytes bytes_;
};

// One image per back buffer (several scenes show one each), made at its first showing and kept
// until the buffers go.
class ShownImages {
public:
    ShownImages(Display* display, Window window, GC gc, Visual* visual, int depth, const VisualFormat& format,
                int scanlinePad);
    ~ShownImages() { Clear(); }
    ShownImages(const ShownImages&) = delete;
    ShownImages& operator=(const ShownImages&) = delete;

    enum class Put { Nothing, Shared, Sent };
    // Copies what changed of `back` (a surface over SharedPixels), all of it when `whole`, to
    // (left, top) of the window. A shared image is read when the server carries out the copy:
    // the caller syncs before the buffer changes again. Raises std::bad_alloc.
    Put Show(PixelSurface& back, int32_t left, int32_t top, bool whole);
    // Lets go of every image: the back buffers are about to go.
    void Clear();

private:
    struct Image {
        std::shared_ptr<const SharedPixels> pixels;
        std::unique_ptr<SharedBytes> converted;
        XImage* image = nullptr;
        XShmSegmentInfo segment{};
        bool shared = false;
    };
    Image* Bind(const std::shared_ptr<const void>& owner);
    XImage* MakeImage(Image& shown, char* data, unsigned width, unsigned height, int bytesPerLine, int segmentId);
    void Unbind(Image& shown);

    Display* display_;
    Window window_;
    GC gc_;
    Visual* visual_;
    int depth_;
    VisualFormat format_;
    int scanlinePad_;
    // Held by pointer: Xlib keeps the address of each one's segment.
    std::vector<std::unique_ptr<Image>> images_;
};

}  // namespace zarnek
