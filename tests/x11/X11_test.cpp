// The real zarnekstyle on a private Xvfb, driven and read from outside: its command line, real
// input (xdotool, pointer warps), signals, windows created, resized, covered and destroyed by the
// test, and the pixels on the screen.

// GoogleTest before Xlib, whose None and Bool macros would break its templates.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
// clang-format on
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "linux/Atlases.h"
#include "linux/JpegImage.h"
#include "x11/XMonitors.h"

namespace {

using namespace std::chrono_literals;

constexpr int kScreenW = 640, kScreenH = 480;

// Parts of the screen.
struct Part {
    int x, y, w, h;
};
// The monitors of the tests that set them: a landscape head L, and a portrait one P that is aligned
// at the top where L is not. The rest of the screen no monitor shows.
constexpr Part kL{240, 120, 400, 240}, kP{0, 0, 240, 400};
constexpr Part kNoMonitor[] = {{240, 0, 400, 120}, {240, 360, 400, 120}, {0, 400, 240, 80}};

// A private Xvfb of the given size and depth, named by DISPLAY while it runs.
class XServer {
public:
    XServer(int width, int height, int depth = 24) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            const std::string screen =
                std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                   "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) return;
        if (const char* before = std::getenv("DISPLAY")) previous_ = before;
        setenv("DISPLAY", (":" + number).c_str(), 1);
        started_ = true;
    }
    ~XServer() {
        if (started_) {
            if (previous_) setenv("DISPLAY", previous_->c_str(), 1);
            else unsetenv("DISPLAY");
        }
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    bool Started() const { return started_; }

private:
    pid_t pid_ = -1;
    bool started_ = false;
    std::optional<std::string> previous_;
};

// One Xvfb per test process: each test runs in a process of its own.
class Xvfb : public ::testing::Environment {
public:
    void SetUp() override {
        server_ = std::make_unique<XServer>(kScreenW, kScreenH);
        ASSERT_TRUE(server_->Started()) << "Xvfb did not start";
        unsetenv("XSCREENSAVER_WINDOW");
    }
    void TearDown() override { server_.reset(); }

private:
    std::unique_ptr<XServer> server_;
};

// The program under test, started with its arguments, its standard error kept in a file.
class Program {
public:
    // `inChild` prepares the child's process (its environment, its namespaces) before the program starts.
    explicit Program(const std::vector<std::string>& args, const std::function<void()>& inChild = {}) {
        errors_ = ::testing::TempDir() + "zarnekstyle_err_" + std::to_string(getpid()) + "_" + std::to_string(++count_);
        std::fflush(nullptr);  // else the child writes out what the test printed so far again
        pid_ = fork();
        if (pid_ == 0) {
            if (!freopen(errors_.c_str(), "w", stderr) || !freopen("/dev/null", "w", stdout)) _exit(126);
            if (inChild) inChild();
            std::vector<char*> argv{const_cast<char*>(ZARNEK_PROGRAM)};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(ZARNEK_PROGRAM, argv.data());
            _exit(127);
        }
    }
    ~Program() {
        if (running()) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        std::remove(errors_.c_str());
    }
    bool running() const { return pid_ > 0 && !status_; }
    pid_t pid() const { return pid_; }
    // The wait status once it ended within `timeout`.
    std::optional<int> Wait(std::chrono::milliseconds timeout) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (!status_) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
            else if (std::chrono::steady_clock::now() > end) break;
            else std::this_thread::sleep_for(2ms);
        }
        return status_;
    }
    std::string Errors() const {
        std::ifstream in(errors_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // User plus system time so far, in clock ticks.
    long CpuTicks() const {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
        std::string line;
        std::getline(in, line);
        std::istringstream fields(line.substr(line.rfind(')') + 2));
        std::string field;
        long utime = 0, stime = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            if (i == 14) utime = std::stol(field);
            if (i == 15) stime = std::stol(field);
        }
        return utime + stime;
    }

private:
    static inline int count_ = 0;
    pid_t pid_ = -1;
    std::optional<int> status_;
    std::string errors_;
};

bool EndedWithCode(const std::optional<int>& status, int code) {
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == code;
}

class XRain : public ::testing::Test {
protected:
    void SetUp() override {
        display_ = XOpenDisplay(nullptr);
        ASSERT_NE(display_, nullptr);
        root_ = DefaultRootWindow(display_);
    }
    void TearDown() override {
        if (display_) XCloseDisplay(display_);
    }

    // Pixels of the rain's green in a part of a window: green well above red and blue.
    long Green(Window w, int x, int y, int width, int height, const std::function<bool(int, int)>& where = {}) {
        XImage* image = XGetImage(display_, w, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                  AllPlanes, ZPixmap);
        if (!image) return -1;
        long count = 0;
        for (int j = 0; j < height; ++j)
            for (int i = 0; i < width; ++i) {
                const uint32_t rgb = TopBits(image, XGetPixel(image, i, j));
                const int r = static_cast<int>(rgb >> 16 & 0xFF), g = static_cast<int>(rgb >> 8 & 0xFF),
                          b = static_cast<int>(rgb & 0xFF);
                if (g >= 64 && g > r + 24 && g > b + 24 && (!where || where(x + i, y + j))) ++count;
            }
        XDestroyImage(image);
        return count;
    }
    // A pixel of the image's visual as 0xRRGGBB: of each channel its top 8 bits, or all of its
    // bits in the top of the byte when it has fewer.
    static uint32_t TopBits(const XImage* image, unsigned long pixel) {
        uint32_t rgb = 0;
        for (unsigned long mask : {image->red_mask, image->green_mask, image->blue_mask}) {
            const int shift = __builtin_ctzl(mask), width = __builtin_popcountl(mask);
            const auto v = static_cast<uint32_t>((pixel & mask) >> shift);
            rgb = rgb << 8 | (width >= 8 ? v >> (width - 8) : v << (8 - width));
        }
        return rgb;
    }
    // Polls until `f` holds, for up to `timeout`.
    static bool Eventually(const std::function<bool()>& f, std::chrono::milliseconds timeout = 8000ms,
                           std::chrono::milliseconds step = 100ms) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (!f()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(step);
        }
        return true;
    }
    Window MakeWindow(int x, int y, int w, int h) {
        Window win = XCreateSimpleWindow(display_, root_, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h), 0,
                                         0, 0);
        XMapRaised(display_, win);
        XSync(display_, False);
        return win;
    }
    // The program's own window, found by its title.
    Window FindSaverWindow() {
        Window parent, rootReturn, *children = nullptr;
        unsigned count = 0;
        Window found = 0;
        XQueryTree(display_, root_, &rootReturn, &parent, &children, &count);
        for (unsigned i = 0; i < count; ++i) {
            char* name = nullptr;
            if (XFetchName(display_, children[i], &name) && name) {
                if (std::string(name) == "ZarnekStyle") found = children[i];
                XFree(name);
            }
        }
        if (children) XFree(children);
        return found;
    }
    // Whether a window is mapped and shown: XGetImage fails on one that is not, which ends the test.
    bool Viewable(Window w) {
        XWindowAttributes a{};
        return w != 0 && XGetWindowAttributes(display_, w, &a) && a.map_state == IsViewable;
    }
    void Warp(int x, int y) {
        XWarpPointer(display_, None, root_, 0, 0, 0, 0, x, y);
        XSync(display_, False);
        std::this_thread::sleep_for(150ms);
    }
    long RainOnScreen() { return Green(root_, 0, 0, kScreenW, kScreenH); }
    long RainIn(const Part& r) { return Green(root_, r.x, r.y, r.w, r.h); }
    // Whether glyphs sit in cells `cell` pixels wide: a glyph leaves the first column of its cell
    // dark, so one column in every `cell` stays dark under a dense rain.
    bool CellsOf(int cell) {
        std::vector<long> column(kScreenW);
        Green(root_, 0, 0, kScreenW, kScreenH, [&](int x, int) {
            ++column[static_cast<size_t>(x)];
            return false;
        });
        for (int phase = 0; phase < cell; ++phase) {
            long sum = 0;
            for (int x = phase; x < kScreenW; x += cell) sum += column[static_cast<size_t>(x)];
            if (sum == 0) return true;
        }
        return false;
    }

    Display* display_ = nullptr;
    Window root_ = 0;
};

