/*
 * Turns the command line into ProgramOptions and builds the help from the same tables.
 * ParseOptions reads each argument as a name with one or two dashes and an optional =VALUE. It
 * tries the name in turn as a switch, a display, window or message option, -monitors, a setting of
 * kSettings (a flag or its no- form, a text, or a number within its dialog control's range) and
 * last a glyph kind. Anything else, like any bad value, raises OptionError. HelpSections draws the
 * settings' rows from SettingsGuide and kSettings, and HelpText wraps those sections for --help.
 */
#include "linux/Options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <fstream>
#include <sstream>
#include <utility>
#include <sys/stat.h>

#include "common/DialogLayout.h"
#include "common/GlyphCodes.h"
#include "common/LetterColors.h"
#include "common/Settings.h"
#include "common/SettingsGuide.h"
#include "common/Version.h"

namespace zarnek {
namespace {

// 16 << 20 is 16,777,216 bytes, the 16 MiB that the -messages error and the help name.
constexpr size_t kMaxFileBytes = size_t{16} << 20;

std::string Quoted(std::string_view text) {
    std::string quoted(1, '"');
    quoted.append(text).push_back('"');
    return quoted;
}

// Different lengths never match; equal ones compare byte by byte after tolower, so "truecolor" and
// "TRUECOLOR" both name TrueColor.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool AllDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// A decimal whole number: an optional minus sign, then digits only. One too long for 64 bits
// counts as the farthest number on its side, which no range holds.
std::optional<int64_t> ParseWhole(std::string_view text) {
    // AllDigits runs first, so from_chars sees only an optional minus and digits. "", "-", "+5", "
    // 5", "5.0" and "1e3" all fail, while "-0" gives 0.
    const bool negative = text.starts_with('-');
    if (!AllDigits(negative ? text.substr(1) : text)) return std::nullopt;
    int64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec == std::errc::result_out_of_range) return negative ? INT64_MIN : INT64_MAX;
    return v;
}

// Matches a key's option name, such as "message-rate" for MessageRate, by scanning kSettings on
// each lookup; returns null when none matches.
const SettingDescription* SettingOfOption(std::string_view name) {
    for (const SettingDescription& d : kSettings)
        if (OptionName(d.Key) == name) return &d;
    return nullptr;
}

const GlyphKind* GlyphKindOfOption(std::string_view name) {
    for (const GlyphKind& k : kGlyphKinds)
        if (k.Name == name) return &k;
    return nullptr;
}

// An X id as xscreensaver hands it over: decimal, or hexadecimal after 0x.
std::optional<unsigned long> ParseXId(std::string_view text) {
    // "0x" alone is too short for the prefix test, so it stays decimal and fails on the x. The
    // whole text must convert and 0 is refused, so "0x3a00005" is read as hexadecimal and "12abc"
    // gives nothing.
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    uint32_t id = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id, base);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || id == 0) return std::nullopt;
    return id;
}

// -monitors takes words, never the stored number, which falls back to one rain whatever it is.
constexpr std::pair<std::string_view, int32_t> kMonitorWords[] = {{"span", 0}, {"each", 1}, {"main", 2}};

// Case matters: "Each" is refused.
int32_t MonitorsChoice(std::string_view word) {
    for (auto [w, choice] : kMonitorWords)
        if (word == w) return choice;
    throw OptionError("-monitors: " + Quoted(word) + " is not span, each or main");
}

// source names the option or XSCREENSAVER_WINDOW in the message.
unsigned long WindowIdOrThrow(std::string_view text, std::string_view source) {
    auto id = ParseXId(text);
    if (!id) throw OptionError(std::string(source) + ": " + Quoted(text) + " is not a window id");
    return *id;
}

constexpr std::string_view kVisualClasses[] = {"StaticGray",  "GrayScale", "StaticColor",
                                               "PseudoColor", "TrueColor", "DirectColor"};

