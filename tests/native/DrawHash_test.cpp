// The same rain on every processor: the draws of a few fixed scenes over a few hundred frames,
// hashed, against the hashes recorded on x86-64. A build for another processor that floors a
// product differently (a fused multiply-add, say) or reads a byte with another sign fails here
// even though its own walks agree with each other.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "RainRun.h"

namespace zarnek {
namespace {

struct Fixed {
    const char* name;
    SaverSettingsRecord s;
    MessageListType messages;
    double W, H;
    uint32_t seed, start, period;
    int frames;
    uint64_t hash;  // recorded on x86-64
};

class Hash {
public:
    void Add(uint64_t v) {
        for (int i = 0; i < 8; ++i) h_ = (h_ ^ ((v >> (8 * i)) & 0xFF)) * 0x100000001B3u;
    }
    void Add(const std::string& text) {
        for (unsigned char c : text) Add(c);
    }
    uint64_t Value() const { return h_; }

private:
    uint64_t h_ = 0xCBF29CE484222325u;
};

uint64_t HashOfRun(const Fixed& f) {
    std::vector<testing::DrawCall> draws;
    testing::SceneRun run(f.s, RunKind{}, f.messages, f.W, f.H, f.seed, &draws);
    Hash h;
    uint32_t now = f.start;
    for (int frame = 0; frame < f.frames && run.Frame(now); ++frame, now += f.period) {
        for (const testing::DrawCall& d : draws) {
            for (int32_t v : {d.XD, d.YD, d.WidD, d.HeiD, d.xSrc, d.ySrc, d.WidSrc, d.HeiSrc, d.alpha})
                h.Add(static_cast<uint32_t>(v));
            h.Add(reinterpret_cast<uintptr_t>(d.src));
        }
        draws.clear();
        h.Add(run.LiveCells());
    }
    h.Add(run.rnd.draws);
    h.Add(run.error);
    return h.Value();
}

const SaverSettingsRecord kDense{.LetterWidth = 4, .LetterHeight = 6, .Volume = 3.0f, .SukaRate = 20,
                                     .ChangeSpeed = 0, .FillRate = 80, .MessageRate = 400, .Destroy = true,
                                     .Character = 5, .CommitSuicide = true};
const SaverSettingsRecord kPlain{.Alpha = false, .MessageRate = 1000, .Character = 10, .LifeLength = 40,
                                     .LifeLengthError = 3, .RowLength = 20, .RowLengthError = 15,
                                     .FromUpperSide = true};

TEST(DrawHash, FixedScenesDrawAsOnX86) {
    const Fixed scenes[] = {
        {"defaults", SaverSettingsRecord{}, {""}, 640, 480, 1, 0xFFFFF000u, 100, 300, 0xf4fd4f3751ee4db7u},
        {"dense", kDense, {"", "WAKE UP", "follow"}, 320, 240, 2, 0x7FFFFF00u, 50, 400, 0x2be2e1965d0db3f5u},
        {"plain", kPlain, {"", "knock, knock"}, 400, 300, 3, 12345, 150, 300, 0x121a25bf800c9356u},
    };
    for (const Fixed& f : scenes) EXPECT_EQ(HashOfRun(f), f.hash) << f.name;
}

}  // namespace
}  // namespace zarnek