// A shell command against the test's server.
void Shell(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

// A layout of monitors as RandR 1.5 lists them (the first takes the screen's output, so the
// automatic whole-screen monitor goes): see kL and kP.
void SetMonitors(bool portraitPrimary, const Part& l = kL) {
    // A monitor is set anew only after it went: RandR refuses a second one on the same output.
    std::system("xrandr --delmonitor L 2>/dev/null; xrandr --delmonitor P 2>/dev/null");
    Shell("xrandr --setmonitor L " + std::to_string(l.w) + "/100x" + std::to_string(l.h) + "/60+" +
          std::to_string(l.x) + "+" + std::to_string(l.y) + " screen >/dev/null");
    Shell(std::string("xrandr --setmonitor ") + (portraitPrimary ? "'*P'" : "P") + " 240/60x400/100+0+0 none");
}

std::string Shown(const std::vector<zarnek::MonitorArea>& monitors) {
    std::string text;
    for (const zarnek::MonitorArea& m : monitors)
        text += std::to_string(m.Area.Left) + "," + std::to_string(m.Area.Top) + "," + std::to_string(m.Area.Right) +
                "," + std::to_string(m.Area.Bottom) + (m.Primary ? " main" : "") + "; ";
    return text;
}

TEST_F(XRain, OwnWindowRainsAndEndsOnTheFourthMouseMove) {
    Program p({});
    ASSERT_TRUE(Eventually([&] { return RainOnScreen() > 1000; })) << p.Errors();
    EXPECT_NE(FindSaverWindow(), 0u);
    for (int i = 1; i <= 3; ++i) Warp(100 + 20 * i, 100 + 10 * i);
    EXPECT_FALSE(p.Wait(500ms)) << "three moves do not end it";
    Warp(300, 300);
    EXPECT_TRUE(EndedWithCode(p.Wait(3000ms), 0)) << p.Errors();
}

TEST_F(XRain, OwnWindowEndsOnAKeyAndOnAClick) {
    for (const char* input : {"key", "click"}) {
        SCOPED_TRACE(input);
        Program p({});
        ASSERT_TRUE(Eventually([&] { return FindSaverWindow() != 0 && RainOnScreen() > 100; })) << p.Errors();
        const std::string command = std::string("xdotool ") + (input == std::string("key") ? "key space" : "click 1");
        ASSERT_EQ(std::system(command.c_str()), 0);
        EXPECT_TRUE(EndedWithCode(p.Wait(3000ms), 0)) << p.Errors();
    }
}

TEST_F(XRain, RootRainsAndEndsOnSignals) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        XClearWindow(display_, root_);  // no rain left over from the run before
        XSync(display_, False);
        Program p({"-root"});
        ASSERT_TRUE(Eventually([&] { return RainOnScreen() > 1000; })) << p.Errors();
        kill(p.pid(), signal);
        EXPECT_TRUE(EndedWithCode(p.Wait(2000ms), 0)) << p.Errors();
    }
}

// Glyphs sit inside their cells: the first pixel column of a 16-pixel cell stays dark, while
// cells 32 pixels wide (the atlas stretched twice as wide) draw strokes there.
TEST_F(XRain, LetterWidthSetsTheGlyphCells) {
    auto cellEdges = [&](int cell) {
        return Green(root_, 0, 0, kScreenW, kScreenH, [cell](int x, int) { return x % cell == 0; });
    };
    {
        Program p({"-root", "-volume", "300"});
        ASSERT_TRUE(Eventually([&] { return RainOnScreen() > 3000; })) << p.Errors();
        EXPECT_EQ(cellEdges(16), 0);
    }
    XClearWindow(display_, root_);
    Program p({"-root", "-volume", "300", "-letter-width", "32"});
    EXPECT_TRUE(Eventually([&] { return cellEdges(16) > 50; })) << p.Errors();
}

// A 320 x 240 window holds four streams, and each one erases instead of writing with even odds at
// the default fill rate: here every stream writes.
TEST_F(XRain, GivenWindowFollowsItsSizeAndEndsWithIt) {
    const Window win = MakeWindow(0, 0, 320, 240);
    Program p({"-window-id", std::to_string(win), "-fill-rate", "100"});
    ASSERT_TRUE(Eventually([&] { return Green(win, 0, 0, 320, 240) > 500; })) << p.Errors();
    XResizeWindow(display_, win, kScreenW, kScreenH);
    XSync(display_, False);
    EXPECT_TRUE(Eventually([&] { return Green(win, 320, 240, kScreenW - 320, kScreenH - 240) > 300; }));
    XDestroyWindow(display_, win);
    XSync(display_, False);
    EXPECT_TRUE(EndedWithCode(p.Wait(2000ms), 0)) << p.Errors();
}

TEST_F(XRain, TakesItsWindowFromTheEnvironment) {
    const Window win = MakeWindow(0, 0, 320, 240);
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", win);
    setenv("XSCREENSAVER_WINDOW", id, 1);
    Program p({"--root", "-fill-rate", "100"});  // as xscreensaver starts it; every stream writes
    unsetenv("XSCREENSAVER_WINDOW");
    EXPECT_TRUE(Eventually([&] { return Green(win, 0, 0, 320, 240) > 500; })) << p.Errors();
    EXPECT_EQ(Green(root_, 320, 0, kScreenW - 320, kScreenH), 0);
}

// A resting run takes no time at all; the densest rain at a frame every 25 ms costs several clock
// ticks a second.
TEST_F(XRain, RestsWhileUnmappedOrCovered) {
    const Window win = MakeWindow(0, 0, kScreenW, kScreenH);
    Program p({"-window-id", std::to_string(win), "-volume", "700", "-letter-width", "4", "-letter-height", "4",
               "-speed", "-50", "-destroy", "-from-upper-side"});
    ASSERT_TRUE(Eventually([&] { return Green(win, 0, 0, kScreenW, kScreenH) > 2000; })) << p.Errors();
    auto ticksOver = [&](std::chrono::milliseconds span) {
        const long before = p.CpuTicks();
        std::this_thread::sleep_for(span);
        return p.CpuTicks() - before;
    };
    std::printf("CPU ticks over 1.5 s while running: %ld\n", ticksOver(1500ms));

    XUnmapWindow(display_, win);
    XSync(display_, False);
    std::this_thread::sleep_for(300ms);
    EXPECT_LE(ticksOver(1500ms), 2) << "unmapped";
    XMapWindow(display_, win);
    XSync(display_, False);
    EXPECT_TRUE(Eventually([&] { return Green(win, 0, 0, kScreenW, kScreenH) > 2000; }));

    const Window cover = MakeWindow(0, 0, kScreenW, kScreenH);
    std::this_thread::sleep_for(300ms);
    EXPECT_LE(ticksOver(1500ms), 2) << "covered";
    XDestroyWindow(display_, cover);
    XSync(display_, False);
    // Shown again in full at once, and running again.
    EXPECT_TRUE(Eventually([&] { return Green(win, 0, 0, kScreenW, kScreenH) > 2000; }, 1000ms));
    EXPECT_FALSE(p.Wait(0ms));
}

