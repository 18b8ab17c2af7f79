#include "surface/clsDC.h"

#include <vector>

#include "surface/ImageDecoder.h"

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

}  // namespace

clsDC::clsDC() : dc_(CreateCompatibleDC(nullptr)) {
    SetStretchBltMode(dc_.get(), HALFTONE);
}

clsDC::~clsDC() {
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
    // Compatible with the window's device, not with the memory context's monochrome bitmap.
    Select(UniqueBitmap(CreateCompatibleBitmap(AnyDC, Wid, Hei)));
    SetBkMode(dc_.get(), TRANSPARENT);
    BuffWid_ = Wid;
    BuffHei_ = Hei;
}

void clsDC::CreatePicture(const std::wstring& FName) {
    try {
        Select(std::move(DecodeImageFile(FName).Bitmap));
    } catch (const ImageError&) {
        // Like every creation failure: the surface stays without a bitmap and draws nothing.
    }
}

void clsDC::Clear(COLORREF) { PatBlt(dc_.get(), 0, 0, BuffWid_, BuffHei_, BLACKNESS); }

void clsDC::DrawBox(int32_t Left, int32_t Top, int32_t Wid, int32_t Hei, COLORREF, DWORD dwm) {
    PatBlt(dc_.get(), Left, Top, Wid, Hei, dwm);
}

void clsDC::DrawPictureDC(DCHandle DhDC, int32_t XD, int32_t YD, int32_t WidD, int32_t HeiD,
                          DCHandle hSrcDC, int32_t xSrc, int32_t ySrc, int32_t WidSrc, int32_t HeiSrc,
                          uint32_t dwRop, uint8_t Alpha) {
    if (Alpha != 255 && EnableAlphaBlending) {
        if (AlphaBlendFn blend = BoundAlphaBlend()) {
            BLENDFUNCTION f{AC_SRC_OVER, 0, Alpha, 0};
            blend(AsHdc(DhDC), XD, YD, WidD, HeiD, AsHdc(hSrcDC), xSrc, ySrc, WidSrc, HeiSrc, f);
        }
    } else if (WidD == WidSrc && HeiD == HeiSrc) {
        BitBlt(AsHdc(DhDC), XD, YD, WidD, HeiD, AsHdc(hSrcDC), xSrc, ySrc, dwRop);
    } else {
        StretchBlt(AsHdc(DhDC), XD, YD, WidD, HeiD, AsHdc(hSrcDC), xSrc, ySrc, WidSrc, HeiSrc, dwRop);
    }
}

void clsDC::WriteText(int32_t X, int32_t Y, const std::wstring& Message, COLORREF Col) {
    SetTextColor(dc_.get(), Col);
    int bytes = WideCharToMultiByte(CP_ACP, 0, Message.data(), static_cast<int>(Message.size()), nullptr, 0,
                                    nullptr, nullptr);
    std::vector<char> ansi(static_cast<size_t>(bytes) + 1);
    WideCharToMultiByte(CP_ACP, 0, Message.data(), static_cast<int>(Message.size()), ansi.data(), bytes,
                        nullptr, nullptr);
    TextOutA(dc_.get(), X, Y, ansi.data(), bytes);
}

void clsDC::Flip(HDC FrontDC, int32_t Left, int32_t Top) {
    BitBlt(FrontDC, Left, Top, BuffWid_, BuffHei_, dc_.get(), 0, 0, SRCCOPY);
}

PictureBox::PictureBox(DecodedImage image)
    : surface_(std::make_unique<clsDC>()), width_(image.Width), height_(image.Height) {
    surface_->Select(std::move(image.Bitmap));
}

}  // namespace zarnek
