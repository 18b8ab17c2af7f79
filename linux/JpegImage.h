#pragma once
// JPEG pictures (the glyph atlases) decoded with libjpeg-turbo into 32-bit pixels, blue in the
// lowest byte, as the surfaces hold them.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace zarnek {

struct JpegImage {
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint32_t> Pixels;  // top-down, Width to a row
};

class JpegError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Raises JpegError, naming `what`, when the bytes are not a picture libjpeg decodes.
JpegImage DecodeJpeg(const unsigned char* data, size_t size, const std::string& what);

}  // namespace zarnek
