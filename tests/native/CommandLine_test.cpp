/*
 * Checks how a screen saver command line is split. ArgumentText drops the program path, quoted or
 * not. ModeOf reads the first two characters, upper-cased, to pick the start mode.
 * PreviewHandleValue reads the window number that follows.
 */
#include "common/CommandLine.h"

#include <gtest/gtest.h>

namespace zarnek {
namespace {

TEST(CommandLine, ArgumentTextFollowsTheProgramPath) {
    // A quoted path ends at its closing quote. An unquoted path ends at the first space. A quote
    // that is never closed leaves no arguments.
    EXPECT_EQ(ArgumentText(L"\"C:\\Program Files\\ZarnekStyle.scr\" /p 1234"), L"/p 1234");
    EXPECT_EQ(ArgumentText(L"C:\\ZARNEK~1.SCR /S"), L"/S");
    EXPECT_EQ(ArgumentText(L"ZarnekStyle.scr"), L"");
    EXPECT_EQ(ArgumentText(L"\"unterminated"), L"");
}

TEST(CommandLine, ModeWordIsTheFirstTwoUpperCasedCharacters) {
    struct Case { const wchar_t* args; StartMode mode; };
    // Only "/C" or no arguments at all open the settings. Any other word, including "-c", "/" and
    // unknown letters, starts full screen.
    for (auto c : {Case{L"/s", StartMode::FullScreen}, Case{L"/S", StartMode::FullScreen},
                   Case{L"-s", StartMode::FullScreen}, Case{L"/x", StartMode::FullScreen},
                   Case{L"/", StartMode::FullScreen}, Case{L"/c", StartMode::Settings},
                   Case{L"/C", StartMode::Settings}, Case{L"/c:1234", StartMode::Settings},
                   Case{L"", StartMode::Settings}, Case{L"/a", StartMode::Password},
                   Case{L"/A 1234", StartMode::Password}, Case{L"/p 1234", StartMode::Preview},
                   Case{L"/P1234", StartMode::Preview}, Case{L"-c", StartMode::FullScreen}})
        EXPECT_EQ(ModeOf(c.args), c.mode) << c.args;
}

TEST(CommandLine, PreviewHandleIsTheNumberFromTheThirdCharacter) {
    struct Case { const wchar_t* args; int64_t handle; };
    // Spaces before the number are skipped and trailing junk is ignored. A colon, letters or an
    // overflowing value give 0. The halves show rounding to the even neighbour: 2.5 gives 2 and
    // 3.5 gives 4.
    for (auto c : {Case{L"/p 1234", 1234}, Case{L"/p1234", 1234}, Case{L"/p:1234", 0},
                   Case{L"/p   77xyz", 77}, Case{L"/p abc", 0}, Case{L"/p", 0}, Case{L"/p -5", -5},
                   Case{L"/p 2.5", 2}, Case{L"/p 3.5", 4}, Case{L"/p 4294967295", 4294967295},
                   Case{L"/p 99999999999999999999", 0}, Case{L"/p .", 0}})
        EXPECT_EQ(PreviewHandleValue(c.args), c.handle) << c.args;
}

}  // namespace
}  // namespace zarnek
