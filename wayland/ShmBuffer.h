#pragma once
// A buffer of 32-bit pixels in shared memory (memfd) that the compositor reads: what one output
// shows. It is busy from its commit until the compositor releases it; while it is not the one
// shown, the areas in which it differs from the picture shown are kept as stale.

#include <wayland-client.h>

#include <cstdint>
#include <vector>

#include "surface/ChangedArea.h"
#include "surface/PixelComposer.h"
#include "wayland/WaylandHandles.h"

namespace zarnek {

class ShmBuffer {
public:
    // XRGB8888 pixels, black. Raises std::bad_alloc when the memory cannot be had (or the size
    // leaves what the protocol's 32-bit sizes hold).
    ShmBuffer(wl_shm* shm, int32_t width, int32_t height);
    ~ShmBuffer();
    ShmBuffer(const ShmBuffer&) = delete;
    ShmBuffer& operator=(const ShmBuffer&) = delete;

    wl_buffer* Buffer() const { return buffer_.get(); }
    const PixelView& View() const { return view_; }
    int32_t Width() const { return view_.Width; }
    int32_t Height() const { return view_.Height; }

    bool Busy = false;  // committed and not yet released
    // Where it differs from the picture last committed: all of it at first. Kept as tiles, since
    // the rain changes small areas all over the screen, whose bounding box would be all of it.
    ChangedArea Stale;

private:
    WaylandOwned<wl_buffer> buffer_{nullptr, wl_buffer_destroy};
    void* mapping_ = nullptr;
    size_t size_ = 0;
    PixelView view_;
};

// The smallest rectangle holding both.
PixelRect Bounds(const PixelRect& a, const PixelRect& b);
// What both hold.
PixelRect Overlap(const PixelRect& a, const PixelRect& b);

}  // namespace zarnek
