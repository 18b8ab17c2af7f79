// The settings dialog as users read it in other languages and on systems without Japanese fonts:
// every caption drawn with the ink it has in the Japanese reference, in the same places. Each case
// runs in a Wine session of its own (cmake/WineTests.cmake): ZARNEK_DIALOG_SHOT names where this
// case's picture goes, ZARNEK_DIALOG_REFERENCE the Japanese one it is held against (none while
// the reference itself is drawn).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "Harness.h"
#include "common/DialogLayout.h"
#include "windows/SettingForm.h"
#include "windows/WideText.h"

namespace zarnek::testing {
namespace {

std::wstring Environment(const wchar_t* name) {
    wchar_t value[MAX_PATH * 2];
    DWORD n = GetEnvironmentVariableW(name, value, static_cast<DWORD>(std::size(value)));
    return n && n < std::size(value) ? std::wstring(value, n) : std::wstring();
}

// As a 32-bit top-down BMP, which any image viewer opens.
void Save(const Screenshot& shot, const std::wstring& path) {
    BITMAPINFOHEADER info{sizeof info, shot.Width, -shot.Height, 1, 32, BI_RGB};
    const DWORD bits = static_cast<DWORD>(shot.Pixels.size() * 4);
    BITMAPFILEHEADER file{0x4D42, static_cast<DWORD>(sizeof file + sizeof info) + bits, 0, 0,
                          static_cast<DWORD>(sizeof file + sizeof info)};
    std::ofstream out(std::filesystem::path(path), std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof file);
    out.write(reinterpret_cast<const char*>(&info), sizeof info);
    out.write(reinterpret_cast<const char*>(shot.Pixels.data()), bits);
}

std::optional<Screenshot> Load(const std::wstring& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER info{};
    in.read(reinterpret_cast<char*>(&file), sizeof file);
    in.read(reinterpret_cast<char*>(&info), sizeof info);
    if (!in || file.bfType != 0x4D42 || info.biBitCount != 32 || info.biHeight >= 0) return std::nullopt;
    Screenshot shot;
    shot.Width = info.biWidth;
    shot.Height = -info.biHeight;
    shot.Pixels.resize(static_cast<size_t>(shot.Width) * shot.Height);
    in.read(reinterpret_cast<char*>(shot.Pixels.data()), static_cast<std::streamsize>(shot.Pixels.size() * 4));
    if (!in) return std::nullopt;
    return shot;
}

// The pixels of `r` that differ from its most common colour: what the control drew on its ground.
struct Ink {
    int Width = 0, Height = 0, Count = 0;
    std::vector<bool> At;
};

Ink InkOf(const Screenshot& shot, RECT r) {
    std::map<uint32_t, int> colours;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) ++colours[shot.At(x, y)];
    uint32_t ground = 0;
    int most = 0;
    for (auto [colour, n] : colours)
        if (n > most) std::tie(ground, most) = std::pair(colour, n);
    Ink ink{r.right - r.left, r.bottom - r.top, 0, {}};
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            bool on = shot.At(x, y) != ground;
            ink.At.push_back(on);
            ink.Count += on;
        }
    return ink;
}

// The share of `a`'s ink that `b` has too, within a pixel.
double Covered(const Ink& a, const Ink& b) {
    if (a.Count == 0) return 1;
    int covered = 0;
    for (int y = 0; y < a.Height; ++y)
        for (int x = 0; x < a.Width; ++x) {
            if (!a.At[static_cast<size_t>(y) * a.Width + x]) continue;
            bool inked = false;
            for (int dy = -1; dy <= 1 && !inked; ++dy)
                for (int dx = -1; dx <= 1 && !inked; ++dx) {
                    int bx = x + dx, by = y + dy;
                    inked = bx >= 0 && by >= 0 && bx < b.Width && by < b.Height &&
                           b.At[static_cast<size_t>(by) * b.Width + bx];
                }
            covered += inked;
        }
    return static_cast<double>(covered) / a.Count;
}

bool IsCaption(ControlKind kind) {
    return kind == ControlKind::Label || kind == ControlKind::CheckBox || kind == ControlKind::PushLikeCheckBox ||
           kind == ControlKind::PushButton;
}

struct Caption {
    std::string name;
    RECT place;  // in the dialog's client area
};

std::vector<Caption> CaptionsOf(HWND dialog) {
    std::vector<Caption> captions;
    const auto& designs = DialogControls();
    for (size_t i = 0; i < designs.size(); ++i) {
        if (!IsCaption(designs[i].Kind)) continue;
        RECT r;
        GetWindowRect(GetDlgItem(dialog, 100 + static_cast<int>(i)), &r);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
        captions.push_back({designs[i].Name, r});
    }
    return captions;
}

bool AwaitsPaint(HWND dialog) {
    if (GetUpdateRect(dialog, nullptr, FALSE)) return true;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (IsWindowVisible(c) && GetUpdateRect(c, nullptr, FALSE)) return true;
    return false;
}

Screenshot ShotOf(HWND dialog) {
    RECT client;
    GetClientRect(dialog, &client);
    POINT origin{0, 0};
    ClientToScreen(dialog, &origin);
    WindowDC screen(nullptr);
    return CaptureDC(screen.get(), client.right, client.bottom, origin.x, origin.y);
}

