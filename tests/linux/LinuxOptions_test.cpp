// The X11 program's command line: settings within the dialog's ranges, the options every
// xscreensaver hack takes, glyph kinds, messages, where it draws, the errors, and the texts made
// from the settings table (--help, the xscreensaver file).

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "linux/ManPage.h"
#include "linux/Options.h"
#include "linux/XscreensaverConfig.h"
#include "saver/FramePacer.h"

namespace zarnek {
namespace {

ProgramOptions Parse(std::vector<std::string> args, const char* env = nullptr) {
    std::map<std::string, std::string> files{{"msgs", "B\r\nC\n\n\tX\nD"}};
    return ParseOptions(args, env, [files](const std::string& path) -> std::optional<std::string> {
        auto it = files.find(path);
        if (it == files.end()) return std::nullopt;
        return it->second;
    });
}

// The text of the OptionError that `args` raise, or "" when they parse.
std::string ErrorOf(const std::vector<std::string>& args) {
    try {
        Parse(args);
    } catch (const OptionError& e) {
        return e.what();
    }
    return "";
}

std::string Joined(const std::vector<std::string>& args) {
    std::string line;
    for (const std::string& a : args) line += "[" + a + "] ";
    return line;
}

TEST(LinuxOptions, NothingGivenIsTheDefaults) {
    const ProgramOptions o = Parse({});
    const SaverSettingsRecord d;
    EXPECT_EQ(o.Settings.Speed, d.Speed);
    EXPECT_EQ(o.Settings.LetterWidth, d.LetterWidth);
    EXPECT_EQ(o.Settings.Alpha, d.Alpha);
    EXPECT_EQ(o.Settings.Character, d.Character);
    EXPECT_EQ(o.Messages, MessageListType{""});
    EXPECT_FALSE(o.Root);
    EXPECT_FALSE(o.WindowId);
    EXPECT_FALSE(o.Help);
    EXPECT_FALSE(o.ShowFps);
    EXPECT_FALSE(o.Geometry);
    EXPECT_EQ(o.Visual.How, VisualChoice::Kind::Default);
}

TEST(LinuxOptions, SettingsTakeTheirForms) {
    const ProgramOptions o = Parse({"-speed", "-50", "--volume", "700", "-letter-width=4", "-letter-height", "0032",
                                    "-destroy", "-no-alpha", "--from-upper-side", "-character", "6",
                                    "-life-length-error", "7", "-scale-with-display"});
    EXPECT_EQ(o.Settings.Speed, -0.5f);
    EXPECT_EQ(o.Settings.Volume, 7.0f);
    EXPECT_EQ(o.Settings.LetterWidth, 4);
    EXPECT_EQ(o.Settings.LetterHeight, 32);
    EXPECT_TRUE(o.Settings.Destroy);
    EXPECT_FALSE(o.Settings.Alpha);
    EXPECT_TRUE(o.Settings.FromUpperSide);
    EXPECT_EQ(o.Settings.Character, 6);
    EXPECT_EQ(o.Settings.LifeLengthError, 7);
    EXPECT_TRUE(o.Settings.ScaleWithDisplay);
    EXPECT_EQ(Parse({"-speed", "1", "-speed", "2"}).Settings.Speed, 0.02f) << "the last one counts";
    EXPECT_FALSE(Parse({"-commit-suicide", "-no-commit-suicide"}).Settings.CommitSuicide);
}

// Both ends of every range are taken; one past either end is refused with the range in the text.
TEST(LinuxOptions, EveryOptionKeepsToTheDialogsRange) {
    for (const SettingDescription& d : kSettings) {
        const auto range = RangeOf(d);
        if (!range || d.Key == "Monitors") continue;  // words, not numbers
        const std::string option = std::string("-").append(OptionName(d.Key));
        SCOPED_TRACE(option);
        const std::string rangeText = std::to_string(range->Min) + ".." + std::to_string(range->Max);
        for (int32_t v : {range->Min, range->Max}) EXPECT_EQ(ErrorOf({option, std::to_string(v)}), "");
        for (int64_t v : {int64_t{range->Min} - 1, int64_t{range->Max} + 1})
            EXPECT_EQ(ErrorOf({option, std::to_string(v)}), option + ": " + std::to_string(v) + " is outside " + rangeText);
    }
    EXPECT_EQ(ErrorOf({"-letter-width", "100000"}), "-letter-width: 100000 is outside 4..32");
    EXPECT_EQ(ErrorOf({"-letter-width", "0"}), "-letter-width: 0 is outside 4..32");
    EXPECT_EQ(ErrorOf({"-volume", "99999999999999999999999"}), "-volume: 99999999999999999999999 is outside 0..700");
    EXPECT_EQ(ErrorOf({"-speed", "-99999999999999999999999"}),
              "-speed: -99999999999999999999999 is outside -50..300");
}

// Decimal whole numbers only: no plus sign, fraction, exponent, hexadecimal or blanks.
TEST(LinuxOptions, NumbersAreDecimalWholeNumbers) {
    for (const char* text : {"1e9", "4.5", "+5", "0x10", " 5", "5 ", "", "abc", "--5", "-", "5-", "١٢"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ErrorOf({"-volume", text}), "-volume: \"" + std::string(text) + "\" is not a decimal whole number");
    }
    EXPECT_EQ(ErrorOf({"-delay", "1e5"}), "-delay: \"1e5\" is not a decimal whole number");
    EXPECT_EQ(Parse({"-volume", "-0"}).Settings.Volume, 0.0f);
    EXPECT_EQ(Parse({"-volume", "007"}).Settings.Volume, 0.07f);
}

// -delay sets the frame period in microseconds, clamped, and overrides -speed wherever it stands.
TEST(LinuxOptions, DelayIsTheFramePeriodClamped) {
    const struct {
        std::vector<std::string> args;
        double periodMs;
    } cases[] = {
        {{"-delay", "100000"}, 100},
        {{"-delay", "33333"}, 33.333},
        {{"-delay", "10000"}, 25},  // xmatrix's default
        {{"-delay", "0"}, 25},
        {{"-delay", "-7"}, 25},
        {{"-delay", "1000000"}, 200},
        {{"-delay", "99999999999999999999999"}, 200},
        {{"-delay", "50000", "-speed", "300"}, 50},
        {{"-speed", "300", "-delay", "50000"}, 50},
        {{"-delay", "150000", "-delay", "40000"}, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Joined(c.args));
        EXPECT_NEAR(FramePeriod(Parse(c.args).Settings.Speed), c.periodMs, 1e-3);
    }
}

// The kinds act on the mask as it stands where they are given, 0 counting as all kinds.
TEST(LinuxOptions, GlyphKindsCombineWithCharacter) {
    const struct {
        std::vector<std::string> args;
        int32_t mask;
    } cases[] = {
        {{"-no-letters"}, 14},
        {{"-no-katakana", "-no-symbols"}, 3},
        {{"-character", "2", "-letters"}, 3},
        {{"-letters", "-character", "2"}, 2},
        {{"-character", "0", "-no-digits"}, 13},
        {{"-character", "5", "-no-letters", "-symbols"}, 12},
        {{"-no-digits", "-digits"}, 15},
        {{"-no-letters", "-no-digits", "-no-katakana", "-no-symbols"}, 0},  // shows all kinds, as 0 does
        {{"--katakana"}, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Joined(c.args));
        EXPECT_EQ(Parse(c.args).Settings.Character, c.mask);
    }
    EXPECT_EQ(ErrorOf({"-letters=1"}), "-letters: takes no value");
}

TEST(LinuxOptions, TakesTheOptionsEveryHackTakes) {
    const ProgramOptions o = Parse({"-fps", "-install", "-mono", "-sync", "-root", "-window"});
    EXPECT_TRUE(o.ShowFps);
    EXPECT_TRUE(o.Synchronous);
    EXPECT_FALSE(o.Root) << "-window after -root";
    EXPECT_TRUE(Parse({"-window", "-root"}).Root);
    EXPECT_TRUE(Parse({"-version"}).Version);
    EXPECT_EQ(VersionText("zarnekstyle").rfind("zarnekstyle 3.", 0), 0u) << VersionText("zarnekstyle");

    const struct {
        const char* text;
        VisualChoice::Kind how;
        int visualClass;
        unsigned long id;
    } visuals[] = {{"default", VisualChoice::Kind::Default, 0, 0},
                   {"Best", VisualChoice::Kind::Best, 0, 0},
                   {"truecolor", VisualChoice::Kind::Class, 4, 0},
                   {"PseudoColor", VisualChoice::Kind::Class, 3, 0},
                   {"0x21", VisualChoice::Kind::Id, 0, 0x21},
                   {"33", VisualChoice::Kind::Id, 0, 33}};
    for (const auto& v : visuals) {
        SCOPED_TRACE(v.text);
        const VisualChoice c = Parse({"-visual", v.text}).Visual;
        EXPECT_EQ(c.How, v.how);
        if (v.how == VisualChoice::Kind::Class) {
            EXPECT_EQ(c.Class, v.visualClass);
        }
        if (v.how == VisualChoice::Kind::Id) {
            EXPECT_EQ(c.Id, v.id);
        }
    }

    const struct {
        const char* text;
        std::optional<uint32_t> w, h;
        std::optional<int32_t> x, y;
        bool right, bottom;
    } geometries[] = {{"640x480", 640, 480, {}, {}, false, false},
                      {"=320X200+10+20", 320, 200, 10, 20, false, false},
                      {"+0-5", {}, {}, 0, 5, false, true},
                      {"100x50-10+0", 100, 50, 10, 0, true, false}};
    for (const auto& g : geometries) {
        SCOPED_TRACE(g.text);
        const auto parsed = Parse({"-geometry", g.text}).Geometry;
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->Width, g.w);
        EXPECT_EQ(parsed->Height, g.h);
        EXPECT_EQ(parsed->X, g.x);
        EXPECT_EQ(parsed->Y, g.y);
        EXPECT_EQ(parsed->XFromRight, g.right);
        EXPECT_EQ(parsed->YFromBottom, g.bottom);
    }
}

TEST(LinuxOptions, RefusesWhatIsNoOptionInWordsOfItsOwn) {
    const struct {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"-bogus"}, "-bogus: unknown option (--help lists the options)"},
        {{"-no-speed"}, "-no-speed: unknown option (--help lists the options)"},
        {{"--"}, "--: unknown option (--help lists the options)"},
        {{"speed"}, "\"speed\": not an option"},
        {{""}, "\"\": not an option"},
        {{"-speed"}, "-speed: needs a value"},
        {{"-volume", "abc"}, "-volume: \"abc\" is not a decimal whole number"},
        {{"-no-alpha=1"}, "-no-alpha: takes no value"},
        {{"-alpha=maybe"}, "-alpha: takes no value"},
        {{"-root=1"}, "-root: takes no value"},
        {{"-fps=1"}, "-fps: takes no value"},
        {{"-window-id", "0"}, "-window-id: \"0\" is not a window id"},
        {{"-window-id", "12x"}, "-window-id: \"12x\" is not a window id"},
        {{"-window-id", "0x"}, "-window-id: \"0x\" is not a window id"},
        {{"-window-id", "4294967296"}, "-window-id: \"4294967296\" is not a window id"},
        {{"-window-id"}, "-window-id: needs a value"},
        {{"-visual", "mauve"}, "-visual: \"mauve\" is not a visual (default, best, a class such as TrueColor, or an id)"},
        {{"-geometry", "640x"}, "-geometry: \"640x\" is not a geometry (WxH+X+Y)"},
        {{"-geometry", "0x10"}, "-geometry: \"0x10\" is not a geometry (WxH+X+Y)"},
        {{"-geometry", "+5"}, "-geometry: \"+5\" is not a geometry (WxH+X+Y)"},
        {{"-geometry", "40000x10"}, "-geometry: \"40000x10\" is not a geometry (WxH+X+Y)"},
        {{"-geometry", ""}, "-geometry: \"\" is not a geometry (WxH+X+Y)"},
        {{"-messages", "missing"}, "-messages: cannot read \"missing\" (a regular file of at most 16 MiB)"},
        {{"-message"}, "-message: needs a value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Joined(c.args));
        EXPECT_EQ(ErrorOf(c.args), c.error);
    }
}

