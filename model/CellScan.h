#pragma once
// The walk's first look at a group of cells: which of them act in this frame and whose flicker is
// due. Two versions that must agree bit for bit: a portable one, and one in SSE2 that takes
// sixteen cells at a time without a jump (which cells wait follows no pattern that a branch
// predictor could learn). The build picks SSE2 where the processor has it; defining
// ZARNEK_SCALAR_SCAN forces the portable one.

#include <bit>
#include <cstddef>
#include <cstdint>

#include "model/Letter.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zarnek {

// The walk decides which cells act this many at a time; the store's arrays hold whole groups.
constexpr size_t kGroup = 64;

// The scan reads sixteen cells' phase bits as one register.
static_assert(sizeof(LetterFlags) == 1);

inline uint8_t Bits(LetterFlags flags) { return std::bit_cast<uint8_t>(flags); }

// Phase bits that the walk tests together, made from the fields (their places in the byte are the
// compiler's). Not constants: not every compiler can take bit-fields apart at compile time.
struct PhaseMasks {
    uint8_t busy;       // the cell acts whatever its clock and life
    uint8_t noFlicker;  // a due flicker is not made
    uint8_t removed;
    uint8_t fadeTest, fading;  // the bits of fadeTest are those of fading: a glyph's plain fade
    PhaseMasks() {
        LetterFlags busyBits{}, noFlickerBits{}, removedBits{}, fadeTestBits{}, fadingBits{};
        busyBits.Finished = busyBits.RedrawPending = busyBits.HilightPhase = true;
        noFlickerBits.NoChange = noFlickerBits.Finished = true;
        removedBits.Removed = true;
        fadeTestBits.Finished = fadeTestBits.RedrawPending = fadeTestBits.HilightPhase = fadeTestBits.Attention = true;
        fadingBits.RedrawPending = true;
        busy = Bits(busyBits);
        noFlicker = Bits(noFlickerBits);
        removed = Bits(removedBits);
        fadeTest = Bits(fadeTestBits);
        fading = Bits(fadingBits);
    }
};

// The parts of a group's cells that the scan reads, each from the group's first cell.
struct ScanInput {
    const LetterFlags* phase;
    const uint32_t* lastChange;
    const int32_t* interval;
    const uint32_t* lifeEnd;
};

// Bit k stands for the group's cell k.
struct GroupMasks {
    uint64_t acts, due;
    bool operator==(const GroupMasks&) const = default;
};

// One cell's answer. The flicker test on the wrapping tick counter is that of a signed 64-bit
// comparison: a negative interval is always due, any other when the ticks since the last change,
// taken unsigned, reach it. `now` and `number` are the frame's tick and the walk's number.
inline GroupMasks ScanCell(const ScanInput& in, size_t i, uint32_t now, uint32_t number, const PhaseMasks& m) {
    const uint8_t p = Bits(in.phase[i]);
    const bool waiting = in.interval[i] >= 0 && static_cast<uint32_t>(in.interval[i]) > now - in.lastChange[i];
    // The life has run out from FrameCount - max(Life, 0) - 1 = 0 on.
    const bool young = static_cast<int32_t>(number - in.lifeEnd[i]) < 0;
    const bool flicker = !waiting && (p & m.noFlicker) == 0;
    const bool idle = !flicker && (p & m.busy) == 0 && young;
    return {!idle && (p & m.removed) == 0, flicker};
}

inline GroupMasks ScanGroupScalar(const ScanInput& in, uint32_t now, uint32_t number, const PhaseMasks& m) {
    GroupMasks out{0, 0};
    for (size_t k = 0; k < kGroup; ++k) {
        const GroupMasks cell = ScanCell(in, k, now, number, m);
        out.acts |= uint64_t{cell.acts} << k;
        out.due |= uint64_t{cell.due} << k;
    }
    return out;
}

#if defined(__SSE2__)
namespace sse2 {

inline __m128i Load(const void* at) { return _mm_loadu_si128(static_cast<const __m128i*>(at)); }

// Sixteen 32-bit lane masks (all ones or all zeros) as sixteen byte masks.
inline __m128i Narrow(const __m128i (&m)[4]) {
    return _mm_packs_epi16(_mm_packs_epi32(m[0], m[1]), _mm_packs_epi32(m[2], m[3]));
}

}  // namespace sse2

// ScanCell for sixteen cells to a register.
inline GroupMasks ScanGroupSse2(const ScanInput& in, uint32_t now, uint32_t number, const PhaseMasks& m) {
    using sse2::Load;
    using sse2::Narrow;
    const __m128i zero = _mm_setzero_si128();
    const __m128i sign = _mm_set1_epi32(INT32_MIN);
    const __m128i nowLanes = _mm_set1_epi32(static_cast<int32_t>(now));
    const __m128i numberLanes = _mm_set1_epi32(static_cast<int32_t>(number));
    const __m128i busy = _mm_set1_epi8(static_cast<char>(m.busy));
    const __m128i noFlicker = _mm_set1_epi8(static_cast<char>(m.noFlicker));
    const __m128i removed = _mm_set1_epi8(static_cast<char>(m.removed));
    GroupMasks out{0, 0};
    for (size_t j = 0; j < kGroup; j += 16) {
        __m128i waiting[4], young[4];
        for (size_t q = 0; q < 4; ++q) {
            const size_t i = j + 4 * q;
            const __m128i elapsed = _mm_sub_epi32(nowLanes, Load(in.lastChange + i));
            const __m128i iv = Load(in.interval + i);
            const __m128i above = _mm_cmpgt_epi32(_mm_xor_si128(iv, sign), _mm_xor_si128(elapsed, sign));
            waiting[q] = _mm_andnot_si128(_mm_cmpgt_epi32(zero, iv), above);
            young[q] = _mm_cmpgt_epi32(zero, _mm_sub_epi32(numberLanes, Load(in.lifeEnd + i)));
        }
        const __m128i p = Load(in.phase + j);
        const __m128i calm = _mm_cmpeq_epi8(_mm_and_si128(p, busy), zero);
        const __m128i mayFlicker = _mm_cmpeq_epi8(_mm_and_si128(p, noFlicker), zero);
        const __m128i present = _mm_cmpeq_epi8(_mm_and_si128(p, removed), zero);
        const __m128i flicker = _mm_andnot_si128(Narrow(waiting), mayFlicker);
        const __m128i idle = _mm_andnot_si128(flicker, _mm_and_si128(calm, Narrow(young)));
        out.acts |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(_mm_andnot_si128(idle, present)))} << j;
        out.due |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(flicker))} << j;
    }
    return out;
}
#endif

// The scan of kGroup cells that the walk uses.
inline GroupMasks ScanGroup(const ScanInput& in, uint32_t now, uint32_t number, const PhaseMasks& m) {
#if defined(__SSE2__) && !defined(ZARNEK_SCALAR_SCAN)
    return ScanGroupSse2(in, now, number, m);
#else
    return ScanGroupScalar(in, now, number, m);
#endif
}

}  // namespace zarnek
