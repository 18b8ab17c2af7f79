#include "linux/JpegImage.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace zarnek {
namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg's errors come back through a long jump: no exception may cross its C frames.
[[noreturn]] void OnError(j_common_ptr info) {
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

// The decoding proper, free of objects with destructors between the jump's two ends. Returns
// false with the library's message on failure.
bool Decode(jpeg_decompress_struct& info, ErrorManager& errors, const unsigned char* data, size_t size,
            JpegImage& image) {
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnError;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_BGRX;  // libjpeg-turbo: the surfaces' byte order straight away
    jpeg_start_decompress(&info);
    image.Width = static_cast<int32_t>(info.output_width);
    image.Height = static_cast<int32_t>(info.output_height);
    image.Pixels.resize(static_cast<size_t>(info.output_width) * info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(image.Pixels.data() +
                                                  static_cast<size_t>(info.output_scanline) * info.output_width);
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

}  // namespace

JpegImage DecodeJpeg(const unsigned char* data, size_t size, const std::string& what) {
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    JpegImage image;
    if (!Decode(info, errors, data, size, image)) throw JpegError("the " + what + " does not decode: " + errors.message);
    for (uint32_t& p : image.Pixels) p &= 0x00FFFFFF;
    return image;
}

}  // namespace zarnek