// Pixels the window lost come back whole at once, not only where the next frames change: at 25 ms
// frames those refill under a quarter of a grown rain in 400 ms. The pixels go with an Expose
// (cleared here), or with a rest that ends in an Expose (covered, unmapped).
TEST_F(XRain, RepaintsTheWholeWindowWhenItsPixelsWent) {
    const Window win = MakeWindow(0, 0, kScreenW, kScreenH);
    Program p({"-window-id", std::to_string(win), "-speed", "-50"});
    auto rain = [&] { return Green(win, 0, 0, kScreenW, kScreenH); };
    ASSERT_TRUE(Eventually([&] { return rain() > 12000; })) << p.Errors();
    const std::vector<std::pair<const char*, std::function<void()>>> losses = {
        {"cleared", [&] { XClearArea(display_, win, 0, 0, 0, 0, True); }},
        {"covered",
         [&] {
             const Window cover = MakeWindow(0, 0, kScreenW, kScreenH);
             std::this_thread::sleep_for(300ms);
             XDestroyWindow(display_, cover);
         }},
        {"unmapped",
         [&] {
             XUnmapWindow(display_, win);
             XSync(display_, False);
             std::this_thread::sleep_for(300ms);
             XMapWindow(display_, win);
         }},
    };
    const long before = rain();  // the rain only grows for the next seconds
    for (const auto& [name, lose] : losses) {
        SCOPED_TRACE(name);
        lose();
        XSync(display_, False);
        EXPECT_TRUE(Eventually([&] { return rain() >= before * 3 / 4; }, 400ms, 10ms))
            << rain() << " green pixels of " << before;
    }
    EXPECT_FALSE(p.Wait(0ms));
}

// The program draws through memory of its own when the server cannot attach its shared segment:
// in an IPC namespace of its own, its segment is not one the server sees.
TEST_F(XRain, DrawsWhereTheServerCannotAttachItsMemory) {
    XClearWindow(display_, root_);  // no rain left over from a test before
    XSync(display_, False);
    Program p({"-root"}, [] {
        if (unshare(CLONE_NEWIPC) != 0) _exit(125);
    });
    if (EndedWithCode(p.Wait(200ms), 125)) GTEST_SKIP() << "no IPC namespace of its own here (needs CAP_SYS_ADMIN)";
    ASSERT_TRUE(Eventually([&] { return RainOnScreen() > 1000; })) << p.Errors();
    kill(p.pid(), SIGTERM);
    EXPECT_TRUE(EndedWithCode(p.Wait(2000ms), 0)) << p.Errors();
}

// DPMS sends no event, so the program asks once a second. The monitor switched off (through the
// preloaded stand-in, Xvfb has no DPMS), it draws nothing and takes no time; on again, it shows the
// whole rain at once, though no Expose tells it that the window's pixels went meanwhile (its first
// frames alone would refill about a tenth).
TEST_F(XRain, RestsWhileTheMonitorIsOff) {
    const std::string state = ::testing::TempDir() + "zarnekstyle_dpms_" + std::to_string(getpid());
    auto monitor = [&](const char* power) { std::ofstream(state) << power << "\n"; };
    monitor("on");
    const Window win = MakeWindow(0, 0, kScreenW, kScreenH);
    Program p({"-window-id", std::to_string(win), "-speed", "-50"}, [&] {
        setenv("LD_PRELOAD", DPMS_SHIM, 1);
        setenv("ZARNEK_DPMS_STATE", state.c_str(), 1);
    });
    auto rain = [&] { return Green(win, 0, 0, kScreenW, kScreenH); };
    ASSERT_TRUE(Eventually([&] { return rain() > 12000; })) << p.Errors();
    const long before = rain();

    monitor("off");
    std::this_thread::sleep_for(1300ms);
    XClearArea(display_, win, 0, 0, 0, 0, False);
    XSync(display_, False);
    const long ticks = p.CpuTicks();
    std::this_thread::sleep_for(1500ms);
    EXPECT_LE(p.CpuTicks() - ticks, 2);
    EXPECT_EQ(rain(), 0) << "drawn while the monitor is off";

    monitor("on");
    ASSERT_TRUE(Eventually([&] { return rain() > 0; }, 2500ms, 5ms)) << "still resting";
    EXPECT_TRUE(Eventually([&] { return rain() >= before * 3 / 4; }, 100ms, 10ms))
        << rain() << " green pixels of " << before;
    std::remove(state.c_str());
}

// Without a window manager to do it, its own window follows the screen as it shrinks and grows
// (xrandr fails on Xvfb's one output, which keeps its mode, yet the screen takes the size).
TEST_F(XRain, OwnWindowFollowsTheScreensSize) {
    Program p({});
    ASSERT_TRUE(Eventually([&] { return FindSaverWindow() != 0 && RainOnScreen() > 100; })) << p.Errors();
    auto size = [&] {
        XWindowAttributes a{};
        XGetWindowAttributes(display_, FindSaverWindow(), &a);
        return std::to_string(a.width) + "x" + std::to_string(a.height);
    };
    for (const char* fb : {"320x240", "640x480"}) {
        std::system((std::string("xrandr --fb ") + fb + " 2>/dev/null").c_str());
        EXPECT_TRUE(Eventually([&] { return size() == fb; }, 2000ms)) << size();
    }
    EXPECT_FALSE(p.Wait(0ms)) << p.Errors();
}

// Each monitor its own rain from its own top edge, soon after the start, and nothing where no
// monitor shows; the main monitor only; one rain across the screen, there too. Dense enough that
// a narrow monitor's first streams come at once.
TEST_F(XRain, MonitorModesPlaceTheRains) {
    struct Case {
        const char* mode;
        bool portraitPrimary;
        std::vector<Part> rain, none;
    };
    const Part topOfL{kL.x, kL.y, kL.w, 32}, topOfP{kP.x, kP.y, kP.w, 32};
    const std::vector<Case> cases = {
        {"each", false, {topOfL, topOfP}, {kNoMonitor[0], kNoMonitor[1], kNoMonitor[2]}},
        {"main", true, {topOfP}, {kL, kNoMonitor[0], kNoMonitor[1], kNoMonitor[2]}},
        {"main", false, {topOfL}, {kP, kNoMonitor[0], kNoMonitor[1], kNoMonitor[2]}},
        {"span", false, {kNoMonitor[0], kL, kP}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + (c.portraitPrimary ? ", the portrait head the primary" : ""));
        SetMonitors(c.portraitPrimary);
        XClearWindow(display_, root_);
        XSync(display_, False);
        Program p({"-root", "-monitors", c.mode, "-volume", "300", "-fill-rate", "100", "-from-upper-side", "-speed",
                   "-50"});
        // Timed from the first rain anywhere: a busy machine may take longer to start the program.
        ASSERT_TRUE(Eventually([&] { return RainOnScreen() > 0; }, 5000ms, 20ms)) << p.Errors();
        auto dry = [&] {
            std::string parts;
            for (const Part& r : c.rain)
                if (RainIn(r) == 0) parts += std::to_string(r.x) + "," + std::to_string(r.y) + " ";
            return parts;
        };
        EXPECT_TRUE(Eventually([&] { return dry().empty(); }, 1000ms, 20ms)) << "no rain at " << dry();
        std::this_thread::sleep_for(2000ms);
        for (const Part& r : c.none) EXPECT_EQ(RainIn(r), 0) << "rain at " << r.x << "," << r.y;
    }
}

// Monitors set anew during the run (L moves down) make a new set-up: the rain leaves where L was
// and comes where it is now, in the root window and in the program's own.
TEST_F(XRain, SetsUpAgainWhenTheMonitorsChange) {
    const Part lowerL{240, 280, 400, 200};
    const Part leftBehind{240, 120, 400, 160}, reached{240, 360, 400, 120};
    for (const bool root : {true, false}) {
        SCOPED_TRACE(root ? "root" : "own window");
        SetMonitors(false);
        XClearWindow(display_, root_);
        XSync(display_, False);
        std::vector<std::string> args{"-monitors", "each", "-volume", "300", "-fill-rate", "100", "-from-upper-side",
                                      "-speed", "-50"};
        if (root) args.push_back("-root");
        Program p(args);
        ASSERT_TRUE(Eventually([&] { return RainIn(leftBehind) > 500; })) << p.Errors();
        EXPECT_EQ(RainIn(reached), 0);
        SetMonitors(false, lowerL);
        EXPECT_TRUE(Eventually([&] { return RainIn(leftBehind) == 0 && RainIn(reached) > 0; }, 3000ms))
            << RainIn(leftBehind) << " green pixels left behind, " << RainIn(reached) << " come";
        EXPECT_FALSE(p.Wait(0ms)) << p.Errors();
    }
}

