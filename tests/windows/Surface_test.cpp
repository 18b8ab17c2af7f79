// The drawing surface on real GDI, and the glyph atlases as the platform's decoder gives them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "Harness.h"
#include "windows/clsDC.h"
#include "windows/resource.h"

namespace zarnek::testing {
namespace {

// Captured pixels hold red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. That is the
// reverse of a COLORREF, so these helpers read them instead of GetRValue and its kin.
int R(uint32_t p) { return (p >> 16) & 0xFF; }
int G(uint32_t p) { return (p >> 8) & 0xFF; }
int B(uint32_t p) { return p & 0xFF; }
// Builds the same layout with the top byte zero: Rgb(10, 200, 30) is 0x000AC81E.
uint32_t Rgb(int r, int g, int b) { return static_cast<uint32_t>(r << 16 | g << 8 | b); }

// Each channel may differ by the tolerance, 3 by default, to allow for rounding in blends and
// stretches.
bool Near(uint32_t p, int r, int g, int b, int tolerance = 3) {
    return std::abs(R(p) - r) <= tolerance && std::abs(G(p) - g) <= tolerance && std::abs(B(p) - b) <= tolerance;
}

class SurfaceTest : public ::testing::Test {
protected:
    // A surface compatible with the screen, filled with one colour.
    static std::unique_ptr<clsDC> Filled(int w, int h, COLORREF colour) {
        // Created against the screen's DC, which is released when this helper returns, then
        // painted over its full size.
        auto s = std::make_unique<clsDC>();
        WindowDC screen(nullptr);
        s->CreateBitMap2(screen.get(), w, h);
        Paint(*s, 0, 0, w, h, colour);
        return s;
    }
    static void Paint(clsDC& s, int x, int y, int w, int h, COLORREF colour) {
        // FillRect excludes the right and bottom edges, so width w covers x to x + w - 1.
        RECT r{x, y, x + w, y + h};
        UniqueBrush brush(CreateSolidBrush(colour));
        FillRect(s.hDC(), &r, brush.get());
    }
    // Captures exactly the buffer's own width and height.
    static Screenshot Pixels(const clsDC& s) { return CaptureDC(s.hDC(), s.BuffWid(), s.BuffHei()); }
};

TEST_F(SurfaceTest, ClearPaintsBlackWhateverTheColour) {
    // Black, red and all bits set are tried. The surface starts white, so a Clear that did nothing
    // or used the colour would fail.
    for (COLORREF colour : {COLORREF{0}, RGB(255, 0, 0), static_cast<COLORREF>(-1)}) {
        auto s = Filled(64, 32, RGB(255, 255, 255));
        s->Clear(colour);
        Screenshot shot = Pixels(*s);
        EXPECT_TRUE(std::all_of(shot.Pixels.begin(), shot.Pixels.end(), [](uint32_t p) { return p == 0; }))
            << std::hex << colour;
    }
}

TEST_F(SurfaceTest, DrawPictureDCTakesItsThreePathsInOrder) {
    auto source = Filled(16, 16, RGB(200, 100, 50));
    struct Case { bool blending; uint8_t alpha; uint32_t rop; int r, g, b; };
    // With blending at alpha 255 the raster op works as in a plain blit, and NOTSRCCOPY gives 255
    // minus each channel, e.g. 200 becomes 55. At alpha 128 the source is laid over black at about
    // half: 200 * 128 / 255 is about 100. Without blending the alpha is ignored and only the
    // raster op counts.
    for (auto c : {Case{true, 255, SRCCOPY, 200, 100, 50}, Case{true, 255, NOTSRCCOPY, 55, 155, 205},
                   Case{true, 128, SRCCOPY, 100, 50, 25}, Case{false, 64, SRCCOPY, 200, 100, 50},
                   Case{false, 128, NOTSRCCOPY, 55, 155, 205}}) {
        auto dest = Filled(32, 32, RGB(0, 0, 0));
        dest->EnableAlphaBlending = c.blending;
        // Drawn at 8,8 for 16 by 16, so 15,15 is inside while 7,7 and 24,24 lie just outside.
        dest->DrawPictureDC(dest->DC(), 8, 8, 16, 16, source->DC(), 0, 0, 16, 16, c.rop, c.alpha);
        Screenshot shot = Pixels(*dest);
        EXPECT_TRUE(Near(shot.At(15, 15), c.r, c.g, c.b)) << std::hex << shot.At(15, 15) << " alpha " << std::dec
                                                           << int(c.alpha) << " blending " << c.blending;
        EXPECT_EQ(shot.At(7, 7), 0u) << "nothing outside the destination";
        EXPECT_EQ(shot.At(24, 24), 0u);
    }
}

TEST_F(SurfaceTest, DifferentHeightsStretch) {
    auto source = Filled(16, 16, RGB(255, 0, 0));
    // The source is red in rows 0 to 7 and blue in rows 8 to 15.
    Paint(*source, 0, 8, 16, 8, RGB(0, 0, 255));
    auto dest = Filled(16, 32, RGB(0, 0, 0));
    // Height 16 stretched to 32 doubles each row: destination row 4 comes from source row 2 (red)
    // and row 28 from row 14 (blue). Tolerance 8 allows for filtering.
    dest->DrawPictureDC(dest->DC(), 0, 0, 16, 32, source->DC(), 0, 0, 16, 16, SRCCOPY, 255);
    Screenshot shot = Pixels(*dest);
    EXPECT_TRUE(Near(shot.At(8, 4), 255, 0, 0, 8)) << std::hex << shot.At(8, 4);
    EXPECT_TRUE(Near(shot.At(8, 28), 0, 0, 255, 8)) << std::hex << shot.At(8, 28) << " the lower half is stretched";
}

TEST_F(SurfaceTest, FlipCopiesExactlyTheBufferToItsPlace) {
    // The window is topmost and larger than the buffer, so a margin that must stay untouched
    // surrounds the flip.
    TestWindow target(L"FlipTarget", L"", WS_POPUP | WS_VISIBLE, {0, 0, 800, 600}, WS_EX_TOPMOST);
    HWND window = target.get();
    clsDC back;
    back.CreateBitMap(window, 640, 480);
    EXPECT_EQ(back.BuffWid(), 640);
    EXPECT_EQ(back.BuffHei(), 480);
    Paint(back, 0, 0, 640, 480, RGB(10, 200, 30));
    {
        WindowDC front(window);
        // At 30,20 the 640 x 480 buffer covers x 30 to 669 and y 20 to 499, the corners checked
        // below.
        back.Flip(front.get(), 30, 20);
        Screenshot shot = CaptureDC(front.get(), 800, 600);
        for (auto [x, y] : {std::pair{30, 20}, {669, 20}, {30, 499}, {669, 499}, {300, 300}})
            EXPECT_EQ(shot.At(x, y), Rgb(10, 200, 30)) << x << "," << y;
        // One pixel past each edge, and the far corner, must keep the window's white.
        for (auto [x, y] : {std::pair{29, 20}, {670, 20}, {30, 19}, {30, 500}, {670, 500}, {799, 599}})
            EXPECT_EQ(shot.At(x, y), Rgb(255, 255, 255)) << x << "," << y;
    }
}

// Frames of glyph draws, each shown by copying only what changed: the front must equal the
// back buffer at its place after every frame, and nothing around it may be touched.
TEST_F(SurfaceTest, FlipChangedBringsTheFrontUpToTheBufferEveryFrame) {
    // A fixed seed makes every run draw the same frames, so a failure repeats.
    std::mt19937 rnd(20261213);
    auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rnd); };
    auto composer = std::make_shared<SurfaceComposer>();
    WindowDC screen(nullptr);
    // Both surfaces share one composer, so draws from strip to back go through it.
    clsDC back(composer), strip(composer);
    back.CreateBitMap2(screen.get(), 320, 240);
    back.EnableAlphaBlending = true;
    strip.CreateBitMap2(screen.get(), 800, 128);
    // Random colours fill the strip so that a wrongly copied cell shows. The top byte is cleared.
    for (int i = 0; i < 800 * 128; ++i) strip.Pixels().Bits[i] = static_cast<uint32_t>(rnd()) & 0xFFFFFF;
    auto front = Filled(400, 300, RGB(255, 255, 255));
    constexpr int kLeft = 30, kTop = 20;
    // Clearing and flipping the whole buffer first makes the front equal to it before only changes
    // are copied.
    back.Clear(0);
    back.Flip(front->hDC(), kLeft, kTop);
    for (int frame = 0; frame < 20; ++frame) {
        // BeginFrame and EndFrame bracket each frame's draws, and FlipChanged follows EndFrame to
        // bring the front up to date.
        back.BeginFrame();
        for (int i = uniform(0, 60); i > 0; --i) {
            // On the cell grid mostly, off it and over the edges now and then.
            bool onGrid = i % 7 != 0;
            int x = onGrid ? uniform(0, 19) * 16 : uniform(-10, 320), y = onGrid ? uniform(0, 14) * 16 : uniform(-10, 240);
            // Every third draw is opaque, and the others take alpha 1 to 254.
            uint8_t alpha = i % 3 == 0 ? 255 : static_cast<uint8_t>(uniform(1, 254));
            // Source cells come from the strip's 50 x 8 grid of 16-pixel cells.
            back.DrawPictureDC(back.DC(), x, y, 16, 16, strip.DC(), uniform(0, 49) * 16, uniform(0, 7) * 16, 16, 16,
                               SRCCOPY, alpha);
        }
        back.EndFrame();
        back.FlipChanged(front->hDC(), kLeft, kTop);
        Screenshot shown = Pixels(*front), buffer = Pixels(back);
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x) {
                bool inside = x >= kLeft && x < kLeft + 320 && y >= kTop && y < kTop + 240;
                // Inside the flip area the front must equal the buffer, offset by the flip
                // position, and outside it must stay white. ASSERT stops at the first wrong pixel.
                ASSERT_EQ(shown.At(x, y), inside ? buffer.At(x - kLeft, y - kTop) : Rgb(255, 255, 255))
                    << "frame " << frame << " at " << x << "," << y;
            }
    }
}

