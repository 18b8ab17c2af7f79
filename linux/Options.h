#pragma once
// The command line of the X11 program: where it draws, the 20 settings and the messages. Every
// setting's text is converted by the same rules as the text the Windows program reads from the
// registry, so both refuse the same values with the same words.

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "startup/SaverSettings.h"

namespace zarnek {

// An option that is unknown, lacks its value, or names a window or a file that cannot be used.
class OptionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ProgramOptions {
    SaverSettingsRecord Settings;
    MessageListType Messages{std::string()};
    bool Root = false;
    std::optional<unsigned long> WindowId;  // -window-id, or XSCREENSAVER_WINDOW; before Root
    std::string Display;                    // empty: $DISPLAY
    bool Help = false;
};

// A file's contents, or nothing when it cannot be read.
using FileReader = std::function<std::optional<std::string>(const std::string& path)>;
// Reads regular files of up to 16 MiB.
std::optional<std::string> ReadSmallFile(const std::string& path);

// `args` without the program's name; `saverWindow` is XSCREENSAVER_WINDOW when it is set.
// Raises OptionError, or ConversionError for a setting's text that does not convert.
ProgramOptions ParseOptions(const std::vector<std::string>& args, const char* saverWindow,
                            const FileReader& readFile = ReadSmallFile);

// The option of a setting: its key in lower case, words joined by '-' ("letter-width").
std::string OptionName(std::string_view key);

// The text of --help: every option with its meaning, its range and its default.
std::string HelpText(std::string_view program);

// Lines of a message file: split at LF, a CR before it dropped; kept as the message section's
// lines are (not empty, printable ASCII only).
void AddMessageLines(MessageListType& messages, std::string_view text);

}  // namespace zarnek
