#pragma once
// The list of hacks in the user's ~/.xscreensaver, which is all that Debian's xscreensaver offers:
// it reads no folder of extra entries, and the system's list belongs to its own package. So the
// program adds its own entry there, once, on request (--add-to-xscreensaver).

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

// The user's file with the entry first in its list; nothing when the list already starts
// zarnekstyle. `user` is the file's text, or nothing when there is no file; a file without a list
// gets the one of `systemDefaults` (xscreensaver's app-defaults text, "*programs:"), as does a new
// file. Raises XscreensaverListError when a list is needed and the defaults hold none.
std::optional<std::string> WithZarnekEntry(std::optional<std::string_view> user,
                                           std::optional<std::string_view> systemDefaults,
                                           std::string_view defaultsName);

// Adds the entry to `home`/.xscreensaver, keeping the file as it was in .xscreensaver.bak, and
// returns what it did in a sentence. The defaults are read from the first of `defaultsFiles` that
// exists. Raises XscreensaverListError.
std::string AddToXscreensaver(const std::string& home, const std::vector<std::string>& defaultsFiles);

}  // namespace zarnek