// Glyph cells follow the Xft.dpi resource with -scale-with-display, also in a given window
// (xscreensaver's window on one monitor), and a new value during the run.
TEST_F(XRain, ScaleWithDisplayFollowsXftDpi) {
    struct Case {
        const char* dpi;
        bool scaled, given;
        int cell;
    };
    for (const Case& c : {Case{"144", true, false, 24}, Case{"192", true, false, 32}, Case{"192", false, false, 16},
                          Case{"192", true, true, 32}}) {
        SCOPED_TRACE(std::string(c.dpi) + (c.scaled ? " scaled" : "") + (c.given ? " in a given window" : ""));
        Shell(std::string("echo 'Xft.dpi: ") + c.dpi + "' | xrdb -load");
        XClearWindow(display_, root_);
        XSync(display_, False);
        std::vector<std::string> args{"-volume", "300", "-letter-width", "16", "-letter-height", "16"};
        if (c.scaled) args.push_back("-scale-with-display");
        Window given = 0;
        if (c.given) {
            given = MakeWindow(0, 0, kScreenW, kScreenH);
            args.insert(args.end(), {"-window-id", std::to_string(given)});
        } else {
            args.push_back("-root");
        }
        Program p(args);
        ASSERT_TRUE(Eventually([&] { return RainOnScreen() > 3000; })) << p.Errors();
        EXPECT_TRUE(CellsOf(c.cell));
        if (c.cell != 16) {
            EXPECT_FALSE(CellsOf(16));
        }
        if (given) XDestroyWindow(display_, given);
    }
    {  // a new Xft.dpi during the run makes new scenes
        Shell("echo 'Xft.dpi: 144' | xrdb -load");
        XClearWindow(display_, root_);
        XSync(display_, False);
        Program p({"-root", "-volume", "300", "-scale-with-display"});
        ASSERT_TRUE(Eventually([&] { return RainOnScreen() > 3000 && CellsOf(24); })) << p.Errors();
        Shell("echo 'Xft.dpi: 192' | xrdb -load");
        EXPECT_TRUE(Eventually([&] { return RainOnScreen() > 3000 && CellsOf(32) && !CellsOf(24); }));
    }
}

// A display scale the rain cannot be drawn at (Xft.dpi of 1, 0.001, 100000, 1e300) ends nothing:
// it is said once on standard error, naming Xft.dpi, and the run keeps scale 1 at the start, or
// the last good scale during the run, also in a given window (xscreensaver's).
TEST_F(XRain, PassesOverADisplayScaleItCannotDraw) {
    const char* const absurd[] = {"1", "0.001", "100000", "1e300"};
    auto lines = [](const std::string& text) { return std::count(text.begin(), text.end(), '\n'); };
    auto refused = [](const std::string& text, const std::string& dpi) {
        return text.find("zarnekstyle: Xft.dpi " + dpi + " is a display scale of ") != std::string::npos;
    };
    for (const char* dpi : absurd) {
        SCOPED_TRACE(std::string("at the start: ") + dpi);
        Shell(std::string("echo 'Xft.dpi: ") + dpi + "' | xrdb -load");
        XClearWindow(display_, root_);
        XSync(display_, False);
        const auto start = std::chrono::steady_clock::now();
        Program p({"-root", "-volume", "300", "-scale-with-display"});
        ASSERT_TRUE(Eventually([&] { return RainOnScreen() > 3000; }, 8000ms, 20ms)) << p.Errors();
        std::printf("Xft.dpi %-7s refused, rain at scale 1 on the screen %4.0f ms after the start\n", dpi,
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        EXPECT_TRUE(CellsOf(16));
        EXPECT_TRUE(refused(p.Errors(), dpi)) << p.Errors();
        EXPECT_EQ(lines(p.Errors()), 1) << p.Errors();
        EXPECT_FALSE(p.Wait(0ms));
    }
    Shell("echo 'Xft.dpi: 144' | xrdb -load");
    const Window given = MakeWindow(0, 0, kScreenW, kScreenH);
    Program p({"-window-id", std::to_string(given), "-volume", "300", "-scale-with-display"});
    auto cells = [&](int cell) { return Green(given, 0, 0, kScreenW, kScreenH) > 3000 && CellsOf(cell); };
    ASSERT_TRUE(Eventually([&] { return cells(24); })) << p.Errors();
    for (const char* dpi : absurd) {
        SCOPED_TRACE(std::string("during the run: ") + dpi);
        Shell(std::string("echo 'Xft.dpi: ") + dpi + "' | xrdb -load");
        EXPECT_TRUE(Eventually([&] { return refused(p.Errors(), dpi); }, 3000ms, 20ms)) << p.Errors();
        EXPECT_TRUE(cells(24));
        EXPECT_FALSE(p.Wait(0ms)) << p.Errors();
    }
    EXPECT_EQ(lines(p.Errors()), 4) << p.Errors();
    Shell("echo 'Xft.dpi: 192' | xrdb -load");  // a good one is taken again
    EXPECT_TRUE(Eventually([&] { return cells(32) && !CellsOf(24); })) << p.Errors();
    XDestroyWindow(display_, given);
    XSync(display_, False);
    EXPECT_TRUE(EndedWithCode(p.Wait(2000ms), 0)) << p.Errors();
}

// Another client that floods the window with exposes, or rewrites the resources under
// -scale-with-display, holds no stop back: a signal is seen between any two events, and what the
// events ask for is done once a frame. Before, the stop waited for every queued event, each a
// whole repaint or a look at the monitors (minutes under such a flood).
TEST_F(XRain, EndsOnASignalUnderAFloodOfEvents) {
    for (const bool exposes : {true, false}) {
        SCOPED_TRACE(exposes ? "exposes" : "resources");
        XClearWindow(display_, root_);
        XSync(display_, False);
        std::vector<std::string> args{"-root"};
        if (!exposes) args.push_back("-scale-with-display");
        Program p(args);
        ASSERT_TRUE(Eventually([&] { return RainOnScreen() > 1000; })) << p.Errors();
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        std::fflush(nullptr);
        const pid_t flood = fork();
        if (flood == 0) {
            Display* d = XOpenDisplay(nullptr);
            if (!d) _exit(1);
            const Window root = DefaultRootWindow(d);
            for (long i = 0;; ++i) {
                if (exposes) {
                    XClearArea(d, root, 0, 0, 0, 0, True);
                } else {
                    const std::string text = i % 2 ? "Xft.dpi: 144\n" : "Xft.dpi: 192\n";
                    XChangeProperty(d, root, XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
                }
                if (i % 1000 == 999) XSync(d, False);
                if (i == 20000) [[maybe_unused]] ssize_t written = write(ready[1], "x", 1);
            }
        }
        close(ready[1]);
        char byte = 0;
        const bool flooding = read(ready[0], &byte, 1) == 1;  // tens of thousands of events sent
        close(ready[0]);
        if (flooding) kill(p.pid(), SIGTERM);
        const auto stopped = std::chrono::steady_clock::now();
        const std::optional<int> status = p.Wait(10000ms);
        std::printf("%-9s flood: ended %5.0f ms after SIGTERM\n", exposes ? "expose" : "resource",
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - stopped).count());
        kill(flood, SIGKILL);
        waitpid(flood, nullptr, 0);
        ASSERT_TRUE(flooding);
        EXPECT_TRUE(EndedWithCode(status, 0)) << p.Errors();
    }
    XDeleteProperty(display_, root_, XA_RESOURCE_MANAGER);
    XSync(display_, False);
}

// A start that reads 16 MiB of one-letter lines (8.4 million messages) and deals them out
// answers a stop signal at once, whenever it comes.
TEST_F(XRain, EndsOnASignalWhileReadingManyMessages) {
    const std::string path = ::testing::TempDir() + "zarnekstyle_messages_" + std::to_string(getpid());
    {
        std::ofstream out(path, std::ios::binary);
        std::string mebibyte;
        for (int i = 0; i < 1 << 19; ++i) mebibyte += "a\n";
        for (int i = 0; i < 16; ++i) out << mebibyte;
    }
    auto residentKiB = [](pid_t pid) {
        std::ifstream in("/proc/" + std::to_string(pid) + "/status");
        std::string key;
        long value = 0;
        while (in >> key)
            if (key == "VmRSS:" && in >> value) return value;
        return 0L;
    };
    Program p({"-root", "-messages", path});
    // Reading under way: the file is in, its messages are being split.
    ASSERT_TRUE(Eventually([&] { return !p.running() || residentKiB(p.pid()) > 20000; }, 8000ms, 1ms));
    kill(p.pid(), SIGTERM);
    const auto stopped = std::chrono::steady_clock::now();
    EXPECT_TRUE(EndedWithCode(p.Wait(3000ms), 0)) << p.Errors();
    std::printf("ended %.0f ms after SIGTERM\n",
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - stopped).count());
    std::remove(path.c_str());
}

