#pragma once
// The command line of the X11 program: where it draws, the options every xscreensaver hack
// takes, the settings and the messages. Numbers are decimal whole numbers only, checked against
// the settings' ranges; every refusal names its option.

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/SaverSettings.h"

namespace zarnek {

// An option that is unknown, lacks its value, has a value out of its range or of the wrong form,
// or names a window, a visual or a file that cannot be used. The text starts with what it is
// about ("-letter-width: 100000 is outside 4..32"); the program puts its own name before it.
class OptionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// -visual: the screen's default visual, the one with the most bits of colour, the first of a
// class, or one by its id.
struct VisualChoice {
    enum class Kind { Default, Best, Class, Id } How = Kind::Default;
    // Kind::Class: X's visual class numbers (StaticGray 0 .. DirectColor 5); only TrueColor (4)
    // is drawn on.
    int Class = 0;
    unsigned long Id = 0;
};

// -geometry: the own window's size and place instead of the whole screen. A negative place
// counts from the screen's right or bottom edge.
struct WindowGeometry {
    std::optional<uint32_t> Width, Height;
    std::optional<int32_t> X, Y;
    bool XFromRight = false, YFromBottom = false;
};

// Which display system draws the rain: the one the environment names, or the one an option forces.
enum class DisplaySystem { Chosen, X11, Wayland };

struct ProgramOptions {
    SaverSettingsRecord Settings;
    MessageListType Messages{std::string()};
    bool Root = false;
    std::optional<unsigned long> WindowId;  // -window-id, or XSCREENSAVER_WINDOW; before Root
    std::string Display;                    // empty: $DISPLAY
    DisplaySystem System = DisplaySystem::Chosen;  // -x11, -wayland: the last one counts
    VisualChoice Visual;
    std::optional<WindowGeometry> Geometry;
    bool ShowFps = false;
    bool Synchronous = false;  // -sync
    bool Help = false;
    bool Version = false;
    bool AddToXscreensaver = false;       // --add-to-xscreensaver: edit the user's list instead of drawing
    bool RemoveFromXscreensaver = false;  // --remove-from-xscreensaver: likewise
    bool Stopped = false;  // a stop came while the messages were read: the rest was left unread
};

// The frame period of -delay, in microseconds: the periods of Speed -50..300.
inline constexpr int64_t kMinDelayUs = 25000, kMaxDelayUs = 200000;

// A file's contents, or nothing when it cannot be read.
using FileReader = std::function<std::optional<std::string>(const std::string& path)>;
// Reads regular files of up to 16 MiB.
std::optional<std::string> ReadSmallFile(const std::string& path);

// `args` without the program's name; `saverWindow` is XSCREENSAVER_WINDOW when it is set.
// `stopped` is asked now and then while a large message file is read. Raises OptionError.
ProgramOptions ParseOptions(const std::vector<std::string>& args, const char* saverWindow,
                            const FileReader& readFile = ReadSmallFile, const std::function<bool()>& stopped = {});

// The display system a run draws on: the forced one, else Wayland where `waylandDisplay`
// (WAYLAND_DISPLAY) names a compositor and the options name no X window or display, else X11.
DisplaySystem HostOf(const ProgramOptions& options, const char* waylandDisplay);

// The option of a setting: its key in lower case, words joined by '-' ("letter-width").
std::string OptionName(std::string_view key);

// The range a setting's option takes: the dialog's. None for a flag or a text.
struct OptionRange {
    int32_t Min = 0, Max = 0;
};
std::optional<OptionRange> RangeOf(const SettingDescription& d);

// --help as rows: one per option, in sections. The help text and the manual page are made from
// them.
struct HelpRow {
    std::string Option;  // as typed, with its value's name: "-letter-width N", "-alpha, -no-alpha"
    std::string Text;    // one paragraph, sentences ending with '.'
};
struct HelpSection {
    std::string Title;
    std::string Intro;  // may be empty
    std::vector<HelpRow> Rows;
};
std::vector<HelpSection> HelpSections();

// The text of --help: the usage line and the sections, wrapped for 80 columns.
std::string HelpText(std::string_view program);

// What -version prints: the program's name and version.
std::string VersionText(std::string_view program);

// Lines of a message file: split at LF, a CR before it dropped; kept when not empty and printable
// UTF-8. False when `stopped` said so before the end.
bool AddMessageLines(MessageListType& messages, std::string_view text, const std::function<bool()>& stopped = {});

}  // namespace zarnek
