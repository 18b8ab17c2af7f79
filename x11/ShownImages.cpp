#include "x11/ShownImages.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <bit>
#include <mutex>
#include <new>

#include "x11/XErrorTrap.h"

namespace zarnek {
namespace {

// Held from a segment's creation until it is marked for removal, and by the end of the process:
// no segment outlives the program, whenever it ends.
std::mutex& SegmentLock() {
    static std::mutex lock;
    return lock;
}

// The layout of an image's data as the program writes it: 3-byte pixels least significant byte
// first, others in the processor's order.
int DataByteOrder(int bytesPerPixel) {
    return bytesPerPixel == 3 || std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
}

}  // namespace

SharedBytes::SharedBytes(size_t size) {
    if (size == 0) return;
    {
        std::lock_guard hold(SegmentLock());
        id_ = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
        if (id_ >= 0) {
            void* at = shmat(id_, nullptr, 0);
            // Gone once both sides let go; Linux lets the server attach it until then.
            shmctl(id_, IPC_RMID, nullptr);
            if (at == reinterpret_cast<void*>(-1))
                id_ = -1;
            else
                data_ = static_cast<uint8_t*>(at);
        }
    }
    if (!data_) {
        own_.reset(new uint8_t[size]());  // storage for pixels of any width
        data_ = own_.get();
    }
}

SharedBytes::~SharedBytes() {
    if (id_ >= 0) shmdt(data_);
}

void SharedBytes::HoldSegmentsForever() { SegmentLock().lock(); }

ShownImages::ShownImages(Display* display, Window window, GC gc, Visual* visual, int depth, const VisualFormat& format,
                         int scanlinePad)
    : display_(display), window_(window), gc_(gc), visual_(visual), depth_(depth), format_(format),
      scanlinePad_(scanlinePad) {}

// Shared memory where the server can attach the segment (a remote one cannot: the attach fails
// with an X error, and one of another byte order reads it otherwise), else the pixels go with
// each copy.
XImage* ShownImages::MakeImage(Image& shown, char* data, unsigned width, unsigned height, int bytesPerLine,
                               int segmentId) {
    const auto depth = static_cast<unsigned>(depth_);
    const int order = DataByteOrder(format_.BytesPerPixel());
    if (segmentId >= 0 && XShmQueryExtension(display_)) {
        XImage* image = XShmCreateImage(display_, visual_, depth, ZPixmap, data, &shown.segment, width, height);
        if (image && (image->byte_order != order || image->bytes_per_line != bytesPerLine)) {
            image->data = nullptr;
            XDestroyImage(image);
            image = nullptr;
        }
        if (image) {
            shown.segment.shmid = segmentId;
            shown.segment.shmaddr = data;
            shown.segment.readOnly = False;
            LastXError() = 0;
            XErrorHandler previous = XSetErrorHandler(RecordXError);
            const bool attached = XShmAttach(display_, &shown.segment);
            XSync(display_, False);
            XSetErrorHandler(previous);
            shown.shared = attached && LastXError() == 0;
            if (shown.shared) return image;
            image->data = nullptr;
            XDestroyImage(image);
        }
    }
    XImage* image = XCreateImage(display_, visual_, depth, ZPixmap, 0, data, width, height, scanlinePad_, bytesPerLine);
    if (image) image->byte_order = order;  // Xlib reorders the bytes for a server that differs
    return image;
}

ShownImages::Image* ShownImages::Bind(const std::shared_ptr<const void>& owner) {
    for (const auto& shown : images_)
        if (shown->pixels == owner) return shown.get();
    auto pixels = std::static_pointer_cast<const SharedPixels>(owner);  // made by the window's SurfaceMaker
    const PixelView view = pixels->View();
    if (view.Width <= 0 || view.Height <= 0) return nullptr;
    const auto w = static_cast<unsigned>(view.Width), h = static_cast<unsigned>(view.Height);
    auto shown = std::make_unique<Image>();
    if (format_.TakesBackBuffer()) {
        shown->image = MakeImage(*shown, reinterpret_cast<char*>(view.Bits), w, h, view.Width * 4,
                                 pixels->Bytes().SegmentId());
    } else {
        // Rows padded as the server pads them, so that a shared image reads them where they are.
        const size_t pad = static_cast<size_t>(scanlinePad_);
        const size_t rowBits = static_cast<size_t>(w) * static_cast<size_t>(format_.BytesPerPixel()) * 8;
        const size_t bytesPerLine = (rowBits + pad - 1) / pad * pad / 8;
        shown->converted = std::make_unique<SharedBytes>(bytesPerLine * h);
        shown->image = MakeImage(*shown, reinterpret_cast<char*>(shown->converted->Data()), w, h,
                                 static_cast<int>(bytesPerLine), shown->converted->SegmentId());
    }
    if (!shown->image) throw std::bad_alloc();
    shown->pixels = pixels;
    images_.push_back(std::move(shown));
    return images_.back().get();
}

void ShownImages::Unbind(Image& shown) {
    if (shown.shared) {
        XShmDetach(display_, &shown.segment);
        XSync(display_, False);
    }
    shown.image->data = nullptr;  // not Xlib's to free
    XDestroyImage(shown.image);
}

void ShownImages::Clear() {
    for (const auto& shown : images_) Unbind(*shown);
    images_.clear();
}

ShownImages::Put ShownImages::Show(PixelSurface& back, int32_t left, int32_t top, bool whole) {
    const Image* shown = Bind(back.Owner());
    if (!shown) return Put::Nothing;
    std::vector<PixelRect> rects = back.TakeChanged();
    if (whole) rects.assign(1, PixelRect{0, 0, shown->image->width, shown->image->height});
    for (const PixelRect& r : rects) {
        if (shown->converted)
            format_.Convert(shown->pixels->View(), r, shown->converted->Data(),
                            static_cast<size_t>(shown->image->bytes_per_line));
        const unsigned w = static_cast<unsigned>(r.Right - r.Left), h = static_cast<unsigned>(r.Bottom - r.Top);
        if (shown->shared)
            XShmPutImage(display_, window_, gc_, shown->image, r.Left, r.Top, left + r.Left, top + r.Top, w, h, False);
        else
            XPutImage(display_, window_, gc_, shown->image, r.Left, r.Top, left + r.Left, top + r.Top, w, h);
    }
    return shown->shared ? Put::Shared : Put::Sent;
}

}  // namespace zarnek
