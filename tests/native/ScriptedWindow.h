#pragma once
// Parts of the scripted windows that drive the run driver in its tests and its fuzz target.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include "saver/Scene.h"
#include "surface/PixelSurface.h"

namespace zarnek {

// A back buffer that draws on a PixelSurface; a test's subclass adds what it watches (a gate that
// holds a frame on the worker, a count of the buffers alive) around the frame's ends.
class ForwardingSurface : public DrawSurface {
public:
    explicit ForwardingSurface(std::shared_ptr<PixelSurface> inner) : inner_(std::move(inner)) {}

    DCHandle DC() const override { return inner_->DC(); }
    void DrawPictureDC(DCHandle DhDC, int32_t XD, int32_t YD, int32_t WidD, int32_t HeiD, DCHandle hSrcDC,
                       int32_t xSrc, int32_t ySrc, int32_t WidSrc, int32_t HeiSrc, uint32_t dwRop,
                       uint8_t Alpha) override {
        inner_->DrawPictureDC(DhDC, XD, YD, WidD, HeiD, hSrcDC, xSrc, ySrc, WidSrc, HeiSrc, dwRop, Alpha);
    }
    void DrawGlyphs(const GlyphDraw* draws, size_t count, int32_t WidSrc, int32_t HeiSrc) override {
        inner_->DrawGlyphs(draws, count, WidSrc, HeiSrc);
    }
    void BeginFrame() override { inner_->BeginFrame(); }
    void EndFrame() override { inner_->EndFrame(); }
    void DrawInBands(size_t bands, ParallelFor run) override { inner_->DrawInBands(bands, std::move(run)); }

    // What a window shows, read as a window reads it: a hash of every xStep-th pixel of every
    // yStep-th row, enough to meet a running frame's writes.
    uint32_t Checksum(int32_t xStep = 1, int32_t yStep = 1) const {
        const PixelView& p = inner_->Pixels();
        uint32_t sum = 0;
        for (int32_t y = 0; y < p.Height; y += yStep)
            for (int32_t x = 0; x < p.Width; x += xStep) sum = sum * 31 + p.Bits[y * p.Stride + x];
        return sum;
    }

private:
    std::shared_ptr<PixelSurface> inner_;
};

// A scene's surfaces on pixels of their own, the back buffer wrapped by `wrap`; the strips hold
// pixels that differ from each other, so that every glyph drawn, and where, shows in the buffer.
inline SceneSurfaces PixelSurfaces(const SceneGeometry& g, const SaverSettingsRecord& run,
                                   const std::function<std::shared_ptr<DrawSurface>(std::shared_ptr<PixelSurface>)>& wrap,
                                   std::shared_ptr<SurfaceComposer> composer = std::make_shared<SurfaceComposer>()) {
    auto back = std::make_shared<PixelSurface>(composer, g.BuffWid, g.BuffHei);
    back->EnableAlphaBlending = run.Alpha;
    auto hilight = std::make_shared<PixelSurface>(composer, g.StripWid, g.StripHei);
    auto normal = std::make_shared<PixelSurface>(composer, g.StripWid, g.StripHei);
    uint32_t v = 0x123457;
    for (const PixelSurface* strip : {hilight.get(), normal.get()}) {
        const PixelView& p = strip->Pixels();
        for (int32_t y = 0; y < p.Height; ++y)
            for (int32_t x = 0; x < p.Width; ++x) p.Bits[y * p.Stride + x] = v = v * 1103515245u + 12345u;
    }
    return {wrap(back), hilight, normal};
}

// What the worker's Wake leaves for the window's wait.
class WakeLatch {
public:
    void Set() {
        std::lock_guard hold(lock_);
        set_ = true;
        changed_.notify_one();
    }
    // Waits until it is set, at most `timeout`, and clears it: false when the time ran out.
    bool Take(std::chrono::milliseconds timeout) {
        std::unique_lock hold(lock_);
        const bool set = changed_.wait_for(hold, timeout, [&] { return set_; });
        set_ = false;
        return set;
    }
    void Clear() {
        std::lock_guard hold(lock_);
        set_ = false;
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    bool set_ = false;
};

}  // namespace zarnek