// What ends the program is said in one line: a display lost under the run (its server gone), and
// a given window that cannot be drawn on (InputOnly).
TEST_F(XRain, SaysWhatEndedIt) {
    {
        auto server = std::make_unique<XServer>(kScreenW, kScreenH);
        ASSERT_TRUE(server->Started());
        const std::string name = std::getenv("DISPLAY");
        Display* other = XOpenDisplay(nullptr);
        ASSERT_NE(other, nullptr);
        Program p({"-root"});
        ASSERT_TRUE(Eventually([&] {
            XImage* image = XGetImage(other, DefaultRootWindow(other), 0, 0, kScreenW, kScreenH, AllPlanes, ZPixmap);
            bool lit = false;
            for (int i = 0; image && !lit && i < kScreenW * kScreenH; ++i)
                lit = XGetPixel(image, i % kScreenW, i / kScreenW) != 0;
            if (image) XDestroyImage(image);
            return lit;
        })) << p.Errors();
        XCloseDisplay(other);
        server.reset();
        EXPECT_TRUE(EndedWithCode(p.Wait(5000ms), 1));
        EXPECT_EQ(p.Errors(), "zarnekstyle: lost the connection to the display \"" + name + "\"\n");
    }
    XSetWindowAttributes none{};
    const Window inputOnly = XCreateWindow(display_, root_, 0, 0, 100, 100, 0, 0, InputOnly, CopyFromParent, 0, &none);
    XMapWindow(display_, inputOnly);
    XSync(display_, False);
    Program p({"-window-id", std::to_string(inputOnly)});
    EXPECT_TRUE(EndedWithCode(p.Wait(3000ms), 1));
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", inputOnly);
    EXPECT_EQ(p.Errors(), std::string("zarnekstyle: the window ") + id +
                              " is an InputOnly window: it shows nothing to draw on\n");
    XDestroyWindow(display_, inputOnly);
}

// The monitors in a window's client coordinates, cut to it: the main one is RandR's primary, or
// the first listed when there is none, or the first shown when the window does not show the primary.
TEST_F(XRain, ReadsTheMonitorsThatAWindowShows) {
    struct Case {
        bool portraitPrimary;
        int x, y, w, h;  // the window; the root window when w is 0
        std::string shown;
    };
    const std::vector<Case> cases = {
        {false, 0, 0, 0, 0, "240,120,640,360 main; 0,0,240,400; "},
        {true, 0, 0, 0, 0, "0,0,240,400 main; 240,120,640,360; "},
        {false, 100, 50, 400, 300, "140,70,400,300 main; 0,0,140,300; "},
        {true, 300, 150, 100, 100, "0,0,100,100 main; "},
        {false, 0, 410, 200, 70, ""},
    };
    for (const Case& c : cases) {
        SetMonitors(c.portraitPrimary);
        const Window w = c.w ? MakeWindow(c.x, c.y, c.w, c.h) : root_;
        const auto monitors = zarnek::ReadMonitors(display_, w, c.w ? c.w : kScreenW, c.w ? c.h : kScreenH, 1.5);
        EXPECT_EQ(Shown(monitors), c.shown) << c.x << "," << c.y << " " << c.w << "x" << c.h;
        for (const zarnek::MonitorArea& m : monitors) EXPECT_EQ(m.Scale, 1.5);
        if (c.w) XDestroyWindow(display_, w);
    }
}

// As the server holds the resource now, set after the program's display opened (its scale:
// tests/x11).
TEST_F(XRain, TakesTheScaleFromXftDpi) {
    EXPECT_EQ(zarnek::XftDpi(display_), std::nullopt);
    for (const char* dpi : {"144", "120.0", "abc", "1e999"}) {
        Shell(std::string("echo 'Xft.dpi: ") + dpi + "' | xrdb -load");
        EXPECT_EQ(zarnek::XftDpi(display_), dpi);
    }
}

// Every kind of bad option ends the program at once with code 1 and one line on standard error
// that names it, never with a crash or a run.
// 100 characters outside the glyph pictures: three short of the free codes.
const std::string kHundredKanji = [] {
    std::string text;
    for (char32_t c = 0x4E00; c < 0x4E00 + 100; ++c)
        text += {static_cast<char>(0xE0 | c >> 12), static_cast<char>(0x80 | (c >> 6 & 0x3F)),
                 static_cast<char>(0x80 | (c & 0x3F))};
    return text;
}();

TEST_F(XRain, RejectsBadOptions) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    const std::vector<Case> cases = {
        {{"-speed", "fast"}, "-speed: \"fast\" is not a decimal whole number"},
        {{"-letter-width", "99999999999"}, "-letter-width: 99999999999 is outside 4..32"},
        {{"-root", "-letter-width", "100000"}, "-letter-width: 100000 is outside 4..32"},
        {{"-root", "-letter-width", "0"}, "-letter-width: 0 is outside 4..32"},
        {{"-root", "-volume", "1e9"}, "-volume: \"1e9\" is not a decimal whole number"},
        {{"-volume", "abc"}, "-volume: \"abc\" is not a decimal whole number"},
        {{"-alpha=maybe"}, "-alpha: takes no value"},
        {{"-volume"}, "-volume: needs a value"},
        {{"-bogus"}, "-bogus: unknown option (--help lists the options)"},
        {{""}, "\"\": not an option"},
        {{"-window-id", "0"}, "-window-id: \"0\" is not a window id"},
        {{"-window-id", "0x7ffffff"}, "there is no window 0x7ffffff"},
        {{"-messages", "/nonexistent"}, "-messages: cannot read \"/nonexistent\" (a regular file of at most 16 MiB)"},
        {{"-visual", "PseudoColor"}, "-visual: the screen has no PseudoColor visual"},
        {{"-visual", "0x7fff"}, "-visual: the screen has no visual 0x7fff"},
        {{"-letter-color", "#12345"}, "-letter-color: \"#12345\" is not a colour: #RRGGBB or a name (green, amber, "
                                      "blue, red, white)"},
        {{"-own-letters", kHundredKanji, "-message", "日本語です"},
         "-own-letters and the messages hold more than 103 characters that the glyph pictures lack"},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.args) line += "[" + a + "] ";
        SCOPED_TRACE(line);
        Program p(c.args);
        EXPECT_TRUE(EndedWithCode(p.Wait(3000ms), 1));
        EXPECT_EQ(p.Errors(), "zarnekstyle: " + c.error + "\n");
    }
}

