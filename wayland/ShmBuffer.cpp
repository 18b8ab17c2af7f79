/*
 * Makes a buffer of XRGB8888 pixels that the compositor reads, and measures rectangles. A memfd of
 * width×4×height bytes is mapped for writing, then handed to the compositor through a pool that
 * lives only in the constructor and yields one wl_buffer. The release event clears Busy.
 */
#include "wayland/ShmBuffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <new>

namespace zarnek {
namespace {

// A file descriptor closed when the buffer's pool has its own.
class OwnedFd {
public:
    // Closes the descriptor on leaving the constructor, on each throw as well as after the pool is
    // made.
    explicit OwnedFd(int fd) : fd_(fd) {}
    ~OwnedFd() {
        if (fd_ >= 0) close(fd_);
    }
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

PixelRect Bounds(const PixelRect& a, const PixelRect& b) {
    if (a.Empty()) return b;
    if (b.Empty()) return a;
    return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right), std::max(a.Bottom, b.Bottom)};
}

PixelRect Overlap(const PixelRect& a, const PixelRect& b) {
    return {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right), std::min(a.Bottom, b.Bottom)};
}

ShmBuffer::ShmBuffer(wl_shm* shm, int32_t width, int32_t height) {
    // Computed in 64 bits before the INT32_MAX check: 1920 wide gives a stride of 7680 and, at
    // 1080 high, 8294400 bytes.
    const int64_t stride = int64_t{width} * 4, size = stride * height;
    if (width <= 0 || height <= 0 || size > INT32_MAX) throw std::bad_alloc();
    OwnedFd fd(memfd_create("zarnekstyle", MFD_CLOEXEC));
    if (fd.Get() < 0 || ftruncate(fd.Get(), size) != 0) throw std::bad_alloc();
    void* mapping = mmap(nullptr, static_cast<size_t>(size), PROT_READ | PROT_WRITE, MAP_SHARED, fd.Get(), 0);
    if (mapping == MAP_FAILED) throw std::bad_alloc();
    mapping_ = mapping;
    size_ = static_cast<size_t>(size);
    view_ = {static_cast<uint32_t*>(mapping), width, height, width};
    // Everything starts stale.
    Stale = ChangedArea(width, height);
    Stale.MarkAll();
    WaylandOwned<wl_shm_pool> pool(wl_shm_create_pool(shm, fd.Get(), static_cast<int32_t>(size)), wl_shm_pool_destroy);
    buffer_.reset(wl_shm_pool_create_buffer(pool.get(), 0, width, height, static_cast<int32_t>(stride),
                                            WL_SHM_FORMAT_XRGB8888));
    // `this` is the listener's data, so the object must stay where it is made.
    static const wl_buffer_listener released = {
        .release = [](void* self, wl_buffer*) { static_cast<ShmBuffer*>(self)->Busy = false; },
    };
    wl_buffer_add_listener(buffer_.get(), &released, this);
}

ShmBuffer::~ShmBuffer() {
    // The wl_buffer goes before the memory it reads is unmapped.
    buffer_.reset();
    if (mapping_) munmap(mapping_, size_);
}

}  // namespace zarnek
