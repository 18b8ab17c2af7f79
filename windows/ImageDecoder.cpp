/*
 * Three entry points (a file, bytes in memory, an RCDATA resource) each get a WIC imaging factory,
 * make a decoder from their source and hand it to Convert. Convert takes the first frame, converts
 * it to 32-bit BGR and copies the pixels into a new top-down DIB section. A resource goes through
 * DecodeImageBytes, so both in-memory paths share one decoder set-up. Every failing step raises
 * ImageError naming the picture, the step and the HRESULT, and ComRef releases whatever COM
 * objects were made before the throw.
 */
#include "windows/ImageDecoder.h"

#include <wincodec.h>

#include <cstdio>

namespace zarnek {
namespace {

// Owns one COM reference: put() hands its slot to a creating call, and the destructor releases it.
// Moving hands it over and copying is refused, so each reference is released once.
template <typename T>
class ComRef {
public:
    ComRef() = default;
    ~ComRef() {
        if (p_) p_->Release();
    }
    ComRef(ComRef&& other) noexcept : p_(other.p_) { other.p_ = nullptr; }
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    T** put() { return &p_; }
    T* operator->() const { return p_; }
    T* get() const { return p_; }

private:
    T* p_ = nullptr;
};

// COM is initialised for the thread once and stays so for the process's life.
void EnsureCom() {
    // The static makes this run on the first call only. Its result is dropped, so a failure to
    // initialise shows up later, when the factory cannot be created.
    static const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    (void)init;
}

[[noreturn]] void Fail(const std::string& what, const char* step, HRESULT hr) {
    char code[16];
    // The cast prints a negative HRESULT as its eight hex digits; 16 bytes holds "0x", eight
    // digits and the terminator.
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(hr));
    throw ImageError(what + ": " + step + " failed (" + code + ")");
}

ComRef<IWICImagingFactory> Factory(const std::string& what) {
    EnsureCom();
    ComRef<IWICImagingFactory> factory;
    HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IWICImagingFactory, reinterpret_cast<void**>(factory.put()));
    if (FAILED(hr)) Fail(what, "starting the image decoder", hr);
    return factory;
}

DecodedImage Convert(IWICImagingFactory* factory, IWICBitmapDecoder* decoder, const std::string& what) {
    ComRef<IWICBitmapFrameDecode> frame;
    // Only the first frame is read; any later frames of a picture are ignored.
    HRESULT hr = decoder->GetFrame(0, frame.put());
    if (FAILED(hr)) Fail(what, "reading the picture", hr);
    ComRef<IWICFormatConverter> converter;
    hr = factory->CreateFormatConverter(converter.put());
    // The converter is initialised only if it was made, and both failures share one message.
    if (SUCCEEDED(hr))
        hr = converter->Initialize(frame.get(), GUID_WICPixelFormat32bppBGR, WICBitmapDitherTypeNone,
                                   nullptr, 0.0, WICBitmapPaletteTypeCustom);
    if (FAILED(hr)) Fail(what, "converting the picture", hr);
    UINT w = 0, h = 0;
    converter->GetSize(&w, &h);
    // A side of zero or over 32768 is refused before any memory is taken for the bitmap.
    if (w == 0 || h == 0 || w > 32768 || h > 32768) throw ImageError(what + ": the picture has no usable size");

    void* bits = nullptr;
    DecodedImage image;
    // Top-down, as WIC delivers the rows.
    image.Bitmap = CreateTopDownDib(nullptr, static_cast<int32_t>(w), static_cast<int32_t>(h), bits);
    if (!image.Bitmap) throw ImageError(what + ": no memory for the picture");
    // A 32-bit row needs no padding, so the stride is w * 4: a 100 x 50 picture copies rows of 400
    // bytes into 20000.
    hr = converter->CopyPixels(nullptr, w * 4, w * h * 4, static_cast<BYTE*>(bits));
    if (FAILED(hr)) Fail(what, "decoding the picture", hr);
    image.Width = static_cast<int32_t>(w);
    image.Height = static_cast<int32_t>(h);
    return image;
}

}  // namespace

DecodedImage DecodeImageFile(const std::wstring& path) {
    // Every error raised for a file begins with this name, e.g. "picture file: opening the file
    // failed (0x...)".
    std::string what = "picture file";
    auto factory = Factory(what);
    ComRef<IWICBitmapDecoder> decoder;
    HRESULT hr = factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ,
                                                    WICDecodeMetadataCacheOnDemand, decoder.put());
    if (FAILED(hr)) Fail(what, "opening the file", hr);
    return Convert(factory.get(), decoder.get(), what);
}

DecodedImage DecodeImageBytes(const void* data, size_t size, const std::string& what) {
    auto factory = Factory(what);
    ComRef<IWICStream> stream;
    HRESULT hr = factory->CreateStream(stream.put());
    if (SUCCEEDED(hr))
        hr = stream->InitializeFromMemory(static_cast<BYTE*>(const_cast<void*>(data)), static_cast<DWORD>(size));
    if (FAILED(hr)) Fail(what, "reading the picture data", hr);
    ComRef<IWICBitmapDecoder> decoder;
    hr = factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.put());
    if (FAILED(hr)) Fail(what, "recognising the picture", hr);
    return Convert(factory.get(), decoder.get(), what);
}

DecodedImage DecodeImageResource(int resourceId, const std::string& what) {
    // A null module is the program's own. The locked data needs no freeing and stays valid while
    // the module is loaded.
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(resourceId), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
    HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data) throw ImageError(what + ": the picture is missing from the program file");
    return DecodeImageBytes(data, SizeofResource(nullptr, found), what);
}

}  // namespace zarnek
