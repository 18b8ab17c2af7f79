// The atlases as WIC decodes them and GDI's HALFTONE StretchBlt stretches them (tools/AtlasDump.h).
#include <string>

#include "tools/AtlasDump.h"
#include "windows/ImageDecoder.h"
#include "windows/clsDC.h"

namespace {

using namespace zarnek;

// Holds one decoded image and hands its pixels, stretched to a given size, to a callback.
class Picture {
public:
    // The second argument is not used. The image at path is decoded once, when the object is made.
    Picture(const std::string& path, const std::string&)
        : picture_(DecodeImageFile(std::wstring(path.begin(), path.end()))) {}

    template <class Write>
    void Stretched(int w, int h, Write write) {
        clsDC strip;
        strip.CreateBitMap2(nullptr, w, h);
        strip.DrawPictureDC(strip.DC(), 0, 0, w, h, picture_.DC(), 0, 0, picture_.Width(), picture_.Height(),
                            SRCCOPY, 255);
        // GdiFlush makes GDI finish any batched drawing before the strip's pixels are read.
        GdiFlush();
        write(strip.Pixels());
    }

private:
    PictureBox picture_;
};

}  // namespace

int main(int argc, char** argv) { return DumpAtlases<Picture>(argc, argv); }