TEST_F(SurfaceTest, DrawBoxPaintsWithTheContextsWhiteBrush) {
    auto s = Filled(16, 16, RGB(0, 0, 0));
    // The colour argument does not show. The 4 x 5 box at 2,3 comes out white over x 2 to 5 and y
    // 3 to 7.
    s->DrawBox(2, 3, 4, 5, RGB(255, 0, 0), PATCOPY);
    Screenshot shot = Pixels(*s);
    EXPECT_EQ(shot.At(2, 3), Rgb(255, 255, 255));
    EXPECT_EQ(shot.At(5, 7), Rgb(255, 255, 255));
    // 6,7 and 5,8 lie just past the right and bottom edges.
    EXPECT_EQ(shot.At(6, 7), 0u);
    EXPECT_EQ(shot.At(5, 8), 0u);
}

TEST_F(SurfaceTest, WriteTextDrawsInItsColourOnATransparentBackground) {
    auto s = Filled(64, 32, RGB(0, 0, 40));
    s->WriteText(2, 2, L"ABC", RGB(255, 0, 0));
    Screenshot shot = Pixels(*s);
    int red = 0;
    // Counts strongly red pixels; more than 10 means the text was drawn in red.
    for (uint32_t p : shot.Pixels) red += R(p) > 128 && G(p) < 64;
    EXPECT_GT(red, 10);
    // The far corner keeps the dark blue fill, so no background box was painted behind the text.
    EXPECT_EQ(shot.At(63, 31), Rgb(0, 0, 40)) << "the background stays";
}

