#pragma once
// Decoding pictures (the JPEG glyph atlases among them) with the Windows Imaging Component into
// 32-bit top-down DIB sections.

#include <windows.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "windows/Win32Handles.h"

namespace zarnek {

struct DecodedImage {
    UniqueBitmap Bitmap;
    int32_t Width = 0;
    int32_t Height = 0;
};

// Raised when a picture is missing or does not decode; the text says which and why.
class ImageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

DecodedImage DecodeImageFile(const std::wstring& path);
DecodedImage DecodeImageBytes(const void* data, size_t size, const std::string& what);
// An RCDATA resource of this module.
DecodedImage DecodeImageResource(int resourceId, const std::string& what);

}  // namespace zarnek
