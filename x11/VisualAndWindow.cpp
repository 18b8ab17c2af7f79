/*
 * Picks the X visual the rain is drawn with, checks that its pixel layout is one the drawing code
 * handles, and opens the program's window on it. ChooseVisual and FormatOf throw OptionError with
 * a message naming the visual when it cannot be used. OpenOwnWindow creates the window with a
 * colormap for that visual, full screen unless a geometry was given, and with the pointer hidden.
 */
#include "x11/VisualAndWindow.h"

#include <X11/Xatom.h>

#include <bit>
#include <cstdio>
#include <optional>
#include <vector>

namespace zarnek {
namespace {

// The index is the X class constant, StaticGray 0 through DirectColor 5; any other value reads as
// unknown.
const char* ClassName(int visualClass) {
    constexpr const char* kClasses[] = {"StaticGray", "GrayScale", "StaticColor", "PseudoColor", "TrueColor",
                                        "DirectColor"};
    return visualClass >= 0 && visualClass < 6 ? kClasses[visualClass] : "unknown";
}

}  // namespace

XVisualInfo ChooseVisual(Display* display, int screen, const VisualChoice& choice) {
    XVisualInfo wanted{};
    wanted.screen = screen;
    long mask = VisualScreenMask;
    // Each kind searches only this screen; Default and Id match one visual id, while Class and
    // Best match a class, Best always TrueColor.
    switch (choice.How) {
        case VisualChoice::Kind::Default:
            wanted.visualid = XVisualIDFromVisual(DefaultVisual(display, screen));
            mask |= VisualIDMask;
            break;
        case VisualChoice::Kind::Id:
            wanted.visualid = choice.Id;
            mask |= VisualIDMask;
            break;
        case VisualChoice::Kind::Class:
            wanted.c_class = choice.Class;
            mask |= VisualClassMask;
            break;
        case VisualChoice::Kind::Best:
            wanted.c_class = TrueColor;
            mask |= VisualClassMask;
            break;
    }
    int count = 0;
    XVisualInfo* found = XGetVisualInfo(display, mask, &wanted, &count);
    // An empty match is an option error; the message names the id for an Id choice and a class for
    // the others.
    if (!found || count == 0) {
        if (found) XFree(found);
        char text[80];
        if (choice.How == VisualChoice::Kind::Id)
            std::snprintf(text, sizeof text, "-visual: the screen has no visual 0x%lx", choice.Id);
        else
            std::snprintf(text, sizeof text, "-visual: the screen has no %s visual", ClassName(wanted.c_class));
        throw OptionError(text);
    }
    // The most bits of colour; of equals the smaller depth, which spends none on alpha.
    XVisualInfo chosen = found[0];
    auto colourBits = [](const XVisualInfo& v) { return std::popcount(v.red_mask | v.green_mask | v.blue_mask); };
    // Only Best compares; the other kinds keep the first match. For example, 8+8+8-bit masks at
    // depths 24 and 32 tie at 24 bits and depth 24 wins, while a 10+10+10 visual at depth 30 beats
    // both.
    if (choice.How == VisualChoice::Kind::Best)
        for (int i = 1; i < count; ++i)
            if (colourBits(found[i]) > colourBits(chosen) ||
                (colourBits(found[i]) == colourBits(chosen) && found[i].depth < chosen.depth))
                chosen = found[i];
    XFree(found);
    return chosen;
}

DrawingFormat FormatOf(Display* display, Visual* visual, int depth) {
    // If the server lists no format for this depth, bitsPerPixel stays 0 and the pad 32; if it
    // lists several, the last one wins.
    int bitsPerPixel = 0, scanlinePad = 32;
    int count = 0;
    if (XPixmapFormatValues* formats = XListPixmapFormats(display, &count)) {
        for (int i = 0; i < count; ++i)
            if (formats[i].depth == depth) {
                bitsPerPixel = formats[i].bits_per_pixel;
                scanlinePad = formats[i].scanline_pad;
            }
        XFree(formats);
    }
    std::optional<VisualFormat> format;
    // Only TrueColor is tried; an empty result from VisualFormat::Of rejects the visual.
    if (visual->c_class == TrueColor)
        format = VisualFormat::Of(static_cast<uint32_t>(visual->red_mask), static_cast<uint32_t>(visual->green_mask),
                                  static_cast<uint32_t>(visual->blue_mask), depth, bitsPerPixel);
    if (format && scanlinePad % 8 == 0 && scanlinePad > 0) return {*format, scanlinePad};
    char text[200];
    std::snprintf(text, sizeof text,
                  "the visual 0x%lx (%s, depth %d, %d bits a pixel) is not one the rain draws on: TrueColor of "
                  "16, 24, 30 or 32 bits",
                  XVisualIDFromVisual(visual), ClassName(visual->c_class), depth, bitsPerPixel);
    throw OptionError(text);
}

OwnWindow OpenOwnWindow(Display* display, int screen, const XVisualInfo& visual, const ProgramOptions& options) {
    const Window root = RootWindow(display, screen);
    const auto screenW = static_cast<unsigned>(DisplayWidth(display, screen));
    const auto screenH = static_cast<unsigned>(DisplayHeight(display, screen));
    // Width and Height are read together, so a geometry with a width has to carry a height too.
    unsigned w = screenW, h = screenH;
    int x = 0, y = 0;
    const std::optional<WindowGeometry>& g = options.Geometry;
    if (g && g->Width) {
        w = *g->Width;
        h = *g->Height;
    }
    // Offsets from the right or bottom count to the window's far edge: a 300-wide window 10 from
    // the right of a 1920-wide screen starts at 1920 - 300 - 10 = 1610.
    if (g && g->X) {
        x = g->XFromRight ? static_cast<int>(screenW) - static_cast<int>(w) - *g->X : *g->X;
        y = g->YFromBottom ? static_cast<int>(screenH) - static_cast<int>(h) - *g->Y : *g->Y;
    }
    OwnWindow own;
    XSetWindowAttributes attributes{};
    attributes.background_pixel = 0;
    attributes.border_pixel = 0;
    // A colormap of the chosen visual is needed, since that visual may differ from the root's.
    attributes.colormap = XCreateColormap(display, root, visual.visual, AllocNone);
    own.Id = XCreateWindow(display, root, x, y, w, h, 0, visual.depth, InputOutput, visual.visual,
                           CWBackPixel | CWBorderPixel | CWColormap, &attributes);
    XStoreName(display, own.Id, "ZarnekStyle");
    XClassHint hint{const_cast<char*>("zarnekstyle"), const_cast<char*>("ZarnekStyle")};
    XSetClassHint(display, own.Id, &hint);
    // With WM_DELETE_WINDOW registered, the window manager sends a close message instead of
    // killing the connection.
    own.DeleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, own.Id, &own.DeleteWindow, 1);
    // Full screen unless placed by -geometry, and above every other window when asked to be.
    std::vector<Atom> states;
    // USPosition and USSize tell the window manager that the user chose the place and size.
    if (g) {
        XSizeHints size{};
        size.flags = USPosition | USSize;
        size.x = x;
        size.y = y;
        size.width = static_cast<int>(w);
        size.height = static_cast<int>(h);
        XSetWMNormalHints(display, own.Id, &size);
    } else {
        states.push_back(XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False));
    }
    if (options.Settings.MostTopWindow) states.push_back(XInternAtom(display, "_NET_WM_STATE_ABOVE", False));
    XChangeProperty(display, own.Id, XInternAtom(display, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(states.data()), static_cast<int>(states.size()));
    // The pointer is hidden over the rain.
    char nothing = 0;
    // A 1x1 bitmap with its one bit clear, used as both source and mask, makes a cursor that shows
    // nothing.
    Pixmap empty = XCreateBitmapFromData(display, own.Id, &nothing, 1, 1);
    XColor black{};
    own.BlankCursor = XCreatePixmapCursor(display, empty, empty, &black, &black, 0, 0);
    XFreePixmap(display, empty);
    XDefineCursor(display, own.Id, own.BlankCursor);
    return own;
}

}  // namespace zarnek