// Words only: a stored number the program does not know quietly means one rain, where a word on
// the command line that it does not know is refused with what it takes.
TEST(LinuxOptions, MonitorsTakeAWordOnly) {
    EXPECT_EQ(Parse({}).Settings.Monitors, 0);
    for (auto [word, mode] : {std::pair{"span", 0}, {"each", 1}, {"main", 2}}) {
        SCOPED_TRACE(word);
        EXPECT_EQ(Parse({"-monitors", word}).Settings.Monitors, mode);
        EXPECT_EQ(Parse({"-monitors", "each", std::string("--monitors=") + word}).Settings.Monitors, mode);
    }
    for (const char* word : {"0", "1", "2", "7", "Each", "spans", ""}) {
        SCOPED_TRACE(word);
        EXPECT_EQ(ErrorOf({"-monitors", word}), "-monitors: \"" + std::string(word) + "\" is not span, each or main");
    }
    EXPECT_THROW(Parse({"-monitors"}), OptionError);
    EXPECT_THROW(Parse({"-no-monitors"}), OptionError);
}

TEST(LinuxOptions, MessagesKeepOnlyPrintableLines) {
    const ProgramOptions o = Parse({"-message", "A", "-message", "", "-message", "tab\there", "-message", "Жизнь ア",
                                    "-message", "caf\xE9", "-messages", "msgs"});
    EXPECT_EQ(o.Messages, (MessageListType{"", "A", "Жизнь ア", "B", "C", "D"})) << "UTF-8 kept, a broken byte not";
}