// Names are tried before ids. A class name's index is X's visual class number, StaticGray 0 to
// DirectColor 5, and any other text goes to ParseXId.
std::optional<VisualChoice> ParseVisual(std::string_view text) {
    if (EqualsNoCase(text, "default")) return VisualChoice{};
    if (EqualsNoCase(text, "best")) return VisualChoice{VisualChoice::Kind::Best};
    for (size_t i = 0; i < std::size(kVisualClasses); ++i)
        if (EqualsNoCase(text, kVisualClasses[i]))
            return VisualChoice{VisualChoice::Kind::Class, static_cast<int>(i)};
    if (auto id = ParseXId(text)) return VisualChoice{VisualChoice::Kind::Id, 0, *id};
    return std::nullopt;
}

// X's geometry: [=][WIDTHxHEIGHT][{+-}X{+-}Y], sizes 1..32767 and places within 32767.
std::optional<WindowGeometry> ParseGeometry(std::string_view text) {
    // Tracing "800x600-0+10" gives width 800, height 600, then x 0 counted from the right edge and
    // y 10 from the top.
    WindowGeometry g;
    if (text.starts_with('=')) text.remove_prefix(1);
    // number reads the longest run of digits, so a sign is never part of it; no digits, or a value
    // above 32767, fails.
    auto number = [&](int32_t& out) {
        size_t n = 0;
        while (n < text.size() && std::isdigit(static_cast<unsigned char>(text[n]))) ++n;
        auto [end, ec] = std::from_chars(text.data(), text.data() + n, out);
        text.remove_prefix(n);
        return n > 0 && ec == std::errc() && out <= 32767;
    };
    if (!text.empty() && std::isdigit(static_cast<unsigned char>(text.front()))) {
        int32_t w = 0, h = 0;
        // An x or X must follow the width: "800" and "800+0+0" are refused.
        if (!number(w) || text.empty() || (text.front() != 'x' && text.front() != 'X')) return std::nullopt;
        text.remove_prefix(1);
        if (!number(h) || w == 0 || h == 0) return std::nullopt;
        g.Width = static_cast<uint32_t>(w);
        g.Height = static_cast<uint32_t>(h);
    }
    if (!text.empty()) {
        int32_t x = 0, y = 0;
        // X comes first, then Y, and each needs its own sign: "+10" alone fails when the loop
        // finds no sign for Y.
        for (auto [place, fromEnd] : {std::pair{&x, &g.XFromRight}, std::pair{&y, &g.YFromBottom}}) {
            if (text.empty() || (text.front() != '+' && text.front() != '-')) return std::nullopt;
            *fromEnd = text.front() == '-';
            text.remove_prefix(1);
            if (!number(*place)) return std::nullopt;
        }
        g.X = x;
        g.Y = y;
    }
    // Anything left over, such as "800x600+1+2x", refuses the whole text.
    if (!text.empty() || (!g.Width && !g.X)) return std::nullopt;
    return g;
}

// The options that take no value, and what each sets; -install and -mono set nothing.
struct Switch {
    std::string_view Name;
    bool ProgramOptions::*Field;
    bool Value;
};
// -window sets Root to false, so of -root and -window the later one wins; -h works as -help does.
constexpr Switch kSwitches[] = {
    {"help", &ProgramOptions::Help, true},
    {"h", &ProgramOptions::Help, true},
    {"version", &ProgramOptions::Version, true},
    {"add-to-xscreensaver", &ProgramOptions::AddToXscreensaver, true},
    {"remove-from-xscreensaver", &ProgramOptions::RemoveFromXscreensaver, true},
    {"root", &ProgramOptions::Root, true},
    {"window", &ProgramOptions::Root, false},
    {"install", nullptr, false},
    {"mono", nullptr, false},
    {"sync", &ProgramOptions::Synchronous, true},
    {"fps", &ProgramOptions::ShowFps, true},
};

const Switch* SwitchOfOption(std::string_view name) {
    for (const Switch& s : kSwitches)
        if (s.Name == name) return &s;
    return nullptr;
}

