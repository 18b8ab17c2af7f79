#include "surface/PixelComposer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <random>
#include <vector>

#include "surface/SurfaceComposer.h"

namespace zarnek {
namespace {

struct Pixels {
    std::vector<uint32_t> bits;
    PixelView view;
    Pixels(int32_t w, int32_t h, uint32_t fill = 0) : bits(static_cast<size_t>(w) * h, fill), view{bits.data(), w, h, w} {}
    uint32_t At(int x, int y) const { return bits[static_cast<size_t>(y) * view.Width + x]; }
};

// Every source byte over every destination byte at every opacity, against the formula in reals.
TEST(PixelComposer, BlendRoundsEveryByteToTheNearest) {
    Pixels src(256, 1), dst(256, 1);
    for (uint32_t s = 0; s < 256; ++s) src.bits[s] = s * 0x01010101u;
    for (int a = 0; a < 256; ++a)
        for (uint32_t d = 0; d < 256; ++d) {
            std::fill(dst.bits.begin(), dst.bits.end(), d * 0x01010101u);
            // Widths that are not a multiple of four pixels: whole vectors and the bytes after them.
            BlendPixels(dst.view, 0, 0, 253, 1, src.view, 0, 0, static_cast<uint8_t>(a));
            BlendPixels(dst.view, 253, 0, 3, 1, src.view, 253, 0, static_cast<uint8_t>(a));
            for (uint32_t s = 0; s < 256; ++s) {
                const uint32_t expected = static_cast<uint32_t>(std::lround((s * a + d * (255.0 - a)) / 255));
                ASSERT_EQ(dst.bits[s], expected * 0x01010101u) << "source " << s << " over " << d << " at " << a;
            }
        }
}

TEST(PixelComposer, CopiesOnlyWhereDestinationAndSourceBothLie) {
    struct Case { int32_t xd, yd, w, h, xs, ys; PixelRect written; };
    // Destination 20 x 10, source 8 x 6.
    for (auto c : {Case{2, 3, 4, 2, 1, 1, {2, 3, 6, 5}},
                   Case{-2, -1, 4, 4, 0, 0, {0, 0, 2, 3}},        // cut at the destination's top left
                   Case{18, 8, 4, 4, 0, 0, {18, 8, 20, 10}},      // and bottom right
                   Case{5, 5, 4, 4, -2, -1, {7, 6, 9, 9}},        // the source starts outside
                   Case{5, 2, 4, 4, 6, 4, {5, 2, 7, 4}},          // and ends outside
                   Case{5, 2, 0, 4, 0, 0, {}}, Case{5, 2, -3, 4, 0, 0, {}},
                   Case{INT32_MAX, 0, INT32_MAX, 4, 0, 0, {}},    // far outside, without wrapping
                   Case{INT32_MIN, 0, INT32_MAX, 4, INT32_MIN, 0, {}},
                   Case{0, 0, INT32_MAX, INT32_MAX, 0, 0, {0, 0, 8, 6}}}) {
        Pixels dst(20, 10), src(8, 6, 0x112233);
        PixelRect written = CopyPixels(dst.view, c.xd, c.yd, c.w, c.h, src.view, c.xs, c.ys);
        EXPECT_EQ(written, c.written) << c.xd << "," << c.yd << " " << c.w << "x" << c.h << " from " << c.xs << ","
                                      << c.ys;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 20; ++x) {
                bool inside = x >= c.written.Left && x < c.written.Right && y >= c.written.Top && y < c.written.Bottom;
                ASSERT_EQ(dst.At(x, y), inside ? 0x112233u : 0u) << x << "," << y;
            }
    }
}

TEST(PixelComposer, BlendsNothingUnlessTheWholeSourceIsInside) {
    Pixels src(8, 6, 0xFFFFFFFF);
    struct Case { int32_t xd, yd, w, h, xs, ys; bool drawn; };
    for (auto c : {Case{0, 0, 8, 6, 0, 0, true}, Case{-3, -3, 8, 6, 0, 0, true}, Case{0, 0, 8, 6, 1, 0, false},
                   Case{0, 0, 2, 2, -1, 0, false}, Case{0, 0, 2, 7, 0, 0, false},
                   Case{0, 0, 2, 2, INT32_MAX, 0, false}}) {
        Pixels dst(10, 10);
        PixelRect written = BlendPixels(dst.view, c.xd, c.yd, c.w, c.h, src.view, c.xs, c.ys, 128);
        EXPECT_EQ(!written.Empty(), c.drawn) << c.xs << "," << c.ys << " " << c.w << "x" << c.h;
        EXPECT_EQ(dst.At(std::max(c.xd, 0), std::max(c.yd, 0)), c.drawn ? 0x80808080u : 0u);
    }
}

TEST(SurfaceComposer, DrawsOnlyBetweenTwoDistinctAttachedSurfaces) {
    Pixels a(4, 4), b(4, 4, 0x00FF00);
    int ka, kb, kc;  // stand-ins for device contexts
    SurfaceComposer composer;
    composer.Attach(&ka, a.view);
    EXPECT_FALSE(composer.Copy(&ka, 0, 0, 4, 4, &kb, 0, 0)) << "the source is unknown";
    composer.Attach(&kb, b.view);
    EXPECT_FALSE(composer.Copy(&ka, 0, 0, 4, 4, &ka, 0, 0)) << "onto itself";
    EXPECT_FALSE(composer.Blend(&ka, 0, 0, -4, 4, &kb, 0, 0, 64)) << "mirrored";
    EXPECT_FALSE(composer.Copy(&kc, 0, 0, 4, 4, &kb, 0, 0)) << "the destination is unknown";
    EXPECT_EQ(a.At(0, 0), 0u);
    EXPECT_TRUE(composer.Copy(&ka, 1, 1, 2, 2, &kb, 0, 0));
    EXPECT_EQ(a.At(1, 1), 0x00FF00u);
    EXPECT_EQ(a.At(0, 0), 0u);
    EXPECT_TRUE(composer.Blend(&ka, 0, 0, 1, 1, &kb, 0, 0, 128));
    EXPECT_EQ(a.At(0, 0), 0x008000u);
    composer.Detach(&kb);
    EXPECT_FALSE(composer.Copy(&ka, 0, 0, 4, 4, &kb, 0, 0)) << "detached";
}

// Random frames composed cell by cell in position order against the same draws run at once, in
// order: glyph cells on a grid, fades, copies from partly outside the strip, draws off the grid,
// of another size and onto a strip in the middle of a frame, on a surface wider than the grid's
// positions reach.
TEST(SurfaceComposer, AFrameComposedByPositionEqualsEveryDrawInOrder) {
    std::mt19937 rnd(99);
    auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rnd); };
    struct Grid { int w, h, columns; };
    for (Grid g : {Grid{4, 4, 13}, Grid{16, 16, 13}, Grid{3, 5, 13}, Grid{1, 1, 65600}}) {
        const int W = g.columns * g.w + 2, H = 9 * g.h + 1;  // edge cells are cut
        const int stripW = 6 * g.w, stripH = 3 * g.h;
        Pixels backA(W, H), backB(W, H), strip1(stripW, stripH), strip2(stripW, stripH);
        for (uint32_t& p : strip1.bits) p = static_cast<uint32_t>(rnd());
        for (uint32_t& p : strip2.bits) p = static_cast<uint32_t>(rnd());
        Pixels strip1B = strip1, strip2B = strip2;
        strip1B.view.Bits = strip1B.bits.data();
        strip2B.view.Bits = strip2B.bits.data();
        int a0, a1, a2, b0, b1, b2;  // stand-ins for device contexts
        SurfaceComposer ordered, inOrder;
        ordered.Attach(&a0, backA.view);
        ordered.Attach(&a1, strip1.view);
        ordered.Attach(&a2, strip2.view);
        inOrder.Attach(&b0, backB.view);
        inOrder.Attach(&b1, strip1B.view);
        inOrder.Attach(&b2, strip2B.view);
        for (int frame = 0; frame < 40; ++frame) {
            ordered.BeginFrame();
            for (int i = 0, n = uniform(0, 400); i < n; ++i) {
                const bool fromFirst = uniform(0, 1);
                int xd = uniform(0, g.columns) * g.w, yd = uniform(0, 9) * g.h, w = g.w, h = g.h;
                int xs = uniform(-1, 6) * g.w, ys = uniform(0, 3) * g.h;
                const int kind = uniform(0, 99);
                if (kind < 3) xd += uniform(1, g.w + 2);             // off the grid
                if (kind >= 3 && kind < 5) w += 1;                   // another size
                if (kind >= 5 && kind < 8) ys += uniform(1, g.h);    // a glyph off the strip's grid
                const bool blend = uniform(0, 2) == 0;
                const uint8_t alpha = static_cast<uint8_t>(uniform(0, 3) ? 128 : uniform(0, 255));
                auto draw = [&](SurfaceComposer& c, void* back, void* s1, void* s2) {
                    if (kind >= 8 && kind < 10)  // a strip drawn on while glyphs from it wait
                        return c.Blend(s1, 0, 0, g.w, g.h, s2, xs < 0 ? 0 : xs, ys, alpha);
                    void* src = fromFirst ? s1 : s2;
                    return blend ? c.Blend(back, xd, yd, w, h, src, xs, ys, alpha)
                                 : c.Copy(back, xd, yd, w, h, src, xs, ys);
                };
                ASSERT_TRUE(draw(ordered, &a0, &a1, &a2));
                ASSERT_TRUE(draw(inOrder, &b0, &b1, &b2));
            }
            ordered.EndFrame();
            ASSERT_EQ(backA.bits, backB.bits) << g.w << "x" << g.h << " frame " << frame;
            ASSERT_EQ(strip1.bits, strip1B.bits);
            ASSERT_EQ(ordered.TakeChanged(&a0).empty(), inOrder.TakeChanged(&b0).empty());
        }
    }
}