// The file is measured before it is read: one byte over 16 MiB is refused with the reason, 16 MiB
// is read (here a line and then zeros, which are no message).
TEST(LinuxOptions, MessageFilesEndAt16MiB) {
    const std::string path = ::testing::TempDir() + "zarnek_messages_" + std::to_string(getpid());
    for (const off_t size : {off_t{16} << 20, (off_t{16} << 20) + 1}) {
        SCOPED_TRACE(size);
        std::ofstream(path) << "A\n";
        ASSERT_EQ(truncate(path.c_str(), size), 0);
        if (size == off_t{16} << 20) {
            EXPECT_EQ(ParseOptions({"-messages", path}, nullptr).Messages, (MessageListType{"", "A"}));
            continue;
        }
        try {
            ParseOptions({"-messages", path}, nullptr);
            ADD_FAILURE() << "read";
        } catch (const OptionError& e) {
            EXPECT_NE(std::string(e.what()).find("at most 16 MiB"), std::string::npos) << e.what();
        }
    }
    std::remove(path.c_str());
}

TEST(LinuxOptions, WhereItDraws) {
    EXPECT_TRUE(Parse({"--root"}).Root);
    EXPECT_EQ(Parse({"-window-id", "0x2a"}).WindowId, 42u);
    EXPECT_EQ(Parse({"-window-id", "42"}).WindowId, 42u);
    EXPECT_EQ(Parse({}, "0x10").WindowId, 16u);
    EXPECT_EQ(Parse({"-window-id", "5"}, "0x10").WindowId, 5u);
    EXPECT_EQ(Parse({"-root"}, "0x10").WindowId, 16u) << "as xscreensaver starts its hacks";
    EXPECT_FALSE(Parse({}, "").WindowId);
    try {
        Parse({}, "nonsense");
        ADD_FAILURE() << "taken";
    } catch (const OptionError& e) {
        EXPECT_STREQ(e.what(), "XSCREENSAVER_WINDOW: \"nonsense\" is not a window id");
    }
    EXPECT_EQ(Parse({"-display", ":3"}).Display, ":3");
    EXPECT_TRUE(Parse({"-speed", "7", "--help"}).Help);
    EXPECT_TRUE(Parse({"--add-to-xscreensaver"}).AddToXscreensaver);
    EXPECT_THROW(Parse({"--add-to-xscreensaver=yes"}), OptionError);
    EXPECT_TRUE(Parse({"-remove-from-xscreensaver"}).RemoveFromXscreensaver);
}