TEST_F(SurfaceTest, CreatePictureLoadsAFileWithoutSettingTheSize) {
    // Type 10 is RT_RCDATA, and the atlas is read from this test program's own resources.
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(IDR_ATLAS_NORMAL), MAKEINTRESOURCEW(10));
    ASSERT_TRUE(found);
    wchar_t folder[MAX_PATH], path[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    // With 0 as the unique value, GetTempFileNameW creates an empty file under a new name, which
    // CREATE_ALWAYS then overwrites.
    GetTempFileNameW(folder, L"zs", 0, path);
    {
        // The handle is opened without sharing and closed at the end of the braces, so the file is
        // complete and free before CreatePicture reads it.
        UniqueKernelHandle file(CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        DWORD written = 0;
        WriteFile(file.get(), LockResource(LoadResource(nullptr, found)), SizeofResource(nullptr, found), &written,
                  nullptr);
    }
    clsDC picture;
    picture.CreatePicture(path);
    // Loading a picture leaves BuffWid and BuffHei at 0, yet the DC holds the whole 800 x 128
    // image compared below.
    EXPECT_EQ(picture.BuffWid(), 0);
    EXPECT_EQ(picture.BuffHei(), 0);
    PictureBox atlas(DecodeImageResource(IDR_ATLAS_NORMAL, "normal"));
    // The loaded pixels must equal the atlas decoded from the same bytes.
    EXPECT_EQ(CaptureDC(picture.hDC(), 800, 128).Pixels, CaptureDC(atlas.DC(), 800, 128).Pixels);
    DeleteFileW(path);

    clsDC missing;
    missing.CreatePicture(L"C:\\no such folder\\none.jpg");  // stays without a bitmap, draws nothing
    EXPECT_EQ(missing.BuffWid(), 0);
}

TEST_F(SurfaceTest, SurfacesReleaseEveryGdiObject) {
    // Two hundred rounds of a bare surface and a filled, cleared one must leave the GDI object
    // count as it was, so even one leaked object per round shows.
    DWORD before = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    for (int i = 0; i < 200; ++i) {
        clsDC bare;  // destroyed without a bitmap
        auto ready = Filled(64, 64, RGB(1, 2, 3));
        ready->Clear(0);
    }
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), before);
}

