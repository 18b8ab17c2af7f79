// The two versions of the walk's scan hold the same answer on random groups of cells and on the
// edges: the tick counter's wrap, negative and extreme intervals, removed cells, every phase bit.

#include "model/CellScan.h"

#include <gtest/gtest.h>

#include <random>

namespace zarnek {
namespace {

struct Group {
    LetterFlags phase[kGroup];
    uint32_t lastChange[kGroup], lifeEnd[kGroup];
    int32_t interval[kGroup];
    ScanInput Input() const { return {phase, lastChange, interval, lifeEnd}; }
};

// Values near the edges that the comparisons turn on, around `near`.
uint32_t Edgy(std::mt19937& g, uint32_t near) {
    static constexpr uint32_t kEdges[] = {0, 1, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu};
    switch (g() % 4) {
        case 0: return kEdges[g() % 5] + (g() % 3) - 1;
        case 1: return near + (g() % 2001) - 1000;
        default: return static_cast<uint32_t>(g());
    }
}

Group RandomGroup(std::mt19937& g, uint32_t now, uint32_t number) {
    Group out;
    for (size_t k = 0; k < kGroup; ++k) {
        out.phase[k] = std::bit_cast<LetterFlags>(static_cast<uint8_t>(g()));  // every phase bit
        out.lastChange[k] = Edgy(g, now);
        out.interval[k] = static_cast<int32_t>(Edgy(g, 0));
        out.lifeEnd[k] = Edgy(g, number);
    }
    return out;
}

#if defined(__SSE2__)
TEST(CellScan, PortableAndSse2Agree) {
    std::mt19937 g(20261213);
    const PhaseMasks masks;
    for (int round = 0; round < 20000; ++round) {
        const uint32_t now = Edgy(g, 0), number = Edgy(g, 0);
        const Group group = RandomGroup(g, now, number);
        ASSERT_EQ(ScanGroupScalar(group.Input(), now, number, masks), ScanGroupSse2(group.Input(), now, number, masks))
            << "round " << round << " now " << now << " walk " << number;
    }
}
#endif

TEST(CellScan, EdgesOfTheFlickerAndLifeTests) {
    const PhaseMasks masks;
    struct Case { uint32_t now, lastChange; int32_t interval; uint32_t number, lifeEnd; uint8_t phase; bool acts, due; };
    LetterFlags removed{}, noChange{}, finished{};
    removed.Removed = true;
    noChange.NoChange = true;
    finished.Finished = true;
    const uint8_t none = 0;
    for (const Case& c : {
             Case{5, 0xFFFFFFFEu, 7, 1, 2, none, true, true},     // 7 ms across the wrap: due
             Case{4, 0xFFFFFFFEu, 7, 1, 2, none, false, false},   // 6 ms: waits
             Case{0, 0x80000002u, INT32_MAX, 1, 2, none, false, false},  // 2^31 - 2 ms: waits
             Case{0, 0x80000001u, INT32_MAX, 1, 2, none, true, true},
             Case{0, 0x80000000u, INT32_MAX, 1, 2, none, true, true},
             Case{0, 0, -1, 1, 2, none, true, true},              // a negative interval is always due
             Case{0, 0, INT32_MIN, 1, 2, Bits(noChange), false, false},
             Case{0, 0, -1, 1, 2, Bits(removed), false, true},    // a gap never acts
             Case{0, 0, 10, 2, 2, none, true, false},             // life out: acts
             Case{0, 0, 10, 0xFFFFFFFFu, 3, none, false, false},  // walk numbers wrap too
             Case{0, 0, 10, 3, 0xFFFFFFFFu, none, true, false},
             Case{0, 0, 10, 1, 2, Bits(finished), true, false},
         }) {
        Group group{};
        for (size_t k = 0; k < kGroup; ++k) {
            group.phase[k] = noChange;  // the other cells wait
            group.lifeEnd[k] = c.number + 1;
        }
        group.phase[5] = std::bit_cast<LetterFlags>(c.phase);
        group.lastChange[5] = c.lastChange;
        group.interval[5] = c.interval;
        group.lifeEnd[5] = c.lifeEnd;
        const GroupMasks m = ScanGroup(group.Input(), c.now, c.number, masks);
        EXPECT_EQ(m, (GroupMasks{uint64_t{c.acts} << 5, uint64_t{c.due} << 5}))
            << c.now << " " << c.lastChange << " " << c.interval << " " << c.number << " " << c.lifeEnd;
        EXPECT_EQ(ScanGroupScalar(group.Input(), c.now, c.number, masks), m);
    }
}

}  // namespace
}  // namespace zarnek