// WAYLAND_DISPLAY chooses Wayland unless an X window or display is named; -x11 and -wayland
// force either, the last one counting; -wayland with an X window or display is refused in one line.
TEST(LinuxOptions, DisplaySystemChosen) {
    constexpr auto X = DisplaySystem::X11, W = DisplaySystem::Wayland;
    const struct {
        std::vector<std::string> args;
        const char* saverWindow;
        const char* waylandDisplay;
        DisplaySystem system;
    } cases[] = {
        {{}, nullptr, nullptr, X},
        {{}, nullptr, "", X},
        {{}, nullptr, "wayland-1", W},
        {{"-root"}, nullptr, "wayland-1", X},
        {{"-window-id", "5"}, nullptr, "wayland-1", X},
        {{"-display", ":1"}, nullptr, "wayland-1", X},
        {{"-root"}, "0x10", "wayland-1", X},
        {{"-root", "-window"}, nullptr, "wayland-1", W},
        {{"-x11"}, nullptr, "wayland-1", X},
        {{"-wayland"}, nullptr, nullptr, W},
        {{"-wayland"}, "0x10", "wayland-1", W},
        {{"-wayland", "-x11"}, nullptr, "wayland-1", X},
        {{"-x11", "--wayland"}, nullptr, nullptr, W},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Joined(c.args) + (c.saverWindow ? c.saverWindow : "-") + " " +
                     (c.waylandDisplay ? c.waylandDisplay : "-"));
        const ProgramOptions o = Parse(c.args, c.saverWindow);
        EXPECT_EQ(HostOf(o, c.waylandDisplay), c.system);
        if (c.system == W) {
            EXPECT_FALSE(o.WindowId) << "no X window on Wayland";
        }
    }
    const std::string refused =
        "-wayland: draws in windows of its own, one per output; -root, -window-id and -display are X11's";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-wayland", "-root"}, {"-root", "-wayland"}, {"-wayland", "-window-id", "7"},
          {"-display", ":0", "--wayland"}}) {
        SCOPED_TRACE(Joined(args));
        EXPECT_EQ(ErrorOf(args), refused);
    }
    EXPECT_EQ(ErrorOf({"-wayland=1"}), "-wayland: takes no value");
    EXPECT_EQ(ErrorOf({"-x11", "-root", "-display", ":0"}), "");
}

