#pragma once
// The two glyph atlases as JPEG bytes, embedded at build time from assets/.

#include <cstddef>

namespace zarnek {

extern const unsigned char kNormalAtlas[];
extern const size_t kNormalAtlasSize;
extern const unsigned char kHilightAtlas[];
extern const size_t kHilightAtlasSize;

}  // namespace zarnek