// A visual that is not TrueColor ends the program with what it is (Xvfb offers DirectColor).
TEST_F(XRain, EndsOnAVisualItDoesNotDrawOn) {
    Program p({"-visual", "DirectColor"});
    EXPECT_TRUE(EndedWithCode(p.Wait(3000ms), 1));
    const std::string errors = p.Errors();
    EXPECT_EQ(errors.rfind("zarnekstyle: the visual 0x", 0), 0u) << errors;
    EXPECT_NE(errors.find("(DirectColor, depth 24, 32 bits a pixel) is not one the rain draws on: TrueColor of 16, "
                          "24, 30 or 32 bits\n"),
              std::string::npos)
        << errors;
    EXPECT_EQ(FindSaverWindow(), 0u) << "no window made with it";
}

// Options of xscreensaver's hacks that act here: -geometry places the own window, -visual best
// picks the visual with the most bits of colour and the fewest planes, -version answers and ends.
TEST_F(XRain, TakesTheHackOptions) {
    XClearWindow(display_, root_);  // no rain left over from a test before
    XSync(display_, False);
    Program p({"-geometry", "320x200+40+30", "-visual", "best", "-install", "-mono", "-sync", "-delay", "10000"});
    Window own = 0;
    ASSERT_TRUE(Eventually([&] { return Viewable(own = FindSaverWindow()) && Green(own, 0, 0, 320, 200) > 100; }))
        << p.Errors();
    XWindowAttributes a{};
    XGetWindowAttributes(display_, own, &a);
    EXPECT_EQ(a.width, 320);
    EXPECT_EQ(a.height, 200);
    EXPECT_EQ(a.depth, 24);
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display_, own, root_, 0, 0, &x, &y, &child);
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 30);
    EXPECT_EQ(Green(root_, 400, 0, kScreenW - 400, kScreenH), 0) << "drawn outside its window";
    kill(p.pid(), SIGTERM);
    EXPECT_TRUE(EndedWithCode(p.Wait(2000ms), 0)) << p.Errors();

    Program version({"-version"});
    EXPECT_TRUE(EndedWithCode(version.Wait(3000ms), 0));
}

// -fps draws the frame rate in white in the lower left corner over the rain, here a rain that
// only erases: white there with it, nowhere without it.
TEST_F(XRain, ShowsTheFrameRate) {
    auto white = [&](int x, int y, int w, int h) {
        XImage* image = XGetImage(display_, root_, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h),
                                  AllPlanes, ZPixmap);
        long count = 0;
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) count += TopBits(image, XGetPixel(image, i, j)) == 0xFFFFFF;
        XDestroyImage(image);
        return count;
    };
    for (const bool fps : {false, true}) {
        SCOPED_TRACE(fps ? "-fps" : "without");
        XClearWindow(display_, root_);
        XSync(display_, False);
        std::vector<std::string> args{"-root", "-fill-rate", "0"};
        if (fps) args.push_back("-fps");
        Program p(args);
        std::this_thread::sleep_for(2000ms);  // the first figure comes after a second
        if (fps) {
            EXPECT_GT(white(0, kScreenH - 40, 200, 40), 50) << p.Errors();
        } else {
            EXPECT_EQ(white(0, kScreenH - 40, 200, 40), 0) << p.Errors();
        }
        EXPECT_EQ(white(0, 0, kScreenW, kScreenH - 40), 0);
        EXPECT_EQ(white(200, kScreenH - 40, kScreenW - 200, 40), 0);
        kill(p.pid(), SIGTERM);
        EXPECT_TRUE(EndedWithCode(p.Wait(2000ms), 0)) << p.Errors();
    }
}

// The screen's pixels as 0xRRGGBB, row by row.
std::vector<uint32_t> ScreenPixels(Display* display, int x, int y, int w, int h) {
    std::vector<uint32_t> pixels;
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(w),
                              static_cast<unsigned>(h), AllPlanes, ZPixmap);
    if (!image) return pixels;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) pixels.push_back(static_cast<uint32_t>(XGetPixel(image, i, j)) & 0xFFFFFF);
    XDestroyImage(image);
    return pixels;
}
int Brightest(uint32_t p) { return std::max({p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF}); }

// A colour set shows as its hue on the glyphs' ink, highlights and fades included, and no green is left.
TEST_F(XRain, ShowsTheLetterColour) {
    Program p({"-root", "-volume", "300", "-letter-color", "#3060FF"});
    ASSERT_TRUE(Eventually([&] {
        long ink = 0;
        for (uint32_t px : ScreenPixels(display_, 0, 0, kScreenW, kScreenH)) ink += Brightest(px) >= 48;
        return ink > 3000;
    })) << p.Errors();
    long ink = 0, blue = 0;
    for (uint32_t px : ScreenPixels(display_, 0, 0, kScreenW, kScreenH)) {
        const int r = static_cast<int>(px >> 16 & 0xFF), g = static_cast<int>(px >> 8 & 0xFF), b = static_cast<int>(px & 0xFF);
        if (Brightest(px) < 48) continue;
        ++ink;
        blue += 4 * b > 5 * r && 4 * b > 5 * g;  // a quarter above the others: dim pale highlights too
    }
    EXPECT_GE(blue, ink * 95 / 100) << blue << " of " << ink << " ink pixels are blue";
    EXPECT_EQ(RainOnScreen(), 0) << "green pixels left";
}

// Each 16 x 16 cell of the screen as the set of its pixels brighter than half its brightest.
std::map<std::vector<bool>, long> CellShapes(Display* display) {
    const std::vector<uint32_t> screen = ScreenPixels(display, 0, 0, kScreenW, kScreenH);
    std::map<std::vector<bool>, long> shapes;
    for (int cy = 0; cy + 16 <= kScreenH; cy += 16)
        for (int cx = 0; cx + 16 <= kScreenW; cx += 16) {
            int brightest = 0;
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x) brightest = std::max(brightest, Brightest(screen[(cy + y) * kScreenW + cx + x]));
            if (brightest < 48) continue;
            std::vector<bool> shape;
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x) shape.push_back(2 * Brightest(screen[(cy + y) * kScreenW + cx + x]) > brightest);
            ++shapes[shape];
        }
    return shapes;
}

// Own letters, one of them a character the pictures lack, make every cell show one of a few
// shapes (each letter normal or highlighted, without the fades' blends), where the kinds show many.
TEST_F(XRain, OwnLettersShowOnlyTheirShapes) {
    std::map<std::vector<bool>, long> shapes;
    {
        Program p({"-root", "-volume", "300", "-no-alpha", "-own-letters", "Ж1Ж"});
        ASSERT_TRUE(Eventually([&] { return RainOnScreen() > 3000; })) << p.Errors();
        shapes = CellShapes(display_);
    }
    long cells = 0, inFour = 0;
    std::vector<long> counts;
    for (auto& [shape, count] : shapes) counts.push_back(count), cells += count;
    std::sort(counts.rbegin(), counts.rend());
    for (size_t i = 0; i < counts.size() && i < 4; ++i) inFour += counts[i];
    EXPECT_GE(inFour, cells * 98 / 100) << shapes.size() << " shapes in " << cells << " cells";
    ASSERT_GE(counts.size(), 4u);
    EXPECT_GT(counts[3], cells / 50) << "both letters, normal and highlighted";
    XClearWindow(display_, root_);
    Program p({"-root", "-volume", "300", "-no-alpha"});
    ASSERT_TRUE(Eventually([&] { return RainOnScreen() > 3000; })) << p.Errors();
    EXPECT_GT(CellShapes(display_).size(), 20u) << "the kinds make many shapes";
}

