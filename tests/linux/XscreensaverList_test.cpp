// The entry in the user's xscreensaver list: where it goes in each form the list takes, that it
// goes in once and comes out whole, that the saver the user chose stays chosen, and the file's
// backup, mode, link and its replacement whole.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "linux/XscreensaverList.h"

namespace zarnek {
namespace {

namespace fs = std::filesystem;

// The shape of Debian's app-defaults: other resources around "*programs:", entries enabled and not.
constexpr std::string_view kDefaults =
    "*timeout:\t\t0:10:00\n"
    "*programs:\t\t\t\t\t\t\t\t      \\\n"
    "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
    "- GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n"
    "\t\t\t\tqix --root\t\t\t\t    \\n\\\n"
    "\n"
    "*hacks.maze.name: Maze\n";
// The list a file without one of its own receives: the system's "*programs:" resource without its
// asterisk, with the ZarnekStyle entry put first and the other entries kept as they are, closed by
// a blank line.
constexpr std::string_view kProgramsOfDefaults =
    "programs:\t\t\t\t\t\t\t\t      \\\n"
    "\t\t\t\t\"ZarnekStyle\" zarnekstyle --root\t    \\n\\\n"
    "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
    "- GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n"
    "\t\t\t\tqix --root\t\t\t\t    \\n\\\n"
    "\n";

// Each case is run twice. The first call must give exactly the expected text, and the second call,
// on that result, must return an empty optional because the entry is already there.
TEST(XscreensaverList, EntryGoesFirstIntoEachFormOfTheList) {
    struct Case {
        const char* name;
        std::string_view user, expected;
    };
    // When the first entry shares the key's line, the key line is split and the entry goes on its
    // own line. With no line end, the entry gets no separator. A backslash followed by a blank
    // ends the list, so "mode: one" stays out of it. A line starting with '#' is never the key.
    const Case cases[] = {
        {"as xscreensaver-settings writes it",
         "mode:\t\trandom\nprograms:\t\t\\\n\t\tmaze --root\t\\n\\\n\t\tqix --root\t\\n\\\n\n\npointerHysteresis: 10\n",
         "mode:\t\trandom\nprograms:\t\t\\\n\t\t\t\t\"ZarnekStyle\" zarnekstyle --root\t    \\n\\\n"
         "\t\tmaze --root\t\\n\\\n\t\tqix --root\t\\n\\\n\n\npointerHysteresis: 10\n"},
        {"first entry on the key's line, other letter case",
         "Programs: maze --root \\n\\\n qix --root\n",
         "Programs:\t\\\n\t\t\t\t\"ZarnekStyle\" zarnekstyle --root\t    \\n\\\n\t\t\t\tmaze --root \\n\\\n qix --root\n"},
        {"empty list, no line end", "programs:",
         "programs:\t\\\n\t\t\t\t\"ZarnekStyle\" zarnekstyle --root\n"},
        {"a backslash before a blank continues nothing",
         "programs: maze \\ \nmode: one\n",
         "programs:\t\\\n\t\t\t\t\"ZarnekStyle\" zarnekstyle --root\t    \\n\\\n\t\t\t\tmaze \\ \nmode: one\n"},
        {"a comment that looks like the key stays a comment",
         "# programs: xmatrix\nprograms: \\\n qix\n",
         "# programs: xmatrix\nprograms: \\\n\t\t\t\t\"ZarnekStyle\" zarnekstyle --root\t    \\n\\\n qix\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The third argument only names where the defaults came from; the returned optional holds
        // the whole new text, or nothing when the entry is already there.
        const auto added = WithZarnekEntry(c.user, kDefaults, "defaults");
        ASSERT_TRUE(added);
        EXPECT_EQ(*added, c.expected);
        EXPECT_FALSE(WithZarnekEntry(*added, kDefaults, "defaults")) << "a second run changes nothing";
    }
}

// With no user file, the text is built from a header line, the defaults' name and the copied list.
// Given "timeout: 0:05:00" without a line end, a newline and a blank line are added before the
// list.
TEST(XscreensaverList, AFileWithoutAListTakesTheSystemsList) {
    const auto made = WithZarnekEntry(std::nullopt, kDefaults, "/etc/X11/app-defaults/XScreenSaver");
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->starts_with("# XScreenSaver Preferences File\n")) << *made;
    EXPECT_NE(made->find("/etc/X11/app-defaults/XScreenSaver"), std::string::npos);
    EXPECT_TRUE(made->ends_with("\n\n" + std::string(kProgramsOfDefaults))) << *made;
    // Only the list is copied: "*timeout" from the defaults must not show up in the made text.
    EXPECT_EQ(made->find("timeout"), std::string::npos) << "only the list: the rest stays the system's";

    const auto added = WithZarnekEntry("timeout: 0:05:00", kDefaults, "defaults");
    ASSERT_TRUE(added);
    EXPECT_EQ(*added, "timeout: 0:05:00\n\n" + std::string(kProgramsOfDefaults));
}

// These fail: no files at all, a user file without a list and no defaults, and defaults whose only
// "*programs" line begins with '!', which is an X resource comment.
TEST(XscreensaverList, WithoutTheSystemsListThereIsNothingToAddTo) {
    for (auto [user, defaults] : {std::pair<std::optional<std::string_view>, std::optional<std::string_view>>{
                                      std::nullopt, std::nullopt},
                                  {"timeout: 1", std::nullopt},
                                  {std::nullopt, "*timeout: 1\n! *programs: maze\n"}}) {
        // try/catch rather than EXPECT_THROW, so that the error's message can be checked for the
        // defaults' path.
        try {
            WithZarnekEntry(user, defaults, "/etc/X11/app-defaults/XScreenSaver");
            ADD_FAILURE() << "no error";
        } catch (const XscreensaverListError& e) {
            EXPECT_NE(std::string(e.what()).find("/etc/X11/app-defaults/XScreenSaver"), std::string::npos) << e.what();
        }
    }
    // The defaults are only needed when the user's file has no list to add to.
    EXPECT_TRUE(WithZarnekEntry("programs: qix", std::nullopt, "defaults")) << "a list of its own needs none";
}

// Only the command word counts. It may follow a '-' that disables the entry, a label such as "GL:"
// or "default-n:", a quoted name or a directory path. A quoted name alone, a longer word, an
// argument, text inside an unclosed quote, or empty input gives false.
TEST(XscreensaverList, AnEntryThatStartsTheProgramCountsInAnyForm) {
    const std::pair<std::string_view, bool> cases[] = {
        {"\"ZarnekStyle\" zarnekstyle --root", true},
        {" maze --root \\n - zarnekstyle -root -volume 300 ", true},
        {"- GL: /usr/libexec/xscreensaver/zarnekstyle", true},
        {"default-n: \"Rain\"\tzarnekstyle", true},
        {"\"zarnekstyle\" xmatrix --root", false},
        {"zarnekstyle2 --root \\n xmatrix -zarnekstyle", false},
        {"\"unclosed zarnekstyle", false},
        {"", false},
    };
    for (auto [programs, listed] : cases) EXPECT_EQ(ListsZarnekstyle(programs), listed) << programs;
}

// As xscreensaver-settings writes the file after a saver was chosen in mode "one": the list counts
// disabled entries, an entry over two lines counts once, a blank one not at all.
constexpr std::string_view kChosen =
    "mode:\t\tone\n"
    "selected:\t2\n"
    "programs:\t\t\\\n"
    "\t\t\t\tmaze --root\t\\n\\\n"
    "-\t\t\t\tqix --root\t\\n\\\n"
    "\t\t\t\t\\n\\\n"
    "  GL:\t\t\t\tdeco --root\t\\\n"
    "\t\t\t\t  -count 3\t\\n\\\n"
    "\t\t\t\tswirl --root\t\\n\\\n"
    "\n"
    "pointerHysteresis: 10\n";
// The line inserted before the first entry whenever the list goes on over continued lines.
constexpr std::string_view kEntryLine = "\t\t\t\t\"ZarnekStyle\" zarnekstyle --root\t    \\n\\\n";

// Replaces only the first occurrence; `from` must occur in `text`, since an npos position makes
// std::string::replace throw std::out_of_range.
std::string Replaced(std::string_view text, std::string_view from, std::string_view to) {
    std::string s(text);
    s.replace(s.find(from), from.size(), to);
    return s;
}

// In kChosen the indices run maze 0, disabled qix 1, deco 2 (over two lines), swirl 3; the blank
// entry has none. Adding the entry first moves every index from 0 through the count, 4, up by one.
// On removal only indices inside the list move back, so 4 becomes 5 and stays 5. Values of -1, 9,
// INT_MAX, non-numbers and numbers past int stay as they are.
TEST(XscreensaverList, TheChosenSaverStaysChosenWhenTheEntryComesAndGoes) {
    struct Case {
        const char* name;
        // An empty selectedTakenOut means removal restores selectedBefore exactly.
        std::string_view selectedBefore, selectedAdded, selectedTakenOut = {};  // taken out: as before
    };
    const Case cases[] = {
        {"a saver after a disabled entry, a blank one and one over two lines", "selected:\t2\n", "selected:\t3\n"},
        {"the first", "selected: 0\n", "selected: 1\n"},
        {"the last", "selected: 3\n", "selected: 4\n"},
        {"none", "selected:\t-1\n", "selected:\t-1\n"},
        {"just past the list, which stays past it", "selected:\t4\n", "selected:\t5\n", "selected:\t5\n"},
        {"past the list", "selected:\t9\n", "selected:\t9\n"},
        {"the greatest int", "selected:\t2147483647\n", "selected:\t2147483647\n"},
        {"no number", "selected:\tdeco\n", "selected:\tdeco\n"},
        {"past an int", "selected:\t99999999999999999999\n", "selected:\t99999999999999999999\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = Replaced(kChosen, "selected:\t2\n", c.selectedBefore);
        const auto added = WithZarnekEntry(before, kDefaults, "defaults");
        ASSERT_TRUE(added);
        // The expected text is the input with its selected line changed and kEntryLine inserted
        // before maze, the first entry.
        EXPECT_EQ(*added, Replaced(Replaced(before, c.selectedBefore, c.selectedAdded), "\t\t\t\tmaze",
                                   std::string(kEntryLine) + "\t\t\t\tmaze"));
        // Starts true, so a call that never writes the flag fails the check below.
        bool removedChosen = true;
        const std::string takenOut =
            c.selectedTakenOut.empty() ? before : Replaced(before, c.selectedBefore, c.selectedTakenOut);
        EXPECT_EQ(WithoutZarnekEntry(*added, &removedChosen), takenOut) << "taken out, the file is as it was";
        EXPECT_FALSE(removedChosen);
    }

    // Without a list of its own the file's choice was a place in the system's list.
    const auto added = WithZarnekEntry("mode: one\nselected: 1\n", kDefaults, "defaults");
    ASSERT_TRUE(added);
    // Index 1 is the disabled superquadrics in kDefaults; it becomes 2 because the copied list
    // gains the entry at its front.
    EXPECT_EQ(*added, "mode: one\nselected: 2\n\n" + std::string(kProgramsOfDefaults));
}

// Case one removes a disabled entry (index 1) and a last entry given by path. qix is then selected
// at 1 instead of 2, and the continued line left before the blank line becomes empty. Case two
// removes the chosen entry, so selected becomes -1 and the next entry joins the "Programs:" line
// with its case kept.
TEST(XscreensaverList, EveryEntryThatStartsTheProgramComesOut) {
    struct Case {
        const char* name;
        std::string_view user, expected;
        bool removedChosen;
    };
    const Case cases[] = {
        {"disabled, with a path, and last without a separator, around the chosen saver",
         "programs: \\\n maze \\n\\\n- zarnekstyle -root \\n\\\n qix \\n\\\n"
         " \"Rain\" /usr/libexec/xscreensaver/zarnekstyle --root\nselected: 2\nmode: one\n",
         "programs: \\\n maze \\n\\\n qix \\n\\\n\nselected: 1\nmode: one\n", false},
        {"the chosen saver itself, on the key's line",
         "selected: 0\nPrograms: zarnekstyle --root \\n\\\n qix\n", "selected: -1\nPrograms: qix\n", true},
        {"between entries of one line", "programs: maze \\n zarnekstyle \\n qix", "programs: maze \\n qix", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set to the opposite of the expected value, so the call must set it either way.
        bool removedChosen = !c.removedChosen;
        const auto removed = WithoutZarnekEntry(c.user, &removedChosen);
        ASSERT_TRUE(removed);
        EXPECT_EQ(*removed, c.expected);
        EXPECT_EQ(removedChosen, c.removedChosen);
        // The flag argument is optional; without it the call must still find nothing left to
        // remove.
        EXPECT_FALSE(WithoutZarnekEntry(*removed)) << "a second run changes nothing";
    }
    // A commented key is no list, and a quoted "zarnekstyle" name is no entry, so both give
    // nothing.
    EXPECT_FALSE(WithoutZarnekEntry("mode: one\n# programs: zarnekstyle\n")) << "no list";
    EXPECT_FALSE(WithoutZarnekEntry("programs: \"zarnekstyle\" xmatrix --root\n"));
}

// Each test gets a fresh home folder holding a defaults file. Add passes a missing defaults path
// before the real one, and the file's message then names the real one.
class XscreensaverFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps concurrent runs of the test binary apart.
        home_ = fs::temp_directory_path() / ("xscreensaver_list_" + std::to_string(getpid()));
        // Clears what an earlier run with the same id left behind.
        fs::remove_all(home_);
        fs::create_directories(home_);
        defaults_ = (home_ / "XScreenSaver").string();
        Write(defaults_, kDefaults);
    }
    void TearDown() override { fs::remove_all(home_); }

    static void Write(const fs::path& path, std::string_view text) { std::ofstream(path, std::ios::binary) << text; }
    static std::string Read(const fs::path& path) {
        std::ostringstream text;
        text << std::ifstream(path, std::ios::binary).rdbuf();
        return text.str();
    }
    // Keeps the setuid, setgid, sticky and permission bits; if stat fails, the zeroed struct gives
    // 0.
    static mode_t Mode(const fs::path& path) {
        struct stat st {};
        stat(path.c_str(), &st);
        return st.st_mode & 07777;
    }
    // Adds the entry through the file-level call, for the fixture's home folder and its defaults
    // paths.
    std::string Add() { return AddToXscreensaver(home_.string(), {(home_ / "missing").string(), defaults_}); }

    fs::path home_;
    std::string defaults_;
};

TEST_F(XscreensaverFile, MadeOnceThenLeftAlone) {
    const fs::path file = home_ / ".xscreensaver";
    EXPECT_NE(Add().find("made " + file.string() + " with the list of hacks of " + defaults_), std::string::npos);
    const std::string made = Read(file);
    EXPECT_TRUE(made.ends_with(kProgramsOfDefaults));
    // umask can only be read by setting it, so it is set to 0 and then put back.
    const mode_t mask = umask(0);
    umask(mask);
    // A made file gets 0644 less the umask; with a umask of 022, that is 0644.
    EXPECT_EQ(Mode(file), 0644 & ~mask);
    EXPECT_FALSE(fs::exists(home_ / ".xscreensaver.bak")) << "nothing was there to keep";

    // On the second run the file and its contents stay the same, and no backup is made.
    EXPECT_EQ(Add(), file.string() + " already lists zarnekstyle; nothing changed.");
    EXPECT_EQ(Read(file), made);
    EXPECT_FALSE(fs::exists(home_ / ".xscreensaver.bak"));
}

TEST_F(XscreensaverFile, ChangedFileKeepsItsModeAndABackup) {
    const fs::path file = home_ / ".xscreensaver";
    const std::string before = "timeout: 0:05:00\nprograms: \\\n qix\n";
    Write(file, before);
    // 0600 checks that the replacement and the backup both copy the old mode rather than taking a
    // default.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_NE(Add().find("(the file as it was: " + file.string() + ".bak)"), std::string::npos);
    EXPECT_EQ(Read(home_ / ".xscreensaver.bak"), before);
    EXPECT_EQ(Mode(file), 0600u);
    EXPECT_EQ(Mode(home_ / ".xscreensaver.bak"), 0600u);
    EXPECT_EQ(Read(file), *WithZarnekEntry(before, std::nullopt, ""));
    // The temporary file is written under this name and must be gone once it replaces the real
    // file.
    EXPECT_FALSE(fs::exists(home_ / ".xscreensaver.zarnekstyle-new"));
}

// Replaced whole, never rewritten where it lies: whoever holds the old file (xscreensaver reading
// it, a hard link) keeps its whole old text.
TEST_F(XscreensaverFile, ReplacedNotRewritten) {
    const fs::path file = home_ / ".xscreensaver";
    const std::string before = "programs: qix\n";
    Write(file, before);
    // "held" shares the old file's inode; it keeps the old text only if the new file is moved into
    // place rather than written over the old one.
    fs::create_hard_link(file, home_ / "held");
    Add();
    EXPECT_EQ(Read(home_ / "held"), before);
    EXPECT_EQ(Read(file), *WithZarnekEntry(before, std::nullopt, ""));
}

// The link stays a link. The file it points to gets the entry, and its backup is made beside that
// file in dotfiles.
TEST_F(XscreensaverFile, LinkedFileIsEditedWhereItLies) {
    fs::create_directories(home_ / "dotfiles");
    Write(home_ / "dotfiles" / "xscreensaver", "programs: qix\n");
    fs::create_symlink("dotfiles/xscreensaver", home_ / ".xscreensaver");
    Add();
    EXPECT_TRUE(fs::is_symlink(home_ / ".xscreensaver"));
    EXPECT_FALSE(WithZarnekEntry(Read(home_ / "dotfiles" / "xscreensaver"), std::nullopt, "")) << "listed there";
    EXPECT_TRUE(fs::exists(home_ / "dotfiles" / "xscreensaver.bak"));
}

TEST_F(XscreensaverFile, TakenOutKeepingABackup) {
    const fs::path file = home_ / ".xscreensaver";
    // Removing from a home with no file reports that nothing was listed, and creates no file.
    EXPECT_EQ(RemoveFromXscreensaver(home_.string()), file.string() + " does not list zarnekstyle; nothing changed.");
    EXPECT_FALSE(fs::exists(file)) << "no file is made to take nothing out of";

    Write(file, kChosen);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    Add();
    const std::string added = Read(file);
    EXPECT_EQ(RemoveFromXscreensaver(home_.string()),
              "took ZarnekStyle out of the list of hacks in " + file.string() + " (the file as it was: " +
                  file.string() + ".bak).");
    // Adding and then removing gives back kChosen byte for byte, and the backup holds the text
    // with the entry.
    EXPECT_EQ(Read(file), kChosen);
    EXPECT_EQ(Read(home_ / ".xscreensaver.bak"), added);
    EXPECT_EQ(Mode(file), 0600u);

    // In the added text, index 3 is deco. Setting it to 0 makes the ZarnekStyle entry itself the
    // chosen saver.
    Write(file, Replaced(added, "selected:\t3", "selected:\t0"));
    EXPECT_NE(RemoveFromXscreensaver(home_.string()).find("; it was the chosen saver: choose another in "
                                                          "xscreensaver-settings."),
              std::string::npos);
    // Removing the chosen entry sets selected to -1, and the message asks the user to choose
    // another saver.
    EXPECT_EQ(Read(file), Replaced(kChosen, "selected:\t2", "selected:\t-1"));
}

TEST_F(XscreensaverFile, UnreadableFileOrFolderIsAnError) {
    // A directory where the file should be, and a home that does not exist, both throw rather than
    // being skipped.
    fs::create_directories(home_ / ".xscreensaver");  // not a regular file
    EXPECT_THROW(Add(), XscreensaverListError);
    EXPECT_THROW(AddToXscreensaver((home_ / "no such home").string(), {defaults_}), XscreensaverListError);
}

}  // namespace
}  // namespace zarnek
