#include "linux/Options.h"

#include <cctype>
#include <charconv>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>
#include <sys/stat.h>

#include "startup/Settings.h"
#include "startup/SettingsGuide.h"

namespace zarnek {
namespace {

constexpr size_t kMaxFileBytes = size_t{16} << 20;

// The settings as texts, read through the registry's conversion; a key not given reads its
// default. Options are never saved, so the store is only read.
class OptionStore : public SettingsStore {
public:
    std::map<std::string, std::string, std::less<>> texts;

    std::string Read(std::string_view, std::string_view key, std::string_view fallback) override {
        auto it = texts.find(key);
        return it != texts.end() ? it->second : std::string(fallback);
    }
    void Write(std::string_view, std::string_view, std::string_view) override {}
    bool DeleteSection(std::string_view) override { return false; }
    Entries ListSection(std::string_view) override { return {}; }
};

const SettingDescription* SettingOfOption(std::string_view name) {
    for (const SettingDescription& d : kSettings)
        if (OptionName(d.Key) == name) return &d;
    return nullptr;
}

// An X window id as xscreensaver hands it over: decimal, or hexadecimal after 0x.
std::optional<unsigned long> ParseWindowId(std::string_view text) {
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
constexpr std::pair<std::string_view, std::string_view> kMonitorWords[] = {{"span", "0"}, {"each", "1"}, {"main", "2"}};

std::string MonitorsText(std::string_view word) {
    for (auto [w, stored] : kMonitorWords)
        if (word == w) return std::string(stored);
    throw OptionError("-monitors takes span, each or main, not \"" + std::string(word) + "\"");
}

// The options of several monitors, beside the settings of the dialog's table.
void AddMonitorHelp(std::ostringstream& out) {
    out << "\nMonitors and display scale:\n"
        << "  -monitors span|each|main\n"
        << "      For -root and its own window (a given window shows one rain): span, one rain\n"
        << "      across all monitors; each, a rain of its own on each monitor from its own top\n"
        << "      edge; main, the main monitor (RandR's primary) only, the others black.\n"
        << "      Default span.\n"
        << "  -scale-with-display, -no-scale-with-display\n"
        << "      " << kSettings[SettingIndex("ScaleWithDisplay")].Meaning << ".\n"
        << "      The scale is the Xft.dpi resource / 96 (1 when unset). Default off.\n";
}

unsigned long WindowIdOrThrow(std::string_view text, std::string_view source) {
    auto id = ParseWindowId(text);
    if (!id) throw OptionError(std::string(source) + " \"" + std::string(text) + "\" is not a window id");
    return *id;
}

}  // namespace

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

std::optional<std::string> ReadSmallFile(const std::string& path) {
    struct stat st{};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > kMaxFileBytes)
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return text.str();
}

void AddMessageLines(MessageListType& messages, std::string_view text) {
    while (!text.empty()) {
        const size_t lf = text.find('\n');
        std::string_view line = text.substr(0, lf);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.empty() && IsPrintableText(line)) messages.emplace_back(line);
        if (lf == std::string_view::npos) break;
        text.remove_prefix(lf + 1);
    }
}

ProgramOptions ParseOptions(const std::vector<std::string>& args, const char* saverWindow,
                            const FileReader& readFile) {
    ProgramOptions options;
    OptionStore store;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        // Both -name and --name, as every hack takes them.
        std::string_view name = arg;
        if (name.starts_with("--")) name.remove_prefix(2);
        else if (name.starts_with("-")) name.remove_prefix(1);
        else throw OptionError("unexpected argument \"" + std::string(arg) + "\"");
        std::optional<std::string_view> inlineValue;
        if (const size_t eq = name.find('='); eq != std::string_view::npos) {
            inlineValue = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        auto value = [&]() -> std::string {
            if (inlineValue) return std::string(*inlineValue);
            if (i + 1 >= args.size()) throw OptionError("-" + std::string(name) + " needs a value");
            return args[++i];
        };
        auto noValue = [&] {
            if (inlineValue) throw OptionError("-" + std::string(name) + " takes no value");
        };

        if (name == "help" || name == "h") {
            noValue();
            options.Help = true;
        } else if (name == "root") {
            noValue();
            options.Root = true;
        } else if (name == "window-id") {
            options.WindowId = WindowIdOrThrow(value(), "-window-id");
        } else if (name == "display") {
            options.Display = value();
        } else if (name == "message") {
            const std::string text = value();
            // As the registry's message lines: empty and unprintable ones are passed over.
            if (!text.empty() && IsPrintableText(text)) options.Messages.push_back(text);
        } else if (name == "messages") {
            const std::string path = value();
            auto text = readFile(path);
            if (!text)
                throw OptionError("cannot read the message file \"" + path + "\" (a regular file of at most 16 MiB)");
            AddMessageLines(options.Messages, *text);
        } else if (name == "monitors") {
            store.texts["Monitors"] = MonitorsText(value());
        } else if (const SettingDescription* d = SettingOfOption(name)) {
            if (d->IsFlag() && !inlineValue)
                store.texts[std::string(d->Key)] = "True";
            else
                store.texts[std::string(d->Key)] = value();
        } else if (const SettingDescription* flag = name.starts_with("no-") ? SettingOfOption(name.substr(3)) : nullptr;
                   flag && flag->IsFlag()) {
            noValue();
            store.texts[std::string(flag->Key)] = "False";
        } else {
            throw OptionError("unknown option \"" + std::string(arg) + "\"");
        }
    }
    options.Settings = ReadSettings(store);
    // xscreensaver starts its hacks with --root and names the window to draw on in the environment.
    if (!options.WindowId && saverWindow && *saverWindow)
        options.WindowId = WindowIdOrThrow(saverWindow, "XSCREENSAVER_WINDOW");
    return options;
}

std::string HelpText(std::string_view program) {
    std::ostringstream out;
    out << "Usage: " << program << " [OPTION]...\n"
        << "Green digital rain of falling glyphs, for xscreensaver or on its own.\n\n"
        << "Where it draws (its own full-screen window unless told; that window ends on a key,\n"
        << "a click or the fourth mouse move):\n"
        << "  -root                 the root window\n"
        << "  -window-id ID         the given window (decimal or 0x hexadecimal)\n"
        << "  XSCREENSAVER_WINDOW   in the environment, names the window unless -window-id does\n"
        << "  -display NAME         the X display (default $DISPLAY)\n\n"
        << "Messages, fallen as highlighted letters (printable ASCII lines only):\n"
        << "  -message TEXT         one message; give it as often as wanted\n"
        << "  -messages FILE        one message per line of FILE\n\n"
        << "Settings (ranges are the settings dialog's; other values are used as given).\n"
        << "Every setting also takes -name=TEXT, TEXT converted as the stored setting is:\n";
    for (const SettingsGuideRow& row : SettingsGuide()) {
        if (row.Key == "Monitors" || row.Key == "ScaleWithDisplay") continue;  // in their own block
        const std::string name = OptionName(row.Key);
        const bool flag = kSettings[SettingIndex(row.Key)].IsFlag();
        out << "  -" << name << (flag ? ", -no-" + name : std::string(" N")) << "\n      " << row.Meaning << ".\n      ";
        if (flag)
            out << "Default " << row.Default << ".\n";
        else
            out << "Range " << row.Range << "; default " << row.Default << ".\n";
    }
    AddMonitorHelp(out);
    out << "\n  -help                 this text\n";
    return out.str();
}

}  // namespace zarnek