// A value for each placeholder the help rows name; a setting's the top of its range.
std::string SampleValue(const std::string& option, std::string_view placeholder) {
    if (placeholder.find('|') != std::string_view::npos) return std::string(placeholder.substr(0, placeholder.find('|')));
    for (const SettingDescription& d : kSettings)
        if (option == "-" + OptionName(d.Key) && RangeOf(d)) return std::to_string(RangeOf(d)->Max);
    const std::map<std::string_view, std::string> samples = {
        {"ID", "0x2a"}, {"NAME", "default"}, {"WxH+X+Y", "10x10+0+0"}, {"MICROSECONDS", "50000"},
        {"TEXT", "a"}, {"FILE", "msgs"}, {"'#RRGGBB'", "#4090ff"}};
    return samples.at(placeholder);
}

// Every form each help row names parses, and every setting, kind and hack option has its row.
TEST(LinuxOptions, HelpRowsAreOptionsTheProgramTakes) {
    std::vector<std::string> named;
    for (const HelpSection& section : HelpSections()) {
        if (section.Title == "Environment") continue;
        for (const HelpRow& row : section.Rows) {
            SCOPED_TRACE(row.Option);
            EXPECT_EQ(row.Text.back(), '.');
            std::istringstream forms(row.Option);
            std::string form;
            while (std::getline(forms, form, ',')) {
                std::istringstream words(form);
                std::string option, placeholder;
                words >> option >> placeholder;
                named.push_back(option);
                std::vector<std::string> args{option};
                if (!placeholder.empty()) args.push_back(SampleValue(option, placeholder));
                EXPECT_EQ(ErrorOf(args), "") << Joined(args);
            }
        }
    }
    auto has = [&](const std::string& option) { return std::find(named.begin(), named.end(), option) != named.end(); };
    for (const SettingDescription& d : kSettings) EXPECT_TRUE(has(std::string("-").append(OptionName(d.Key)))) << d.Key;
    for (const GlyphKind& k : kGlyphKinds) EXPECT_TRUE(has("-no-" + std::string(k.Name))) << k.Name;
    for (const char* o : {"-fps", "-delay", "-install", "-visual", "-mono", "-window", "-geometry", "-sync", "-version",
                          "-wayland", "-x11"})
        EXPECT_TRUE(has(o)) << o;
    const std::string help = HelpText("zarnekstyle");
    EXPECT_NE(help.find("Range -50 to 300"), std::string::npos) << help;
    EXPECT_NE(help.find("program's own window only"), std::string::npos) << help;
    EXPECT_EQ(help.find("\n\n\n"), std::string::npos);
}