// Writes v through the member pointer held by the setting's Field variant. A bool gets v != 0 and
// a float gets v / 100, so 250 gives 2.5; text fields are left to SetText.
void SetSetting(SaverSettingsRecord& s, const SettingDescription& d, int32_t v) {
    std::visit(Overloaded{[&](bool SaverSettingsRecord::*f) { s.*f = v != 0; },
                          [&](int32_t SaverSettingsRecord::*f) { s.*f = v; },
                          // The dialog's number in hundredths: 100 is 1.0.
                          [&](float SaverSettingsRecord::*f) { s.*f = static_cast<float>(v / 100.0); },
                          [&](std::string SaverSettingsRecord::*) {}},
               d.Field);
}

// Lists each named colour with its #RRGGBB for the help, or a note in its place for a name whose
// text is empty.
std::string ColorNamesAndValues() {
    std::string names;
    for (const NamedLetterColor& n : kNamedLetterColors)
        names += (names.empty() ? "" : ", ") + std::string(n.Name) + " " +
                 (n.Text.empty() ? std::string("(the pictures' own)") : std::string(n.Text));
    return names;
}

std::string ColorNames() {
    std::string names;
    for (const NamedLetterColor& n : kNamedLetterColors) names += (names.empty() ? "" : ", ") + std::string(n.Name);
    return names;
}

// A text setting's option as the store would read it: a colour #RRGGBB, or printable characters
// that fit the free glyph codes.
void SetText(SaverSettingsRecord& s, const SettingDescription& d, const std::string& option, std::string text) {
    // A name whose text is empty gives an empty text, which passes without ParseRgb.
    if (d.Key == "LetterColor") {
        // A named colour stands for its #RRGGBB; xscreensaver's list passes names, since its
        // command line goes through the shell, where a word starting with # is a comment.
        for (const NamedLetterColor& n : kNamedLetterColors)
            if (text == n.Name) text = n.Text;
        if (!text.empty() && !ParseRgb(text))
            throw OptionError(option + ": " + Quoted(text) + " is not a colour: #RRGGBB or a name (" +
                              ColorNames() + ")");
    } else {
        try {
            // The codes are built only to check the text; a ConversionError becomes an OptionError
            // that names the option.
            GlyphCodes(text, {});
        } catch (const ConversionError&) {
            throw OptionError(option + ": " + Quoted(text) + " is not " + ExpectedOwnLetters());
        }
    }
    s.*std::get<std::string SaverSettingsRecord::*>(d.Field) = std::move(text);
}

// Range {-50, 300} prints as "-50..300".
std::string RangeText(const OptionRange& r) { return std::to_string(r.Min) + ".." + std::to_string(r.Max); }

}  // namespace

// Each capital starts a new dash-separated lowercase word, except at the front: MessageRate gives
// message-rate, ScaleWithDisplay gives scale-with-display.
std::string OptionName(std::string_view key) {
    std::string name;
    for (char c : key) {
        if (std::isupper(static_cast<unsigned char>(c))) {
            if (!name.empty()) name += '-';
            name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else {
            name += c;
        }
    }
    return name;
}

// Flags and texts have no range; a number's range is the Min and Max of its dialog control, found
// by the setting's control name.
std::optional<OptionRange> RangeOf(const SettingDescription& d) {
    if (d.IsFlag() || d.IsText()) return std::nullopt;
    if (d.Control.empty()) return OptionRange{0, kAllGlyphKinds};  // Character: the sums of its four buttons
    const ControlSpec& control = FindControl(std::string(d.Control));
    return OptionRange{control.Min, control.Max};
}

std::optional<std::string> ReadSmallFile(const std::string& path) {
    struct stat st{};
    // stat refuses a missing file, a directory, a FIFO or a device, and a file over the cap,
    // before anything is opened. in.bad() afterwards catches a read error, while an empty file
    // gives an empty text.
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > kMaxFileBytes)
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return text.str();
}