bool Inked(const Screenshot& shot, const std::vector<Caption>& captions) {
    return std::all_of(captions.begin(), captions.end(),
                       [&](const Caption& c) { return InkOf(shot, c.place).Count >= 20; });
}

bool SameCaptions(const Screenshot& a, const Screenshot& b, const std::vector<Caption>& captions) {
    for (const Caption& c : captions)
        for (int y = c.place.top; y < c.place.bottom; ++y)
            for (int x = c.place.left; x < c.place.right; ++x)
                if (a.At(x, y) != b.At(x, y)) return false;
    return true;
}

// The dialog as painted: nothing of it waits for a paint, and two pictures in a row show every
// caption inked, and inked alike. A dialog that never gets there gives its last picture.
Screenshot PaintedShotOf(HWND dialog, const std::vector<Caption>& captions) {
    const DWORD start = GetTickCount();
    std::optional<Screenshot> last;
    for (;;) {
        const bool settled = !AwaitsPaint(dialog);
        Screenshot shot = ShotOf(dialog);
        const bool done = settled && Inked(shot, captions) && last && SameCaptions(*last, shot, captions);
        if (done || GetTickCount() - start >= kReachWithinMs) return shot;
        last = settled ? std::optional(std::move(shot)) : std::nullopt;
        PumpFor(50);
    }
}

// The black band: the green title, whole and centred, ends before the white version begins, in
// whatever face this system draws them.
void ExpectWholeTitleBeforeVersion(const Screenshot& shot, HWND dialog) {
    // Read now, with the dialog shown as in the picture.
    auto place = [&](const std::string& name) {
        for (const Caption& c : CaptionsOf(dialog))
            if (c.name == name) return c.place;
        return RECT{};
    };
    const RECT band = place("labTitle");
    int titleLeft = band.right, titleRight = -1, versionLeft = band.right;
    for (int y = band.top; y < band.bottom; ++y)
        for (int x = band.left; x < band.right; ++x) {
            const uint32_t p = shot.At(x, y);
            const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            if (g >= 96 && r < g / 2 && b < g / 2) {
                titleLeft = std::min(titleLeft, x);
                titleRight = std::max(titleRight, x);
            } else if (r >= 96 && g >= 96 && b >= 96) {
                versionLeft = std::min(versionLeft, x);
            }
        }
    ASSERT_GE(titleRight, titleLeft) << "no title drawn";
    EXPECT_LT(titleRight, versionLeft) << "the title's last letter runs into the version";
    EXPECT_LT(titleRight, place("labVersion").left) << "the title's last letter lies under the version";
    EXPECT_NEAR(titleLeft + titleRight + 1, shot.Width, 4) << "the title is whole and centred";
    std::printf("title from %d to %d, version from %d, in a band %ld wide\n", titleLeft, titleRight, versionLeft,
                band.right - band.left);
}

TEST(DialogReading, EveryCaptionDrawsAsInTheJapaneseReference) {
    const std::wstring shotPath = Environment(L"ZARNEK_DIALOG_SHOT");
    ASSERT_FALSE(shotPath.empty()) << "run by CTest, which names the picture's place";
    const std::wstring referencePath = Environment(L"ZARNEK_DIALOG_REFERENCE");

    ClearStore();
    MovePointer(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);  // no tip, no hover
    SaverProcess saver(L"/c");
    HWND dialog = saver.WaitForWindow(
        [](HWND w) { return ClassOf(w) == SettingForm::kClassName && IsWindowVisible(w); });
    ASSERT_TRUE(dialog);
    const std::vector<Caption> captions = CaptionsOf(dialog);
    const Screenshot shot = PaintedShotOf(dialog, captions);
    ExpectWholeTitleBeforeVersion(shot, dialog);
    Save(shot, shotPath);
    PostMessageW(dialog, WM_CLOSE, 0, 0);
    EXPECT_EQ(saver.WaitForExit(kReachWithinMs), std::optional<DWORD>(0));

    for (const Caption& c : captions) EXPECT_GE(InkOf(shot, c.place).Count, 20) << c.name << " is blank";
    if (referencePath.empty()) return;  // this is the reference

    std::optional<Screenshot> reference = Load(referencePath);
    ASSERT_TRUE(reference) << "no reference at " << Narrow(referencePath);
    ASSERT_EQ(reference->Width, shot.Width);
    ASSERT_EQ(reference->Height, shot.Height);
    std::pair<double, std::string> lowest{2, ""};
    for (const Caption& c : captions) {
        Ink want = InkOf(*reference, c.place), got = InkOf(shot, c.place);
        const double kept = Covered(want, got), added = Covered(got, want);
        EXPECT_GE(kept, 0.9) << c.name << ": the reference's strokes are missing";
        EXPECT_GE(added, 0.9) << c.name << ": strokes the reference does not have (boxes?)";
        lowest = std::min(lowest, std::pair(std::min(kept, added), c.name));
    }
    std::printf("lowest share of ink in common: %.3f (%s)\n", lowest.first, lowest.second.c_str());
}

}  // namespace
}  // namespace zarnek::testing