// The midtone tool's share of mid-tone ink, for cells of `cell` pixels filling the screen's width and
// as many whole lines as fit, centred.
double Midtone(int cell) {
    const int lines = kScreenH / cell, top = (kScreenH - lines * cell + 1) / 2;
    const std::string command = std::string(MIDTONE_TOOL) + " " + std::to_string(cell) + " " + std::to_string(cell) +
                                " 0 " + std::to_string(top) + " " + std::to_string(kScreenW) + " " +
                                std::to_string(lines * cell);
    FILE* out = popen(command.c_str(), "r");
    if (!out) return 1;
    double share = 1;
    long cells = 0;
    if (std::fscanf(out, "midtone %lf cells %ld", &share, &cells) != 2) share = 1;
    pclose(out);
    return share;
}

// 64-pixel glyphs (32 at twice the display scale) drawn from the fonts are at least as crisp as
// the pictures at their own size: no more of their ink is mid-tone.
TEST_F(XRain, LargeGlyphsAreAsCrispAsThePicturesAtTheirOwnSize) {
    double pictures = 1, large = 1;
    {
        Program p({"-root", "-volume", "300"});
        ASSERT_TRUE(Eventually([&] { return RainOnScreen() > 3000; })) << p.Errors();
        pictures = Midtone(16);
    }
    XClearWindow(display_, root_);
    Shell("echo 'Xft.dpi: 192' | xrdb -load");
    Program p({"-root", "-volume", "300", "-letter-width", "32", "-letter-height", "32", "-scale-with-display"});
    ASSERT_TRUE(Eventually([&] { return RainOnScreen() > 3000 && CellsOf(64); }, 15000ms)) << p.Errors();
    large = Midtone(64);
    std::printf("mid-tone share: pictures at 16 px %.3f, glyphs at 64 px %.3f\n", pictures, large);
    EXPECT_LT(pictures, 0.8);
    EXPECT_LE(large, pictures);
}

// At 16 x 16 with no colour and no own letters the screen shows the pictures' own pixels: without
// fades every pixel is one of theirs.
TEST_F(XRain, DefaultsShowThePicturesOwnPixels) {
    std::set<uint32_t> theirs;
    for (const zarnek::JpegImage& atlas :
         {zarnek::DecodeJpeg(zarnek::kNormalAtlas, zarnek::kNormalAtlasSize, "normal"),
          zarnek::DecodeJpeg(zarnek::kHilightAtlas, zarnek::kHilightAtlasSize, "highlight")})
        for (uint32_t px : atlas.Pixels) theirs.insert(px & 0xFFFFFF);
    Program p({"-root", "-volume", "300", "-no-alpha"});
    ASSERT_TRUE(Eventually([&] { return RainOnScreen() > 3000; })) << p.Errors();
    long shown = 0, foreign = 0;
    for (uint32_t px : ScreenPixels(display_, 0, 0, kScreenW, kScreenH)) {
        ++shown;
        foreign += !theirs.count(px);
    }
    EXPECT_EQ(foreign, 0) << "of " << shown << " pixels";
}

// Each depth on a server of its own, the program's picture read back through the visual's masks:
// 16 bits (5-6-5), 30 bits (10-10-10, with no 24-bit visual on the server), and the 32-bit
// visuals with alpha that 24- and 30-bit servers offer. Without alpha blending every pixel of the
// rain is one of the glyph pictures', and with digits alone the 24-bit run shows all of them
// within seconds: at every depth the colours shown are those of the 24-bit run, each channel cut
// to the visual's bits (all 8 of them where it has more), and a 32-bit visual's alpha is opaque.
class XRainDepth : public XRain {
protected:
    void SetUp() override {}  // each case starts its own server
    void TearDown() override {}

    struct Run {
        std::map<uint32_t, long> colours;  // TopBits of every pixel, with its count
        unsigned long redMask = 0, greenMask = 0, blueMask = 0;
        bool opaque = true;
        bool fullRange = true;  // a channel of more than 8 bits repeats its top bits below them: 255 is its brightest
        int depth = 0;
    };
    // Runs the program on a fresh server of `serverDepth`; `visualDepth` > 0 asks for the own
    // window on the first TrueColor visual of that depth, else it draws on the root window.
    Run RainAt(int serverDepth, int visualDepth) {
        XServer server(kScreenW, kScreenH, serverDepth);
        EXPECT_TRUE(server.Started());
        Run run;
        if (!server.Started()) return run;
        XRain::SetUp();
        std::vector<std::string> args{"-no-alpha", "-character", "2", "-volume", "300", "-fill-rate", "100",
                                      "-speed", "-50"};
        if (visualDepth > 0) {
            XVisualInfo wanted{};
            wanted.depth = visualDepth;
            wanted.c_class = TrueColor;
            int count = 0;
            XVisualInfo* found = XGetVisualInfo(display_, VisualDepthMask | VisualClassMask, &wanted, &count);
            EXPECT_GT(count, 0);
            if (count > 0) args.insert(args.end(), {"-visual", std::to_string(found[0].visualid)});
            if (found) XFree(found);
        } else {
            args.push_back("-root");
        }
        Program p(args);
        Window w = 0;
        EXPECT_TRUE(Eventually([&] {
            w = visualDepth > 0 ? FindSaverWindow() : root_;
            return Viewable(w) && Green(w, 0, 0, kScreenW, kScreenH) > 5000;
        })) << p.Errors();
        for (int shot = 0; shot < 6 && w != 0; ++shot) {
            std::this_thread::sleep_for(400ms);
            XImage* image = XGetImage(display_, w, 0, 0, kScreenW, kScreenH, AllPlanes, ZPixmap);
            if (!image) break;
            run.redMask = image->red_mask;
            run.greenMask = image->green_mask;
            run.blueMask = image->blue_mask;
            run.depth = image->depth;
            const unsigned long colours = image->red_mask | image->green_mask | image->blue_mask;
            const unsigned long alpha = (image->depth == 32 ? 0xFFFFFFFFul : (1ul << image->depth) - 1) & ~colours;
            for (int j = 0; j < kScreenH; ++j)
                for (int i = 0; i < kScreenW; ++i) {
                    const unsigned long pixel = XGetPixel(image, i, j);
                    ++run.colours[TopBits(image, pixel)];
                    run.opaque = run.opaque && (pixel & alpha) == alpha;
                    for (unsigned long mask : {image->red_mask, image->green_mask, image->blue_mask}) {
                        const int width = __builtin_popcountl(mask);
                        if (width <= 8) continue;
                        const unsigned long v = (pixel & mask) >> __builtin_ctzl(mask);
                        const unsigned long low = v & ((1ul << (width - 8)) - 1), top = v >> (width - 8);
                        run.fullRange = run.fullRange && low == top >> (16 - width);
                    }
                }
            XDestroyImage(image);
        }
        kill(p.pid(), SIGTERM);
        EXPECT_TRUE(EndedWithCode(p.Wait(2000ms), 0)) << p.Errors();
        XRain::TearDown();
        display_ = nullptr;
        return run;
    }
};