// Random draws between composing surfaces, each also made by GDI between plain ones: all four
// bytes of every pixel must match, edges, clipping and sources reaching outside included.
TEST_F(SurfaceTest, ComposedDrawsEqualGdiByteForByte) {
    std::mt19937 rnd(20261213);
    auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rnd); };
    auto composer = std::make_shared<SurfaceComposer>();
    WindowDC screen(nullptr);
    struct Pair {
        std::unique_ptr<clsDC> composed, gdi;
    };
    auto make = [&](int w, int h) {
        // Each pair holds a composing surface and a plain GDI one of the same size, with identical
        // random pixels, alpha byte included.
        Pair p{std::make_unique<clsDC>(composer), std::make_unique<clsDC>()};
        p.composed->CreateBitMap2(screen.get(), w, h);
        p.gdi->CreateBitMap2(screen.get(), w, h);
        uint32_t* a = p.composed->Pixels().Bits;
        uint32_t* b = p.gdi->Pixels().Bits;
        for (int i = 0; i < w * h; ++i) a[i] = b[i] = static_cast<uint32_t>(rnd());
        return p;
    };
    // Neither size is a multiple of 4 or 16, so the fixed draw sizes below overhang the edges
    // unevenly.
    Pair dest = make(61, 47), source = make(37, 29);
    struct Size { int w, h; };
    // A 1 x 1 copy through the composer must succeed. The same copy is made on the GDI pair so
    // that both stay equal.
    ASSERT_TRUE(composer->Copy(dest.composed->DC(), 0, 0, 1, 1, source.composed->DC(), 0, 0))
        << "the composing surfaces draw on their pixels";
    dest.gdi->DrawPictureDC(dest.gdi->DC(), 0, 0, 1, 1, source.gdi->DC(), 0, 0, 1, 1, SRCCOPY, 255);
    for (int i = 0; i < 3000; ++i) {
        // One draw in three is 4 x 4 and one is 16 x 16, the quarter and full cell sizes; the rest
        // are random up to 40 x 40.
        Size size = i % 3 == 0 ? Size{4, 4} : i % 3 == 1 ? Size{16, 16} : Size{uniform(1, 40), uniform(1, 40)};
        // Positions reach past every edge of both surfaces, so clipping is exercised on all sides.
        int xd = uniform(-20, 70), yd = uniform(-20, 55), xs = uniform(-8, 40), ys = uniform(-8, 32);
        // Odd draws keep the source rectangle inside the 37 x 29 source, while even ones may start
        // outside it.
        if (i % 2) xs = uniform(0, std::max(0, 37 - size.w)), ys = uniform(0, std::max(0, 29 - size.h));
        // Alpha is 255 on every fourth draw and 0 to 254 otherwise, so zero alpha is tried too.
        uint8_t alpha = i % 4 == 0 ? 255 : static_cast<uint8_t>(uniform(0, 254));
        // Blending is off on every fifth draw and set alike on both destinations.
        bool blending = i % 5 != 0;
        for (clsDC* d : {dest.composed.get(), dest.gdi.get()}) d->EnableAlphaBlending = blending;
        dest.composed->DrawPictureDC(dest.composed->DC(), xd, yd, size.w, size.h, source.composed->DC(), xs, ys,
                                     size.w, size.h, SRCCOPY, alpha);
        dest.gdi->DrawPictureDC(dest.gdi->DC(), xd, yd, size.w, size.h, source.gdi->DC(), xs, ys, size.w, size.h,
                                SRCCOPY, alpha);
        // GdiFlush makes GDI finish any batched drawing before its bits are read directly.
        GdiFlush();
        const uint32_t* a = dest.composed->Pixels().Bits;
        const uint32_t* b = dest.gdi->Pixels().Bits;
        for (int p = 0; p < 61 * 47; ++p) {
            // A failure names the draw and the pixel as x = p % 61, y = p / 61.
            ASSERT_EQ(a[p], b[p])
                << "draw " << i << ": " << size.w << "x" << size.h << " to " << xd << "," << yd << " from " << xs
                << "," << ys << " alpha " << int(alpha) << " blending " << blending << " at pixel " << p % 61 << ","
                << p / 61;
        }
    }
}

