// The X11 program's command line: settings converted as the stored texts are, messages, where it
// draws, the errors, and the texts made from the settings table (--help, the xscreensaver file).

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>

#include "linux/Options.h"
#include "linux/XscreensaverConfig.h"
#include "startup/Settings.h"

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

TEST(LinuxOptions, NothingGivenIsTheDefaults) {
    const ProgramOptions o = Parse({});
    const SaverSettingsRecord d;
    EXPECT_EQ(o.Settings.Speed, d.Speed);
    EXPECT_EQ(o.Settings.LetterWidth, d.LetterWidth);
    EXPECT_EQ(o.Settings.Alpha, d.Alpha);
    EXPECT_EQ(o.Messages, MessageListType{""});
    EXPECT_FALSE(o.Root);
    EXPECT_FALSE(o.WindowId);
    EXPECT_FALSE(o.Help);
}

TEST(LinuxOptions, SettingsTakeTheirForms) {
    const ProgramOptions o = Parse({"-speed", "-50", "--volume", "700", "-letter-width=4", "-letter-height", "4.5",
                                    "-destroy", "-no-alpha", "-commit-suicide=0", "--from-upper-side", "-character",
                                    "6", "-life-length-error", "7"});
    EXPECT_EQ(o.Settings.Speed, -0.5f);
    EXPECT_EQ(o.Settings.Volume, 7.0f);
    EXPECT_EQ(o.Settings.LetterWidth, 4);
    EXPECT_EQ(o.Settings.LetterHeight, 4);  // 4.5 rounds to even
    EXPECT_TRUE(o.Settings.Destroy);
    EXPECT_FALSE(o.Settings.Alpha);
    EXPECT_FALSE(o.Settings.CommitSuicide);
    EXPECT_TRUE(o.Settings.FromUpperSide);
    EXPECT_EQ(o.Settings.Character, 6);
    EXPECT_EQ(o.Settings.LifeLengthError, 7);
    EXPECT_EQ(Parse({"-speed", "1", "-speed", "2"}).Settings.Speed, 0.02f) << "the last one counts";
}

TEST(LinuxOptions, TextsThatDoNotConvertFailAsStoredOnes) {
    for (auto [option, key, text] : {std::tuple{"-speed", "Speed", "fast"}, {"-fill-rate", "FillRate", "1e10"},
                                     {"-alpha=", "Alpha", ""}, {"-row-length", "RowLength", ""}}) {
        SCOPED_TRACE(option);
        std::vector<std::string> args{option};
        if (std::string(option).back() != '=') args.push_back(text);
        try {
            Parse(args);
            ADD_FAILURE() << "no error";
        } catch (const ConversionError& e) {
            EXPECT_EQ(e.Key(), key);
            EXPECT_EQ(e.Text(), text);
            const std::string shown = ConversionErrorText(e, "here", "\n");
            EXPECT_NE(shown.find("キー: " + std::string(key) + "\n"), std::string::npos) << shown;
            EXPECT_NE(shown.find("場所: here"), std::string::npos) << shown;
        }
    }
}

TEST(LinuxOptions, RefusesWhatIsNoOption) {
    const std::vector<std::vector<std::string>> cases = {
        {"-bogus"}, {"speed"}, {""}, {"-"}, {"--"}, {"-speed"}, {"-no-speed"}, {"-no-alpha=1"}, {"-root=1"},
        {"-window-id", "0"}, {"-window-id", "12x"}, {"-window-id", "0x"}, {"-window-id", "4294967296"},
        {"-window-id"}, {"-messages", "missing"}, {"-message"}};
    for (const auto& args : cases) {
        SCOPED_TRACE(args.empty() ? "" : args[0]);
        EXPECT_THROW(Parse(args), OptionError);
    }
}

TEST(LinuxOptions, MessagesKeepOnlyPrintableLines) {
    const ProgramOptions o = Parse({"-message", "A", "-message", "", "-message", "tab\there", "-messages", "msgs"});
    EXPECT_EQ(o.Messages, (MessageListType{"", "A", "B", "C", "D"}));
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
    EXPECT_THROW(Parse({}, "nonsense"), OptionError);
    EXPECT_EQ(Parse({"-display", ":3"}).Display, ":3");
    EXPECT_TRUE(Parse({"-speed", "7", "--help"}).Help);
}

TEST(LinuxOptions, NamesHelpAndConfigCoverEverySetting) {
    EXPECT_EQ(OptionName("LifeLengthError"), "life-length-error");
    EXPECT_EQ(OptionName("Alpha"), "alpha");
    const std::string help = HelpText("zarnekstyle"), config = XscreensaverConfig();
    for (const SettingDescription& d : kSettings) {
        SCOPED_TRACE(d.Key);
        const std::string name = OptionName(d.Key);
        EXPECT_NE(help.find("  -" + name + (d.IsFlag() ? ", -no-" + name : " N")), std::string::npos);
        EXPECT_NE(help.find(d.Meaning), std::string::npos);
        // xscreensaver gives each monitor a window of its own: the monitor choice is not offered.
        if (d.Key != "Monitors") {
            EXPECT_NE(config.find("--" + (d.IsFlag() && d.Key == "Alpha" ? "no-" + name : name)), std::string::npos);
        }
    }
    EXPECT_NE(help.find("Range -50 to 300"), std::string::npos) << help;
    EXPECT_NE(help.find("; default 100."), std::string::npos) << help;
}

}  // namespace
}  // namespace zarnek