TEST_F(XRainDepth, ShowsThe24BitPictureAtEveryDepth) {
    const Run reference = RainAt(24, 0);
    ASSERT_EQ(reference.depth, 24);
    struct Case {
        const char* name;
        int serverDepth, visualDepth;
        unsigned long red, green, blue;
    };
    for (const Case& c : {Case{"16-bit root", 16, 0, 0xF800, 0x7E0, 0x1F},
                          Case{"30-bit root", 30, 0, 0x3FF00000, 0xFFC00, 0x3FF},
                          Case{"32-bit own window on a 30-bit server", 30, 32, 0xFF0000, 0xFF00, 0xFF},
                          Case{"32-bit own window on a 24-bit server", 24, 32, 0xFF0000, 0xFF00, 0xFF}}) {
        SCOPED_TRACE(c.name);
        const Run run = RainAt(c.serverDepth, c.visualDepth);
        EXPECT_EQ(run.redMask, c.red);
        EXPECT_EQ(run.greenMask, c.green);
        EXPECT_EQ(run.blueMask, c.blue);
        EXPECT_TRUE(run.opaque);
        EXPECT_TRUE(run.fullRange);
        // The reference's colours cut to this visual's bits.
        std::map<uint32_t, long> expected;
        uint32_t keep = 0;
        for (unsigned long mask : {c.red, c.green, c.blue})
            keep = keep << 8 | (0xFFu << (8 - std::min(8, __builtin_popcountl(mask))) & 0xFF);
        for (auto [rgb, count] : reference.colours) expected[rgb & keep] += count;
        long pixels = 0, matching = 0;
        size_t kinds = 0, kindsMatching = 0;
        for (auto [rgb, count] : run.colours) {
            pixels += count;
            ++kinds;
            if (expected.count(rgb)) {
                matching += count;
                ++kindsMatching;
            }
        }
        std::printf("%-40s %zu of %zu colours (%ld of %ld pixels) are the 24-bit run's\n", c.name, kindsMatching,
                    kinds, matching, pixels);
        EXPECT_GT(kinds, 20u);
        EXPECT_GE(kindsMatching, kinds * 98 / 100);
    }
}

// The densest rain the settings dialog offers, on a 7680x4320 screen: set-up ends some 300 ms after
// the start and a frame takes tens of milliseconds, yet the program ends within 250 ms of being told to,
// whenever that comes (it takes tens of milliseconds). A key or a click is timed from the start of
// the xdotool that sends it, which takes part of the time itself. The figures are printed. Each stop
// comes at a state seen from outside, however long a busy machine takes to get there: the set-up
// under way once the program has chosen the events of its window, the frames once it has shown one.
class XRainLarge : public XRain {
protected:
    static constexpr int kW = 7680, kH = 4320;
    void SetUp() override {
        server_ = std::make_unique<XServer>(kW, kH);
        ASSERT_TRUE(server_->Started()) << "Xvfb did not start";
        XRain::SetUp();
    }
    void TearDown() override {
        XRain::TearDown();
        server_.reset();
    }

    // A state a busy machine may take long to reach; one reached ends the wait at once.
    static constexpr auto kReachWithin = 60000ms;
    enum class Where { Root, Own, Given };
    enum class When { SetUp, Frames };
    enum class Stop { Signal, Key, Click, Destroy };
    struct Case {
        const char* name;
        Where where;
        When when;
        Stop stop;
        // The given window grows to the screen's size once the frames run; the stop comes once the
        // program has let go of the images of the scenes made for the smaller window.
        bool resized = false;
    };

    // The ids of the shared memory segments the process made that are still there: an image of
    // a scene's back buffer, from its first showing until the scene goes.
    static std::vector<long> SegmentsOf(pid_t pid) {
        std::ifstream in("/proc/sysvipc/shm");
        std::string line;
        std::getline(in, line);
        std::vector<long> ids;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            long key = 0, id = 0, perms = 0, size = 0, cpid = 0;
            if (fields >> key >> id >> perms >> size >> cpid && cpid == pid) ids.push_back(id);
        }
        return ids;
    }
    // The events that any client chose on `w`.
    long EventsChosenOn(Window w) {
        XWindowAttributes a{};
        return w && XGetWindowAttributes(display_, w, &a) ? a.all_event_masks : 0;
    }

    std::unique_ptr<XServer> server_;

    void EndsAtOnce(const Case& c) {
        SCOPED_TRACE(c.name);
        Window given = 0;
        std::vector<std::string> args{"-volume", "700", "-letter-width", "4", "-letter-height", "4", "-destroy",
                                      "-from-upper-side"};
        if (c.where == Where::Root) args.push_back("-root");
        if (c.where == Where::Given) {
            given = c.resized ? MakeWindow(0, 0, kW / 2, kH / 2) : MakeWindow(0, 0, kW, kH);
            args.insert(args.end(), {"-window-id", std::to_string(given)});
        }
        Program p(args);
        // Nothing but the program chooses exposures on these windows.
        const bool chosen = Eventually(
            [&] {
                const Window drawn = c.where == Where::Root ? root_ : c.where == Where::Own ? FindSaverWindow() : given;
                return (EventsChosenOn(drawn) & ExposureMask) != 0 || p.Wait(0ms);
            },
            kReachWithin, 2ms);
        ASSERT_TRUE(chosen) << "no window chosen";
        if (c.when == When::Frames) {
            ASSERT_TRUE(Eventually([&] { return !SegmentsOf(p.pid()).empty() || p.Wait(0ms); }, kReachWithin, 2ms))
                << "no frame shown";
        }
        if (c.resized) {
            const std::vector<long> before = SegmentsOf(p.pid());
            XResizeWindow(display_, given, kW, kH);
            XSync(display_, False);
            ASSERT_TRUE(Eventually([&] { return SegmentsOf(p.pid()) != before || p.Wait(0ms); }, kReachWithin, 2ms))
                << "the scenes of the smaller window stay";
        }
        ASSERT_FALSE(p.Wait(0ms)) << "ended before the stop: " << p.Errors();
        const auto stopped = std::chrono::steady_clock::now();
        switch (c.stop) {
            case Stop::Signal:
                kill(p.pid(), SIGTERM);
                break;
            case Stop::Key:
                ASSERT_EQ(std::system("xdotool key space"), 0);
                break;
            case Stop::Click:
                ASSERT_EQ(std::system("xdotool click 1"), 0);
                break;
            case Stop::Destroy:
                XDestroyWindow(display_, given);
                XSync(display_, False);
                break;
        }
        const std::optional<int> status = p.Wait(10000ms);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - stopped).count();
        std::printf("%-38s ended %4.0f ms after the stop\n", c.name, ms);
        EXPECT_TRUE(EndedWithCode(status, 0)) << p.Errors();
        EXPECT_LT(ms, c.stop == Stop::Key || c.stop == Stop::Click ? 400 : 250);
        if (c.where == Where::Own) {
            EXPECT_EQ(FindSaverWindow(), 0u);
        }
        if (c.where == Where::Given && c.stop != Stop::Destroy) XDestroyWindow(display_, given);
        // The server lets go of the segment when it sees the connection close.
        EXPECT_TRUE(Eventually([&] { return SegmentsOf(p.pid()).empty(); }, 1000ms, 20ms)) << "shared memory left";
    }
};

TEST_F(XRainLarge, EndsAtOnceOnASignal) {
    for (const Case& c : {Case{"root, SIGTERM in the set-up", Where::Root, When::SetUp, Stop::Signal},
                          Case{"root, SIGTERM in the frames", Where::Root, When::Frames, Stop::Signal},
                          Case{"own window, SIGTERM in the set-up", Where::Own, When::SetUp, Stop::Signal},
                          Case{"own window, SIGTERM in the frames", Where::Own, When::Frames, Stop::Signal},
                          Case{"given window, SIGTERM after a resize", Where::Given, When::Frames, Stop::Signal, true}})
        EndsAtOnce(c);
}

TEST_F(XRainLarge, EndsAtOnceOnInputOrItsWindowsEnd) {
    for (const Case& c : {Case{"own window, a key in the frames", Where::Own, When::Frames, Stop::Key},
                          Case{"own window, a click in the frames", Where::Own, When::Frames, Stop::Click},
                          Case{"given window destroyed in the set-up", Where::Given, When::SetUp, Stop::Destroy},
                          Case{"given window destroyed in the frames", Where::Given, When::Frames, Stop::Destroy}})
        EndsAtOnce(c);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new Xvfb);
    return RUN_ALL_TESTS();
}
