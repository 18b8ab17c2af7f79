#include "windows/clsDC.h"

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

#include "windows/ImageDecoder.h"

namespace zarnek {
namespace {

using AlphaBlendFn = BOOL(WINAPI*)(HDC, int, int, int, int, HDC, int, int, int, int, BLENDFUNCTION);

// Bound at the first blend, so the program also starts where msimg32 is missing.
AlphaBlendFn BoundAlphaBlend() {
    static const AlphaBlendFn fn = [] {
        HMODULE module = LoadLibraryW(L"msimg32.dll");
        return module ? reinterpret_cast<AlphaBlendFn>(reinterpret_cast<void*>(GetProcAddress(module, "AlphaBlend")))
                      : nullptr;
    }();
    return fn;
}

HDC AsHdc(DCHandle dc) { return static_cast<HDC>(dc); }

// A rectangle given by a corner and a size that may be negative.
PixelRect Spanned(int32_t x, int32_t y, int32_t w, int32_t h) {
    auto clamp = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    const int64_t x2 = int64_t{x} + w, y2 = int64_t{y} + h;
    return {clamp(std::min<int64_t>(x, x2)), clamp(std::min<int64_t>(y, y2)), clamp(std::max<int64_t>(x, x2)),
            clamp(std::max<int64_t>(y, y2))};
}

}  // namespace

clsDC::clsDC(std::shared_ptr<SurfaceComposer> composer)
    : composer_(std::move(composer)), dc_(CreateCompatibleDC(nullptr)) {
    SetStretchBltMode(dc_.get(), HALFTONE);
}

clsDC::~clsDC() {
    if (composer_) composer_->Detach(dc_.get());
    // The bitmap can only be deleted once it is out of the context.
    if (hOldObject) SelectObject(dc_.get(), hOldObject);
    hBitmap.reset();
    dc_.reset();
}

void clsDC::Select(UniqueBitmap bitmap) {
    hBitmap = std::move(bitmap);
    hOldObject = SelectObject(dc_.get(), hBitmap.get());
}

void clsDC::CreateBitMap(HWND AnyForm, int32_t Wid, int32_t Hei) {
    WindowDC form(AnyForm);
    CreateBitMap2(form.get(), Wid, Hei);
}

void clsDC::CreateBitMap2(HDC AnyDC, int32_t Wid, int32_t Hei) {
    // 32 bits a pixel like the screen, top-down, so that the program can draw on the pixels too.
    void* bits = nullptr;
    UniqueBitmap bitmap = CreateTopDownDib(AnyDC, Wid, Hei, bits);
    if (bitmap && bits) pixels_ = {static_cast<uint32_t*>(bits), Wid, Hei, Wid};
    Select(std::move(bitmap));
    SetBkMode(dc_.get(), TRANSPARENT);
    BuffWid_ = Wid;
    BuffHei_ = Hei;
    if (composer_ && pixels_.Bits) composer_->Attach(dc_.get(), pixels_);
}

void clsDC::BeforeGdi() const {
    if (composer_) composer_->Settle();
}

void clsDC::AfterGdi(DCHandle DhDC, const PixelRect& r) const {
    if (!composer_) return;
    GdiFlush();
    composer_->MarkChanged(DhDC, r);
}

void clsDC::CreatePicture(const std::wstring& FName) {
    try {
        Select(std::move(DecodeImageFile(FName).Bitmap));
    } catch (const ImageError&) {
        // Like every creation failure: the surface stays without a bitmap and draws nothing.
    }
}

void clsDC::Clear(COLORREF) {
    BeforeGdi();
    PatBlt(dc_.get(), 0, 0, BuffWid_, BuffHei_, BLACKNESS);
    AfterGdi(dc_.get(), {0, 0, BuffWid_, BuffHei_});
}

void clsDC::DrawBox(int32_t Left, int32_t Top, int32_t Wid, int32_t Hei, COLORREF, DWORD dwm) {
    BeforeGdi();
    PatBlt(dc_.get(), Left, Top, Wid, Hei, dwm);
    AfterGdi(dc_.get(), Spanned(Left, Top, Wid, Hei));
}

void clsDC::DrawPictureDC(DCHandle DhDC, int32_t XD, int32_t YD, int32_t WidD, int32_t HeiD,
                          DCHandle hSrcDC, int32_t xSrc, int32_t ySrc, int32_t WidSrc, int32_t HeiSrc,
                          uint32_t dwRop, uint8_t Alpha) {
    const bool sameSize = WidD == WidSrc && HeiD == HeiSrc;
    if (Alpha != 255 && EnableAlphaBlending) {
        if (sameSize && composer_ && composer_->Blend(DhDC, XD, YD, WidD, HeiD, hSrcDC, xSrc, ySrc, Alpha)) return;
        BeforeGdi();
        if (AlphaBlendFn blend = BoundAlphaBlend()) {
            BLENDFUNCTION f{AC_SRC_OVER, 0, Alpha, 0};
            blend(AsHdc(DhDC), XD, YD, WidD, HeiD, AsHdc(hSrcDC), xSrc, ySrc, WidSrc, HeiSrc, f);
        }
    } else if (sameSize) {
        if (dwRop == SRCCOPY && composer_ && composer_->Copy(DhDC, XD, YD, WidD, HeiD, hSrcDC, xSrc, ySrc)) return;
        BeforeGdi();
        BitBlt(AsHdc(DhDC), XD, YD, WidD, HeiD, AsHdc(hSrcDC), xSrc, ySrc, dwRop);
    } else {
        BeforeGdi();
        StretchBlt(AsHdc(DhDC), XD, YD, WidD, HeiD, AsHdc(hSrcDC), xSrc, ySrc, WidSrc, HeiSrc, dwRop);
    }
    AfterGdi(DhDC, Spanned(XD, YD, WidD, HeiD));
}

void clsDC::DrawGlyphs(const GlyphDraw* draws, size_t count, int32_t WidSrc, int32_t HeiSrc) {
    if (composer_)
        ComposeGlyphs(*composer_, *this, EnableAlphaBlending, draws, count, WidSrc, HeiSrc);
    else
        DrawSurface::DrawGlyphs(draws, count, WidSrc, HeiSrc);
}

void clsDC::WriteText(int32_t X, int32_t Y, const std::wstring& Message, COLORREF Col) {
    SetTextColor(dc_.get(), Col);
    int bytes = WideCharToMultiByte(CP_ACP, 0, Message.data(), static_cast<int>(Message.size()), nullptr, 0,
                                    nullptr, nullptr);
    std::vector<char> ansi(static_cast<size_t>(bytes) + 1);
    WideCharToMultiByte(CP_ACP, 0, Message.data(), static_cast<int>(Message.size()), ansi.data(), bytes,
                        nullptr, nullptr);
    BeforeGdi();
    TextOutA(dc_.get(), X, Y, ansi.data(), bytes);
    AfterGdi(dc_.get(), {0, 0, BuffWid_, BuffHei_});  // where the glyphs end is the font's business
}

void clsDC::BeginFrame() {
    if (composer_) composer_->BeginFrame();
}

void clsDC::EndFrame() {
    if (composer_) composer_->EndFrame();
}

void clsDC::DrawInBands(size_t bands, ParallelFor run) {
    if (composer_) composer_->DrawInBands(bands, std::move(run));
}

void clsDC::Flip(HDC FrontDC, int32_t Left, int32_t Top) {
    if (composer_) composer_->TakeChanged(dc_.get());  // all of it is shown now (and drawn first)
    BitBlt(FrontDC, Left, Top, BuffWid_, BuffHei_, dc_.get(), 0, 0, SRCCOPY);
}

void clsDC::FlipChanged(HDC FrontDC, int32_t Left, int32_t Top) {
    if (!composer_) return Flip(FrontDC, Left, Top);
    // A copy per rectangle: a clip region of them costs more to build than the copies (a frame
    // holds a few hundred rectangles, and each one added to a region reworks all of it).
    for (const PixelRect& r : composer_->TakeChanged(dc_.get()))
        BitBlt(FrontDC, Left + r.Left, Top + r.Top, r.Right - r.Left, r.Bottom - r.Top, dc_.get(), r.Left, r.Top,
               SRCCOPY);
}

PictureBox::PictureBox(DecodedImage image)
    : surface_(std::make_unique<clsDC>()), width_(image.Width), height_(image.Height) {
    surface_->Select(std::move(image.Bitmap));
}

}  // namespace zarnek
