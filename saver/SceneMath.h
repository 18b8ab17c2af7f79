#pragma once
// The numbers of a run that follow from the window size and the settings alone.

#include <cstdint>
#include <new>
#include <string>

#include "common/SaverSettings.h"

namespace zarnek {

// More streams than this are refused as out of memory: the dialog's densest settings on a 4K
// screen need about 250,000.
inline constexpr int64_t kMaxStreams = int64_t{1} << 22;

// The highest stream index for a W x H client. Raises DivisionByZeroError for a zero glyph
// size, OverflowError when a result leaves 32 bits, SubscriptError when it is negative and
// std::bad_alloc when the streams would not fit in memory.
int32_t MaxRowIndexFor(double W, double H, int32_t LetterWidth, int32_t LetterHeight, double Volume,
                       bool Destroy, bool FromUpperSide);

// The client length less its remainder in whole glyphs.
int32_t BufferLength(double clientLength, int32_t letterLength);

// The back buffer (whole glyph cells), its grid, and the glyph strips (the 50 x 8 atlas at the
// glyph size) for a W x H client.
struct SceneGeometry {
    int32_t BuffWid, BuffHei, ColumnCount, LineCount, StripWid, StripHei;
};
SceneGeometry SceneGeometryFor(double W, double H, int32_t LetterWidth, int32_t LetterHeight);

// Raises at once what a scene of a W x H client with the run's settings raises: the errors of
// MaxRowIndexFor and SceneGeometryFor, then DivisionByZeroError for a client without one whole
// glyph cell, which the scene's first stream raises only after its surfaces are made.
void CheckSceneNumbers(double W, double H, const SaverSettingsRecord& run);

// Glyphs of a positive size that are wider or taller than a W x H client: it holds no glyph cell.
bool GlyphsExceed(double W, double H, int32_t LetterWidth, int32_t LetterHeight);

// Where a buffer of `bufferLength` starts in `clientLength` so that it sits in the middle.
int32_t CentringOffset(double clientLength, int32_t bufferLength);

// The character set of a `Character` mask, one byte per glyph code: bit 1 the letters (lower
// case first), 2 the digits, 4 the half-width katakana 166..221, 8 the symbols. Other bits are
// ignored.
std::string MakeCharacters(int32_t Character);

}  // namespace zarnek