// A surface that composes as clsDC does: batches through ComposeGlyphs, single draws as
// DrawPictureDC sends them to the composer.
class ComposingSurface : public DrawSurface {
public:
    ComposingSurface(SurfaceComposer& composer, const PixelView& pixels, bool blending)
        : composer_(composer), blending_(blending) {
        composer_.Attach(this, pixels);
    }
    DCHandle DC() const override { return const_cast<ComposingSurface*>(this); }
    void DrawPictureDC(DCHandle dst, int32_t xd, int32_t yd, int32_t w, int32_t h, DCHandle src, int32_t xs,
                       int32_t ys, int32_t, int32_t, uint32_t, uint8_t alpha) override {
        ++single;
        ASSERT_TRUE(alpha != 255 && blending_ ? composer_.Blend(dst, xd, yd, w, h, src, xs, ys, alpha)
                                              : composer_.Copy(dst, xd, yd, w, h, src, xs, ys));
    }
    void DrawGlyphs(const GlyphDraw* draws, size_t count, int32_t w, int32_t h) override {
        ComposeGlyphs(composer_, *this, blending_, draws, count, w, h);
    }
    int single = 0;

private:
    SurfaceComposer& composer_;
    bool blending_;
};

// Dense random frames of glyph batches, as the walk hands them over, against every draw blended
// or copied at once in order: many draws a cell (so that covers hide earlier ones), fades with
// and without blending, glyphs partly outside the strip or off its grid, draws of another size,
// cells and glyphs before the surfaces, past them and far away, and a surface wider than the
// grid's positions reach. Every pixel that changed lies in what the frame reports as changed.
TEST(SurfaceComposer, GlyphBatchesComposedByLineEqualEveryDrawInOrder) {
    std::mt19937 rnd(20261213);
    auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rnd); };
    struct Case { int w, h; bool blending; int columns, frames; };
    for (Case g : {Case{4, 4, true, 23, 30}, Case{16, 16, true, 23, 30}, Case{4, 4, false, 23, 30},
                   Case{3, 5, true, 23, 30}, Case{1, 1, true, 65600, 4}}) {
        // The strips' last glyph column and row are cut short: copies from there cover only part of a cell.
        const int W = g.columns * g.w + 3, H = 11 * g.h + 2, stripW = 50 * g.w - 1, stripH = 5 * g.h - 1;
        Pixels framed(W, H), expected(W, H), strip1(stripW, stripH), strip2(stripW, stripH);
        for (auto* p : {&framed, &strip1, &strip2})
            for (uint32_t& v : p->bits) v = static_cast<uint32_t>(rnd());
        expected.bits = framed.bits;
        SurfaceComposer composer;
        ComposingSurface back(composer, framed.view, g.blending);
        int s1, s2;  // stand-ins for the strips' contexts
        composer.Attach(&s1, strip1.view);
        composer.Attach(&s2, strip2.view);
        auto away = [&](int32_t& v, int length, int cell) {
            const int where = uniform(0, 4);
            v = where == 0   ? -uniform(1, 2 * cell)
                : where == 1 ? length + uniform(0, 2 * cell)
                : where == 2 ? uniform(250, 300) * cell  // past the 256th cell
                : where == 3 ? INT32_MIN + uniform(0, 9)
                             : INT32_MAX - uniform(0, 9);
        };
        for (int frame = 0; frame < g.frames; ++frame) {
            const std::vector<uint32_t> before = framed.bits;
            std::vector<GlyphDraw> draws(static_cast<size_t>(uniform(0, 3000)));
            for (GlyphDraw& d : draws) {
                const int kind = uniform(0, 99);
                d = {uniform(0, g.columns) * g.w, uniform(0, 11) * g.h, g.w, g.h, uniform(0, 49) * g.w,
                     uniform(0, 4) * g.h, uniform(0, 1) ? static_cast<void*>(&s1) : &s2,
                     static_cast<uint8_t>(kind < 40 ? 255 : kind < 70 ? 128 : kind < 90 ? 64 : uniform(0, 255))};
                if (kind % 17 == 0) d.xSrc += uniform(1, g.w);  // off the strip's grid
                if (kind % 23 == 0) d.WidD += 1;                       // refused: drawn on its own
                if (kind % 29 == 0) uniform(0, 1) ? away(d.XD, W, g.w) : away(d.YD, H, g.h);
                if (kind % 31 == 0) uniform(0, 1) ? away(d.xSrc, stripW, g.w) : away(d.ySrc, stripH, g.h);
            }
            composer.BeginFrame();
            for (size_t at = 0; at < draws.size();) {
                const size_t n = std::min<size_t>(draws.size() - at, static_cast<size_t>(uniform(1, 256)));
                back.DrawGlyphs(draws.data() + at, n, g.w, g.h);
                at += n;
            }
            composer.EndFrame();
            for (const GlyphDraw& d : draws) {
                const PixelView& src = d.hSrcDC == &s1 ? strip1.view : strip2.view;
                if (d.Alpha != 255 && g.blending)
                    BlendPixels(expected.view, d.XD, d.YD, d.WidD, d.HeiD, src, d.xSrc, d.ySrc, d.Alpha);
                else
                    CopyPixels(expected.view, d.XD, d.YD, d.WidD, d.HeiD, src, d.xSrc, d.ySrc);
            }
            ASSERT_EQ(framed.bits, expected.bits) << g.w << "x" << g.h << " frame " << frame;
            std::vector<bool> shown(framed.bits.size());
            for (const PixelRect& r : composer.TakeChanged(back.DC()))
                for (int y = r.Top; y < r.Bottom; ++y)
                    for (int x = r.Left; x < r.Right; ++x) shown[static_cast<size_t>(y) * W + x] = true;
            for (size_t p = 0; p < shown.size(); ++p)
                ASSERT_TRUE(shown[p] || framed.bits[p] == before[p]) << "pixel " << p % W << "," << p / W;
        }
        EXPECT_GT(back.single, 0) << "refused draws went to DrawPictureDC";
    }
}

