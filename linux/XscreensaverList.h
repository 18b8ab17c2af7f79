#pragma once
// The list of hacks in the user's ~/.xscreensaver, which is all that Debian's xscreensaver offers:
// it reads no folder of extra entries, and the system's list belongs to its own package. So the
// program adds its own entry there, once, on request (--add-to-xscreensaver), and takes it out
// again before the package goes (--remove-from-xscreensaver). The saver the user chose is kept by
// its place in that list (`selected:`), so every edit moves that number with the entry it names.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zarnek {

// The entry as xscreensaver 6 reads it: the name its settings show, then the command.
inline constexpr std::string_view kXscreensaverEntry = "\"ZarnekStyle\" zarnekstyle --root";

// A list that cannot be read or written; the text says which file and why.
class XscreensaverListError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// True when the `programs` value (the text after "programs:", continuations joined) holds an entry
// that starts zarnekstyle, enabled or not.
bool ListsZarnekstyle(std::string_view programs);

// The user's file with the entry first in its list and `selected:` still on the saver it named;
// nothing when the list already starts zarnekstyle. `user` is the file's text, or nothing when there is no file; a file without a list
// gets the one of `systemDefaults` (xscreensaver's app-defaults text, "*programs:"), as does a new
// file. Raises XscreensaverListError when a list is needed and the defaults hold none.
std::optional<std::string> WithZarnekEntry(std::optional<std::string_view> user,
                                           std::optional<std::string_view> systemDefaults,
                                           std::string_view defaultsName);

// The user's file without the entries that start zarnekstyle, `selected:` on the saver it named or,
// when that was zarnekstyle, on none (-1: xscreensaver then picks one at random); nothing when the
// list has no such entry. `removedChosen` tells whether zarnekstyle was the chosen saver.
std::optional<std::string> WithoutZarnekEntry(std::string_view user, bool* removedChosen = nullptr);

// Adds the entry to `home`/.xscreensaver, keeping the file as it was in .xscreensaver.bak, and
// returns what it did in a sentence. The defaults are read from the first of `defaultsFiles` that
// exists. Raises XscreensaverListError.
std::string AddToXscreensaver(const std::string& home, const std::vector<std::string>& defaultsFiles);

// Takes the entry out of `home`/.xscreensaver in the same way, and says what it did. Raises
// XscreensaverListError.
std::string RemoveFromXscreensaver(const std::string& home);

}  // namespace zarnek