bool AddMessageLines(MessageListType& messages, std::string_view text, const std::function<bool()>& stopped) {
    // Reserves room up front from the LF count plus one and the text's byte count.
    messages.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1, text.size());
    // A stop is looked for every so many lines: a 16 MiB file holds millions.
    constexpr size_t kLinesBetweenLooks = 1 << 16;
    for (size_t lines = 1; !text.empty(); ++lines) {
        if (stopped && lines % kLinesBetweenLooks == 0 && stopped()) return false;
        const size_t lf = text.find('\n');
        std::string_view line = text.substr(0, lf);
        // CRLF and LF lines both work, and a last line without an LF is still taken: "a\r\n\nb"
        // gives "a" and "b", and the empty line is passed over.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.empty() && IsPrintableUtf8(line)) messages.emplace_back(line);
        if (lf == std::string_view::npos) break;
        text.remove_prefix(lf + 1);
    }
    return true;
}

// After the loop, the -delay is turned into Speed and -wayland is checked against X targets.
// XSCREENSAVER_WINDOW, passed as saverWindow, fills WindowId unless -window-id or Wayland was
// chosen. A stopped -messages read returns before all of this.
ProgramOptions ParseOptions(const std::vector<std::string>& args, const char* saverWindow,
                            const FileReader& readFile, const std::function<bool()>& stopped) {
    ProgramOptions options;
    // Only the last -delay is kept, and it is applied after the loop, so it overrides -speed
    // wherever it stands. Speed = delay / 50000 - 1 after clamping, so an unclamped 75000 gives
    // 0.5, the value -speed 50 sets.
    std::optional<int64_t> delay;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        // Both -name and --name, as every hack takes them.
        std::string_view name = arg;
        // A bare word, the empty argument included, is refused; "--x" loses both dashes and "-x"
        // loses one.
        if (name.starts_with("--")) name.remove_prefix(2);
        else if (name.starts_with("-")) name.remove_prefix(1);
        else throw OptionError(Quoted(arg) + ": not an option");
        std::optional<std::string_view> inlineValue;
        // Only the first = splits: "-message=a=b" gives the value "a=b", and "-root=" still counts
        // as having a value, which noValue refuses.
        if (const size_t eq = name.find('='); eq != std::string_view::npos) {
            inlineValue = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        // Errors name the option with one dash, whichever form was typed.
        const std::string option = std::string("-").append(name);
        auto value = [&]() -> std::string {
            if (inlineValue) return std::string(*inlineValue);
            if (i + 1 >= args.size()) throw OptionError(option + ": needs a value");
            // A separate value is the next argument as it stands: "-message -root" adds the
            // message "-root" and sets nothing else.
            return args[++i];
        };
        auto noValue = [&] {
            if (inlineValue) throw OptionError(option + ": takes no value");
        };
        auto whole = [&]() {
            const std::string text = value();
            auto v = ParseWhole(text);
            if (!v) throw OptionError(option + ": " + Quoted(text) + " is not a decimal whole number");
            return std::pair{*v, text};
        };

        const SettingDescription* setting = SettingOfOption(name);
        // no- is split off only for the flag and glyph-kind lookups; a setting whose own name
        // starts with no- is still found under the full name.
        const bool negated = name.starts_with("no-");
        const SettingDescription* negatedFlag = negated ? SettingOfOption(name.substr(3)) : nullptr;
        const GlyphKind* kind = GlyphKindOfOption(negated ? name.substr(3) : name);
        // The branches are tried in this order, so a switch or a fixed option name shadows a
        // setting or kind of the same name.
        if (const Switch* flag = SwitchOfOption(name)) {
            noValue();
            if (flag->Field) options.*flag->Field = flag->Value;
        } else if (name == "x11" || name == "wayland") {
            noValue();
            options.System = name == "x11" ? DisplaySystem::X11 : DisplaySystem::Wayland;
        } else if (name == "window-id") {
            options.WindowId = WindowIdOrThrow(value(), option);
        } else if (name == "display") {
            options.Display = value();
        } else if (name == "geometry") {
            const std::string text = value();
            options.Geometry = ParseGeometry(text);
            if (!options.Geometry) throw OptionError(option + ": " + Quoted(text) + " is not a geometry (WxH+X+Y)");
        } else if (name == "visual") {
            const std::string text = value();
            auto visual = ParseVisual(text);
            if (!visual)
                throw OptionError(option + ": " + Quoted(text) +
                                  " is not a visual (default, best, a class such as TrueColor, or an id)");
            options.Visual = *visual;
        } else if (name == "delay") {
            delay = whole().first;
        } else if (name == "message") {
            const std::string text = value();
            // Empty and unprintable ones (control characters, broken UTF-8) are passed over.
            if (!text.empty() && IsPrintableUtf8(text)) options.Messages.push_back(text);
        } else if (name == "messages") {
            const std::string path = value();
            auto text = readFile(path);
            if (!text) throw OptionError(option + ": cannot read " + Quoted(path) + " (a regular file of at most 16 MiB)");
            // A stopped read returns at once: later arguments are not parsed and the checks after
            // the loop do not run.
            if (!AddMessageLines(options.Messages, *text, stopped)) {
                options.Stopped = true;
                return options;
            }
        } else if (name == "monitors") {
            options.Settings.Monitors = MonitorsChoice(value());
        } else if (setting && setting->IsFlag()) {
            noValue();
            SetSetting(options.Settings, *setting, 1);
        } else if (negatedFlag && negatedFlag->IsFlag()) {
            noValue();
            SetSetting(options.Settings, *negatedFlag, 0);
        } else if (setting && setting->IsText()) {
            SetText(options.Settings, *setting, option, value());
        } else if (setting) {
            const auto [v, text] = whole();
            // RangeOf has a value here, because flags and texts were taken by the branches above.
            // v is compared as int64 before narrowing, so a huge value cannot wrap into range.
            const OptionRange range = *RangeOf(*setting);
            if (v < range.Min || v > range.Max) throw OptionError(option + ": " + text + " is outside " + RangeText(range));
            SetSetting(options.Settings, *setting, static_cast<int32_t>(v));
        } else if (kind) {
            // On the kinds as they stand here; 0 stands for all of them.
            noValue();
            int32_t& mask = options.Settings.Character;
            // Character 0 means all kinds, so the first kind option starts from kAllGlyphKinds:
            // from mask 0, -no-letters leaves every kind but letters.
            if (mask == 0) mask = kAllGlyphKinds;
            mask = negated ? mask & ~kind->Bit : mask | kind->Bit;
        } else {
            // The message quotes the argument as typed, dashes and =value included.
            throw OptionError(std::string(arg) + ": unknown option (--help lists the options)");
        }
    }
    // Wherever it stands, as in other hacks: -speed is the dialog's, -delay xscreensaver's.
    if (delay)
        options.Settings.Speed = static_cast<float>(
            static_cast<double>(std::clamp(*delay, kMinDelayUs, kMaxDelayUs)) / 50000.0 - 1.0);
    // On Wayland the rain has windows of its own, one per output: there is no X window or display.
    if (options.System == DisplaySystem::Wayland && (options.Root || options.WindowId || !options.Display.empty()))
        throw OptionError("-wayland: draws in windows of its own, one per output; -root, -window-id and -display are X11's");
    // xscreensaver starts its hacks with --root and names the window to draw on in the environment.
    if (options.System != DisplaySystem::Wayland && !options.WindowId && saverWindow && *saverWindow)
        options.WindowId = WindowIdOrThrow(saverWindow, "XSCREENSAVER_WINDOW");
    return options;
}