// Linux has no settings dialog and no preview; and wherever messages can be given, the text says
// that they fall only at a message rate above 0 (the default is 0).
TEST(LinuxOptions, TextsSpeakOfLinux) {
    const std::string help = HelpText("zarnekstyle");
    const std::string page = ManPage(HelpSections(), "1.2.3.4", "2026-12-13");
    const std::string config = XscreensaverConfig();
    for (const std::string* text : {&help, &page, &config}) {
        for (const char* word : {"dialog", "preview", "Preview"}) EXPECT_EQ(text->find(word), std::string::npos) << word;
    }
    EXPECT_NE(help.find("only when -message-rate is above 0"), std::string::npos) << help;
    EXPECT_NE(page.find("only when \\-message\\-rate is above 0"), std::string::npos);
    EXPECT_NE(config.find("_label=\"Message (falls only when the message rate is above 0)\""), std::string::npos);
}

// The settings file takes its captions from kSettings, leaves out what cannot act under
// xscreensaver, and offers the kinds and the frame rate as check boxes.
TEST(LinuxOptions, ConfigShowsTheSettingsTableCaptions) {
    const std::string config = XscreensaverConfig();
    for (const SettingDescription& d : kSettings) {
        SCOPED_TRACE(d.Key);
        if (d.Key == "Character") continue;  // shown as its kinds
        // Always in front acts on the program's own window only; xscreensaver gives each monitor a
        // window of its own.
        const bool shown = d.Key != "MostTopWindow" && d.Key != "Monitors";
        // A text box's label may say the form of its text after the caption.
        std::string label = "_label=\"" + std::string(d.Caption.Label);
        if (!d.IsText()) label += '"';
        EXPECT_EQ(config.find(label) != std::string::npos, shown);
        EXPECT_EQ(config.find(" id=\"" + OptionName(d.Key) + "\"") != std::string::npos, shown);
        if (d.Bar.Max > d.Bar.Min) {
            EXPECT_NE(config.find("_low-label=\"" + std::string(d.Caption.Low) + "\" _high-label=\"" +
                                  std::string(d.Caption.High) + "\""),
                      std::string::npos);
        }
    }
    for (const GlyphKind& k : kGlyphKinds)
        EXPECT_NE(config.find("_label=\"" + std::string(k.Caption) + "\" arg-unset=\"--no-" + std::string(k.Name)),
                  std::string::npos)
            << k.Name;
    EXPECT_NE(config.find("_label=\"Show frame rate\" arg-set=\"--fps\""), std::string::npos);
    EXPECT_EQ(config.find("--character"), std::string::npos);
}

// Texts from the table reach roff as text: never as a request, an escape or a hyphen for a minus.
TEST(LinuxOptions, ManPageKeepsTheTableAsText) {
    const std::vector<HelpSection> sections{
        {"Where", "Intro with -name=TEXT\n.so /etc/passwd",
         {{"-window-id ID", "full-screen, -50 to 300 unless -window-id\n'quoted\nback\\slash"}}}};
    const std::string page = ManPage(sections, "1.2.3.4", "2026-12-13");
    for (const char* part : {"\\fB\\-window\\-id\\fR \\fIID\\fR\n", "full-screen, \\-50 to 300 unless \\-window\\-id\n",
                             "\\&'quoted\n", "back\\eslash\n", "Intro with \\-name=TEXT\n\\&.so /etc/passwd\n",
                             ".TH ZARNEKSTYLE 6 \"2026-12-13\" \"ZarnekStyle 1.2.3.4\""})
        EXPECT_NE(page.find(part), std::string::npos) << part << "\n" << page;
    const std::set<std::string> requests{"\\\"", "TH", "SH", "SS", "PP", "TP", "B", "BR", "I", "IR", "RS", "RE"};
    std::istringstream lines(page);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with('.')) {
            EXPECT_TRUE(requests.contains(line.substr(1, line.find(' ') - 1))) << line;
        }
}

}  // namespace
}  // namespace zarnek
