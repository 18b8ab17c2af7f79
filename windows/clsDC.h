#pragma once
// An off-screen drawing surface: a memory device context with one bitmap selected into it.
// Drawing calls report nothing; a context or bitmap that could not be made stays null and the
// draws that use it leave their destination unchanged.
//
// The bitmaps made here are 32-bit top-down DIB sections. Surfaces that share a composer draw
// copies and blends among themselves on their pixels; GDI does everything else and is flushed
// after it drew on such a surface. Whoever draws with GDI on hDC() directly calls GdiFlush
// before the surface's next DrawPictureDC.

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "surface/DrawSurface.h"
#include "surface/SurfaceComposer.h"
#include "windows/ImageDecoder.h"
#include "windows/Win32Handles.h"

namespace zarnek {

class clsDC final : public DrawSurface {
public:
    // Without a composer every draw goes through GDI.
    explicit clsDC(std::shared_ptr<SurfaceComposer> composer = nullptr);
    ~clsDC() override;
    clsDC(const clsDC&) = delete;
    clsDC& operator=(const clsDC&) = delete;

    DCHandle DC() const override { return dc_.get(); }
    HDC hDC() const { return dc_.get(); }
    int32_t BuffWid() const { return BuffWid_; }
    int32_t BuffHei() const { return BuffHei_; }
    // The bitmap's pixels; empty until CreateBitMap or CreateBitMap2 made one.
    const PixelView& Pixels() const { return pixels_; }
    bool EnableAlphaBlending = false;

    // A surface receives one bitmap, from one of these three, right after construction.
    void CreateBitMap(HWND AnyForm, int32_t Wid, int32_t Hei);
    void CreateBitMap2(HDC AnyDC, int32_t Wid, int32_t Hei);
    void CreatePicture(const std::wstring& FName);

    // Always black: the colour is not used.
    void Clear(COLORREF Col);
    // Painted with the context's default brush; the colour is not used.
    void DrawBox(int32_t Left, int32_t Top, int32_t Wid, int32_t Hei, COLORREF Col, DWORD dwm);
    void DrawPictureDC(DCHandle DhDC, int32_t XD, int32_t YD, int32_t WidD, int32_t HeiD,
                       DCHandle hSrcDC, int32_t xSrc, int32_t ySrc, int32_t WidSrc, int32_t HeiSrc,
                       uint32_t dwRop, uint8_t Alpha) override;
    // Through the composer, which takes all of a frame's glyph draws between composing surfaces.
    void DrawGlyphs(const GlyphDraw* draws, size_t count, int32_t WidSrc, int32_t HeiSrc) override;
    void WriteText(int32_t X, int32_t Y, const std::wstring& Message, COLORREF Col);
    // The glyph draws of a frame between composing surfaces may run at its end, in position
    // order and without what a later opaque copy covers; the pixels end the same.
    void BeginFrame() override;
    void EndFrame() override;
    void DrawInBands(size_t bands, ParallelFor run) override;
    // Copies the whole buffer with its top-left corner at (Left, Top) of FrontDC.
    void Flip(HDC FrontDC, int32_t Left, int32_t Top);
    // The same, but only what this class drew since the last flip; everything without a composer.
    void FlipChanged(HDC FrontDC, int32_t Left, int32_t Top);

private:
    friend class PictureBox;
    void Select(UniqueBitmap bitmap);
    // GDI sees the pixels only after every waiting draw ran.
    void BeforeGdi() const;
    // After GDI drew `r` (in DhDC's pixels): let the composer see the pixels and the change.
    void AfterGdi(DCHandle DhDC, const PixelRect& r) const;

    std::shared_ptr<SurfaceComposer> composer_;
    UniqueDC dc_;
    int32_t BuffWid_ = 0;
    int32_t BuffHei_ = 0;
    UniqueBitmap hBitmap;  // declared after dc_: released before the context
    HGDIOBJ hOldObject = nullptr;
    PixelView pixels_;
};

// A hidden picture holder: a decoded picture kept in a memory context so that it can be read.
class PictureBox {
public:
    PictureBox() = default;
    explicit PictureBox(DecodedImage image);
    PictureBox(PictureBox&&) = default;
    PictureBox& operator=(PictureBox&&) = default;

    HDC DC() const { return surface_ ? surface_->hDC() : nullptr; }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }

private:
    std::unique_ptr<clsDC> surface_;
    int32_t width_ = 0, height_ = 0;
};

}  // namespace zarnek