// The decoded atlases, as the saver window's picture holders hold them.
class AtlasTest : public ::testing::Test {
protected:
    // Both atlases are decoded once per suite. The raw pointers live until TearDownTestSuite
    // deletes them.
    static void SetUpTestSuite() {
        normal_ = new PictureBox(DecodeImageResource(IDR_ATLAS_NORMAL, "normal"));
        hilight_ = new PictureBox(DecodeImageResource(IDR_ATLAS_HILIGHT, "hilight"));
        // Captured at 800 x 128: 50 columns and 8 rows of 16-pixel cells, 400 cells in all.
        normalPixels_ = new Screenshot(CaptureDC(normal_->DC(), 800, 128));
        hilightPixels_ = new Screenshot(CaptureDC(hilight_->DC(), 800, 128));
    }
    static void TearDownTestSuite() {
        delete normal_;
        delete hilight_;
        delete normalPixels_;
        delete hilightPixels_;
    }
    // The pixel (x, y) of the cell that holds `code`.
    static uint32_t Cell(const Screenshot& s, int code, int x, int y) {
        // Code c sits in cell c + 1, counted along rows of 50. So code 32 is cell 33 at column 33,
        // row 0, and 'A' (65) is cell 66 at column 16, row 1.
        int cell = code + 1;
        return s.At(cell % 50 * 16 + x, cell / 50 * 16 + y);
    }
    // A stroke is any pixel with green above 60, and dark means every channel is under 40.
    static bool Stroke(uint32_t p) { return G(p) > 60; }
    static bool Dark(uint32_t p) { return std::max({R(p), G(p), B(p)}) < 40; }

    struct Extent {
        // The bounds start beyond the cell, so the first stroke sets all four. With no strokes
        // only count is meaningful.
        int count = 0, left = 16, right = -1, top = 16, bottom = -1;
    };
    static Extent StrokesOf(const Screenshot& s, int code) {
        Extent e;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                if (Stroke(Cell(s, code, x, y))) {
                    ++e.count;
                    e.left = std::min(e.left, x);
                    e.right = std::max(e.right, x);
                    e.top = std::min(e.top, y);
                    e.bottom = std::max(e.bottom, y);
                }
        return e;
    }
    static std::vector<int> DrawnCodes() {
        std::vector<int> codes;
        // Printable ASCII 33 to 126, then codes 166 to 222.
        for (int c = 33; c <= 126; ++c) codes.push_back(c);
        for (int c = 166; c <= 222; ++c) codes.push_back(c);
        return codes;
    }

    static inline PictureBox *normal_, *hilight_;
    static inline Screenshot *normalPixels_, *hilightPixels_;
};

TEST_F(AtlasTest, BothDecodeTo800By128) {
    EXPECT_EQ(normal_->Width(), 800);
    EXPECT_EQ(normal_->Height(), 128);
    EXPECT_EQ(hilight_->Width(), 800);
    EXPECT_EQ(hilight_->Height(), 128);
}

TEST_F(AtlasTest, MissingOrBrokenPicturesAreReportedNotShownBlack) {
    const char junk[] = "not a picture at all";
    try {
        // Junk bytes must throw ImageError whose message carries the name passed in. A resource id
        // with no picture must throw as well.
        DecodeImageBytes(junk, sizeof junk, "normal glyph picture");
        ADD_FAILURE() << "junk decoded";
    } catch (const ImageError& e) {
        EXPECT_NE(std::string(e.what()).find("normal glyph picture"), std::string::npos) << e.what();
    }
    EXPECT_THROW(DecodeImageResource(999, "missing picture"), ImageError);
}

TEST_F(AtlasTest, SpaceIsBlackInBoth) {
    // Code 32's cell is dark throughout in both atlases.
    for (const Screenshot* s : {normalPixels_, hilightPixels_})
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) EXPECT_TRUE(Dark(Cell(*s, 32, x, y))) << x << "," << y;
}