// More draws in a frame than may wait: they run when the bound is reached and the frame goes on,
// with the pixels of every draw run in order. The last draws only blend, so that every draw before
// them shows in the end.
TEST(SurfaceComposer, AFrameOfMoreDrawsThanMayWaitEqualsEveryDrawInOrder) {
    std::mt19937 rnd(7);
    Pixels framed(8, 8), expected(8, 8), strip(16, 4);
    for (uint32_t& v : strip.bits) v = static_cast<uint32_t>(rnd());
    SurfaceComposer composer;
    ComposingSurface back(composer, framed.view, true);
    int s;  // a stand-in for the strip's context
    composer.Attach(&s, strip.view);
    composer.BeginFrame();
    std::vector<GlyphDraw> batch(256);
    const size_t count = SurfaceComposer::kMaxWaiting + 1024, blendsFrom = SurfaceComposer::kMaxWaiting - 1024;
    for (size_t drawn = 0; drawn < count; drawn += batch.size()) {
        for (GlyphDraw& d : batch) {
            const uint32_t r = static_cast<uint32_t>(rnd());
            const bool copy = drawn < blendsFrom && r >> 12 & 1;
            d = {static_cast<int32_t>(r & 7), static_cast<int32_t>(r >> 3 & 7), 1, 1, static_cast<int32_t>(r >> 6 & 15),
                 static_cast<int32_t>(r >> 10 & 3), &s, static_cast<uint8_t>(copy ? 255 : 1 + r % 254)};
            if (copy)
                CopyPixels(expected.view, d.XD, d.YD, 1, 1, strip.view, d.xSrc, d.ySrc);
            else
                BlendPixels(expected.view, d.XD, d.YD, 1, 1, strip.view, d.xSrc, d.ySrc, d.Alpha);
        }
        back.DrawGlyphs(batch.data(), batch.size(), 1, 1);
    }
    composer.EndFrame();
    EXPECT_EQ(framed.bits, expected.bits);
    EXPECT_EQ(back.single, 0);
}

}  // namespace
}  // namespace zarnek
