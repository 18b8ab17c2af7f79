// The atlases as libjpeg decodes them and StretchPixels stretches them (tools/AtlasDump.h).
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "linux/JpegImage.h"
#include "surface/PixelSurface.h"
#include "tools/AtlasDump.h"

namespace {

using namespace zarnek;

// Fills the role DumpAtlases asks of its Picture: the constructor decodes one atlas, and Stretched
// draws it at a given size.
class Picture {
public:
    Picture(const std::string& path, const std::string& name) : image_(Decode(path, name)) {}

    template <class Write>
    void Stretched(int w, int h, Write write) {
        PixelSurface strip(composer_, w, h);
        // Stretches the whole decoded atlas onto the w x h strip, copying with full opacity (255).
        strip.DrawPictureDC(strip.DC(), 0, 0, w, h, picture_.DC(), 0, 0, image_.Width, image_.Height, kSrcCopy, 255);
        // The strip is destroyed when Stretched returns, so write must use its pixels before then.
        write(strip.Pixels());
    }

private:
    static JpegImage Decode(const std::string& path, const std::string& name) {
        std::ifstream in(path, std::ios::binary);
        const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return DecodeJpeg(bytes.data(), bytes.size(), name);
    }

    JpegImage image_;
    std::shared_ptr<SurfaceComposer> composer_ = std::make_shared<SurfaceComposer>();
    // Declared after image_, so image_ is decoded before picture_ wraps its pixels (row stride =
    // width); reordering these members would wrap an empty image.
    PixelSurface picture_{composer_, {image_.Pixels.data(), image_.Width, image_.Height, image_.Width}, nullptr};
};

}  // namespace

int main(int argc, char** argv) { return DumpAtlases<Picture>(argc, argv); }