namespace {

// What -scale-with-display does, without what it means for the Windows program's preview, which
// Linux has not.
std::string_view ScaleMeaning() {
    // Cuts the Windows meaning at "; a preview". Without that phrase, find gives npos and the
    // whole meaning is kept.
    const std::string_view meaning = kSettings[SettingIndex("ScaleWithDisplay")].Meaning;
    return meaning.substr(0, meaning.find("; a preview"));
}

}  // namespace

DisplaySystem HostOf(const ProgramOptions& options, const char* waylandDisplay) {
    // An explicit -x11 or -wayland wins. Otherwise Wayland needs a non-empty WAYLAND_DISPLAY and
    // no X target, so -root with WAYLAND_DISPLAY set still gives X11. A WindowId that ParseOptions
    // took from XSCREENSAVER_WINDOW also counts as a target.
    if (options.System != DisplaySystem::Chosen) return options.System;
    const bool xWindowNamed = options.Root || options.WindowId || !options.Display.empty();
    return waylandDisplay && *waylandDisplay && !xWindowNamed ? DisplaySystem::Wayland : DisplaySystem::X11;
}

// Builds the sections that --help prints: fixed ones, then Settings from SettingsGuide's rows in
// the dialog's order, then more fixed ones. Option names come from OptionName, meanings from
// kSettings, and defaults and bar ranges from the guide, so a setting added to the tables gets a
// row here.
std::vector<HelpSection> HelpSections() {
    std::vector<HelpSection> sections;
    sections.push_back(
        {"Where it draws",
         "Its own full-screen window unless told otherwise; that window ends on a key, a click or the fourth "
         "mouse move. Where WAYLAND_DISPLAY is set and no X window or display is named (-root, -window-id, "
         "XSCREENSAVER_WINDOW, -display), it draws on the Wayland compositor: a full-screen window on each output, "
         "which a key, a button, a touch or the fourth pointer move ends, as does the compositor closing one.",
         {{"-wayland",
           "Draws on the Wayland compositor of WAYLAND_DISPLAY (wayland-0 when unset) even where DISPLAY is set "
           "or XSCREENSAVER_WINDOW names a window. It cannot be given with -root, -window-id or -display."},
          {"-x11", "Draws on the X display even where WAYLAND_DISPLAY is set. Of -wayland and -x11 the last one counts."},
          {"-root", "The root window."},
          {"-window", "Its own window, the default. Of -root and -window the last one counts."},
          {"-window-id ID", "The given window: its id in decimal, or in hexadecimal after 0x."},
          {"-display NAME", "The X display (default: $DISPLAY)."},
          {"-geometry WxH+X+Y",
           "The own window's size and place instead of the whole screen: WIDTHxHEIGHT, +X+Y or both, a minus "
           "sign counting from the right or bottom edge."},
          {"-visual NAME",
           "The own window's visual: default (the screen's), best (the most bits of colour), a class such as "
           "TrueColor, or a visual's id. The rain draws on TrueColor visuals of 16, 24, 30 or 32 bits; any other "
           "ends the program with a message. The root window and a given window keep their own visual."},
          {"-install", "Accepted and ignored: the own window always has a colormap of its own."},
          {"-mono", "Accepted and ignored: the rain keeps its own colours."},
          {"-sync", "Talks to the X server synchronously, to find an X error where it happens (slow)."}}});
    sections.push_back(
        {"Frames",
         "",
         {{"-fps", "Shows the frame rate in the lower left corner (on Wayland, of every output)."},
          {"-delay MICROSECONDS",
           "The frame period, clamped to " + std::to_string(kMinDelayUs) + ".." + std::to_string(kMaxDelayUs) +
               " (the periods of -speed -50..300). It overrides -speed wherever it stands."}}});
    sections.push_back({"Messages",
                        "Messages fall as highlighted letters, only when -message-rate is above 0 (its default "
                        "is 0), in any script: UTF-8 text, a glyph per character (one the glyph pictures lack "
                        "drawn from a font). Lines with a control character or broken UTF-8 are passed over.",
                        {{"-message TEXT", "One message; give it as often as wanted."},
                         {"-messages FILE", "One message per line of FILE, a regular file of at most 16 MiB."}}});

    HelpSection settings{
        "Settings",
        "The rain's settings, named after the keys the Windows program stores them under, each within its "
        "range. N is a decimal whole number: digits, with a minus sign "
        "before them for a negative one (no plus sign, fraction, exponent or hexadecimal). A number outside its "
        "range, or a text that is no such number, ends the program with code 1 and a message naming the option. "
        "Of an option given twice the last one counts. Glyphs larger than 16 pixels (with -scale-with-display too) "
        "are drawn from the fonts of the glyph pictures, DejaVu Sans Condensed Bold and IPAGothic, where both are "
        "installed (Debian: fonts-dejavu-core, fonts-ipafont-gothic), else stretched from the pictures.",
        {}};
    for (const SettingsGuideRow& row : SettingsGuide()) {
        if (row.Key == "Monitors" || row.Key == "ScaleWithDisplay") continue;  // a section of their own
        // Each guide row's key is looked up in kSettings for its meaning and kind.
        const SettingDescription& d = kSettings[SettingIndex(row.Key)];
        const std::string name = OptionName(row.Key);
        std::string text = std::string(d.Meaning) + ".";
        if (d.Key == "MostTopWindow")
            text += " It applies to the program's own window only, not to the root window, a given window or "
                    "xscreensaver's.";
        if (d.IsFlag()) {
            // A flag's row names both forms, and its default is the guide's on or off.
            settings.Rows.push_back({"-" + name + ", -no-" + name, text + " Default " + row.Default + "."});
            continue;
        }
        // LetterColor is taken before the general text branch so that its row can list the colour
        // names.
        if (d.Key == "LetterColor") {
            settings.Rows.push_back({"-" + name + " '#RRGGBB'",
                                     text + " Takes #RRGGBB (quoted for the shell, where # starts a comment) or one of "
                                            "the named colours: " + ColorNamesAndValues() + "; default " + row.Default + "."});
            continue;
        }
        if (d.IsText()) {
            settings.Rows.push_back({"-" + name + " TEXT", text + " Takes " + row.Range + "; default " + row.Default +
                                                                ". The characters are UTF-8."});
            continue;
        }
        if (d.Key != "Character") {
            // A bar's range says its unit; a list's names its entries in Japanese, told above in English.
            const OptionRange range = *RangeOf(d);
            // A bar has Max above Min and uses the guide's range with its unit; a list instead
            // gets plain numbers, such as "Range 0 to 2".
            const std::string rangeText = d.Bar.Max > d.Bar.Min
                                              ? row.Range
                                              : std::to_string(range.Min) + " to " + std::to_string(range.Max);
            settings.Rows.push_back(
                {"-" + name + " N", text + " Range " + rangeText + "; default " + row.Default + "."});
            continue;
        }
        settings.Rows.push_back(
            {"-" + name + " N",
             text + " Range 0 to " + std::to_string(kAllGlyphKinds) + "; default " + row.Default +
                 ". The options of the kinds below add a kind to the mask or take it away as it stands where they "
                 "are given, left to right, a mask of 0 counting as all kinds: -character 2 -letters gives 3, "
                 "-letters -character 2 gives 2. A mask left with no kind shows all kinds, as 0 does."});
        // The kinds' rows follow the Character row, each giving its bit.
        for (const GlyphKind& k : kGlyphKinds)
            settings.Rows.push_back({std::string("-").append(k.Name).append(", -no-").append(k.Name),
                                     std::string(k.Caption) + " among the glyphs, or not: bit " +
                                         std::to_string(k.Bit) + " of -character."});
    }
    sections.push_back(std::move(settings));
    sections.push_back(
        {"Monitors and display scale",
         "",
         {{"-monitors span|each|main",
           "For -root and its own window (a given window shows one rain): span, one rain across all monitors; "
           "each, a rain of its own on each monitor from its own top edge; main, the main monitor (RandR's "
           "primary, else the first listed; on Wayland the first output) only, the others black. Default span. "
           "On Wayland span lays the outputs out at their logical places in the pixels of the output with the "
           "largest scale: an output of a smaller scale shows the top left part of its place, its glyphs as "
           "many pixels as on the others."},
          {"-scale-with-display, -no-scale-with-display",
           std::string(ScaleMeaning()) +
               ". The scale is the Xft.dpi resource / 96 (1 when unset); on Wayland each output's own, fractional "
               "where the compositor offers it. Default off."}}});
    sections.push_back({"Other",
                        "",
                        {{"-add-to-xscreensaver",
                          "Adds ZarnekStyle first to the list of hacks in ~/.xscreensaver, making that file from "
                          "xscreensaver's defaults when there is none and keeping the file as it was in "
                          "~/.xscreensaver.bak, says what it did and ends; run it once after installing. A list "
                          "that already has an entry for zarnekstyle stays as it is. The saver chosen there stays "
                          "chosen."},
                         {"-remove-from-xscreensaver",
                          "Takes the entries that start zarnekstyle out of the list of hacks in ~/.xscreensaver, "
                          "keeping the file as it was in ~/.xscreensaver.bak, says what it did and ends; run it "
                          "before removing the package. The saver chosen there stays chosen; when that was "
                          "ZarnekStyle, none is, and xscreensaver picks one at random until another is chosen."},
                         {"-version", "Prints the program's name and version."},
                         {"-help", "Prints this text."}}});
    sections.push_back({"Environment",
                        "",
                        {{"XSCREENSAVER_WINDOW",
                          "The window to draw on, unless -window-id names one (xscreensaver sets it)."},
                         {"DISPLAY", "The X display, unless -display names one."},
                         {"WAYLAND_DISPLAY",
                          "The Wayland compositor to draw on, unless -x11, -root, -window-id, XSCREENSAVER_WINDOW or "
                          "-display says X11."}}});
    return sections;
}