TEST_F(AtlasTest, EveryDrawnCodeHasStrokesWithinItsBounds) {
    for (int code : DrawnCodes()) {
        Extent n = StrokesOf(*normalPixels_, code), h = StrokesOf(*hilightPixels_, code);
        ASSERT_GT(n.count, 0) << code;
        // Strokes of the normal atlas stay within columns 3 to 13 and begin no higher than row 2.
        EXPECT_GE(n.left, 3) << code;
        EXPECT_LE(n.right, 13) << code;
        EXPECT_GE(n.top, 2) << code;
        // For every code the highlight lights more pixels than the normal atlas.
        EXPECT_GT(h.count, n.count) << code << ": the highlight is bolder";
        for (int y = 0; y < 16; ++y)
            for (int x : {0, 14, 15}) {
                EXPECT_TRUE(Dark(Cell(*normalPixels_, code, x, y))) << code << " at " << x << "," << y;
                EXPECT_TRUE(Dark(Cell(*hilightPixels_, code, x, y))) << code << " at " << x << "," << y;
            }
        // J and Q have tails below the baseline in this face: descenders, which may reach row 15.
        bool capitalOrDigit = ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9')) && code != 'J' &&
                              code != 'Q';
        // Capitals and digits other than J and Q stay within rows 3 to 13.
        if (capitalOrDigit) {
            EXPECT_TRUE(n.top >= 3 && n.bottom <= 13) << char(code) << " " << n.top << ".." << n.bottom;
        }
        // Codes 166 to 221 sit lower, within rows 5 to 14.
        if (code >= 166 && code <= 221) {
            EXPECT_TRUE(n.top >= 5 && n.bottom <= 14) << code;
        }
    }
}

TEST_F(AtlasTest, ColoursOfTheTwoAtlases) {
    auto brightest = [](const Screenshot& s) {
        // The brightest pixel is the one with most green. Starting from 0, an atlas with no green
        // would return 0 and fail both checks.
        uint32_t best = 0;
        for (uint32_t p : s.Pixels)
            if (G(p) > G(best)) best = p;
        return best;
    };
    uint32_t n = brightest(*normalPixels_), h = brightest(*hilightPixels_);
    // Normal strokes peak near (30, 140, 35) and highlight strokes near (145, 250, 145), each
    // within 25 per channel.
    EXPECT_TRUE(Near(n, 30, 140, 35, 25)) << std::hex << n;
    EXPECT_TRUE(Near(h, 145, 250, 145, 25)) << std::hex << h;
}

TEST_F(AtlasTest, NothingOutsideTheDrawnCells) {
    for (int code = 0; code < 256; ++code) {
        // Here the drawn range runs to 223. Every other code's cell in the normal atlas must have
        // no stroke.
        bool drawn = (code >= 33 && code <= 126) || (code >= 166 && code <= 223);
        if (drawn) continue;
        EXPECT_EQ(StrokesOf(*normalPixels_, code).count, 0) << code;
    }
}

TEST_F(AtlasTest, StripsAreExactAt16AndQuarterSizeAt4) {
    WindowDC screen(nullptr);
    clsDC full;
    full.CreateBitMap2(screen.get(), 800, 128);
    // A 1:1 copy of the whole strip must be byte-identical to the decoded atlas.
    full.DrawPictureDC(full.DC(), 0, 0, 800, 128, normal_->DC(), 0, 0, 800, 128, SRCCOPY, 255);
    EXPECT_EQ(CaptureDC(full.hDC(), 800, 128).Pixels, normalPixels_->Pixels);

    clsDC small;
    small.CreateBitMap2(screen.get(), 200, 32);
    // Shrinking 800 x 128 to 200 x 32 turns each 16-pixel cell into 4 pixels.
    small.DrawPictureDC(small.DC(), 0, 0, 200, 32, hilight_->DC(), 0, 0, 800, 128, SRCCOPY, 255);
    Screenshot s = CaptureDC(small.hDC(), 200, 32);
    int lit = 0;
    for (uint32_t p : s.Pixels) lit += G(p) > 60;
    // More than 200 pixels stay lit after shrinking, so the strokes survive the reduction.
    EXPECT_GT(lit, 200);
    // Code 32 (cell 33) stays black; 'A' (cell 66: column 16, row 1) has strokes.
    int spaceLit = 0, aLit = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            // Space's cell 33 spans x 132 to 135 in the first 4 rows. 'A' at column 16, row 1
            // spans x 64 to 67 and y 4 to 7.
            spaceLit += G(s.At(33 * 4 + x, y)) > 60;
            aLit += G(s.At(16 * 4 + x, 4 + y)) > 60;
        }
    EXPECT_EQ(spaceLit, 0);
    EXPECT_GT(aLit, 0);
}

}  // namespace
}  // namespace zarnek::testing