namespace {

// `text` in lines of at most `width` characters after `indent` spaces.
void Wrap(std::ostringstream& out, std::string_view text, size_t indent, size_t width) {
    // Wraps greedily: words are split on whitespace, and a word goes to a new line when a space
    // plus the word would pass width. Width counts bytes after the indent, so a UTF-8 letter can
    // count more than one, and a word longer than width stands alone, unbroken.
    std::istringstream words{std::string(text)};
    std::string word;
    size_t used = 0;
    while (words >> word) {
        if (used > 0 && used + 1 + word.size() > width) {
            out << "\n";
            used = 0;
        }
        // Line breaks in the text are lost: each line starts with the indent, and later words
        // follow after one space.
        out << (used == 0 ? std::string(indent, ' ') : " ") << word;
        used += (used == 0 ? 0 : 1) + word.size();
    }
    out << "\n";
}

}  // namespace

std::string HelpText(std::string_view program) {
    std::ostringstream out;
    out << "Usage: " << program << " [OPTION]...\n"
        << "Green digital rain of falling glyphs, for xscreensaver or on its own.\n"
        << "Every option also takes the form --name, and a value also -name=VALUE.\n";
    for (const HelpSection& s : HelpSections()) {
        out << "\n" << s.Title << ":\n";
        // Intros wrap to 2 + 76 and row texts to 6 + 72, so no wrapped line passes 78 bytes unless
        // a single word does; the option line itself is printed whole.
        if (!s.Intro.empty()) Wrap(out, s.Intro, 2, 76);
        for (const HelpRow& row : s.Rows) {
            out << "  " << row.Option << "\n";
            Wrap(out, row.Text, 6, 72);
        }
    }
    return out.str();
}

std::string VersionText(std::string_view program) {
    return std::string(program) + " " + std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor) + "." +
           std::to_string(kVersionBuild) + "." + std::to_string(kVersionRevision) + "\n";
}

}  // namespace zarnek
