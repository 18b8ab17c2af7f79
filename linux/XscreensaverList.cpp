#include "linux/XscreensaverList.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <functional>

#include "linux/Options.h"

namespace zarnek {
namespace {

constexpr std::string_view kBlank = " \t\r\n";
// Where the entry goes, as xscreensaver-settings writes its entries.
constexpr std::string_view kEntryIndent = "\t\t\t\t";
constexpr std::string_view kEntryEnd = "\t    \\n\\\n";  // the entry's end, and the line's continuation

std::string_view Trim(std::string_view s) {
    const size_t first = s.find_first_not_of(kBlank);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(kBlank) - first + 1);
}

// The text's lines, each with its line end.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t lf = text.find('\n');
        const size_t length = lf == std::string_view::npos ? text.size() : lf + 1;
        lines.push_back(text.substr(0, length));
        text.remove_prefix(length);
    }
    return lines;
}

// A backslash before the line end joins the next line to this one, as in any resource file.
bool Continues(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    return !line.empty() && line.back() == '\\';
}

// The lines [First, Last) of one resource.
struct Resource {
    size_t First, Last;
};

// The resource whose name is `name` (letter case aside, as xscreensaver reads its file).
std::optional<Resource> FindResource(const std::vector<std::string_view>& lines, std::string_view name) {
    for (size_t i = 0; i < lines.size();) {
        size_t last = i;
        while (Continues(lines[last]) && last + 1 < lines.size()) ++last;
        const std::string_view line = Trim(lines[i]);
        const size_t colon = line.find(':');
        if (!line.empty() && line[0] != '#' && line[0] != '!' && colon != std::string_view::npos) {
            const std::string_view key = Trim(line.substr(0, colon));
            if (key.size() == name.size() && strncasecmp(key.data(), name.data(), key.size()) == 0)
                return Resource{i, last + 1};
        }
        i = last + 1;
    }
    return std::nullopt;
}

std::string Join(const std::vector<std::string_view>& lines, size_t from, size_t to) {
    std::string text;
    for (size_t i = from; i < to; ++i) text += lines[i];
    return text;
}

// One entry of a `programs` value as xscreensaver splits it: at each "\\n" escape, after the
// continuations (a backslash before the line end) are joined and the other escapes read.
struct Entry {
    size_t Begin, End;  // in the resource's text: the entry and its separator with the continuation after it
    size_t Content;     // where its first character other than a blank lies (End when none)
    std::string Text;   // as xscreensaver reads it
    bool Blank() const { return Text.find_first_not_of(" \t\r") == std::string::npos; }
};

// The entries of the value that starts at `from` in `text` (one resource, its lines joined by their
// line ends). xscreensaver skips blank entries: they have no place in the list.
std::vector<Entry> Entries(std::string_view text, size_t from) {
    std::vector<Entry> entries;
    Entry entry{from, from, std::string_view::npos, {}};
    size_t i = from;
    const auto close = [&](size_t end) {
        entry.End = end;
        if (entry.Content == std::string_view::npos) entry.Content = end;
        entries.push_back(std::move(entry));
        entry = Entry{end, end, std::string_view::npos, {}};
    };
    const auto content = [&](size_t at, char c) {
        if (entry.Content == std::string_view::npos && c != ' ' && c != '\t') entry.Content = at;
        entry.Text += c;
    };
    while (i < text.size() && text[i] != '\n') {
        if (text[i] != '\\' || i + 1 == text.size()) {
            content(i, text[i]);
            ++i;
        } else if (const size_t lineEnd = text.find_first_not_of('\r', i + 1);
                   lineEnd != std::string_view::npos && text[lineEnd] == '\n') {
            i = lineEnd + 1;  // a continuation, as Continues() reads it: the next line goes on this one
        } else if (text[i + 1] == 'n') {
            i += 2;
            if (text.substr(i, 2) == "\\\n") i += 2;
            close(i);
        } else {
            content(i, text[i + 1]);
            i += 2;
        }
    }
    close(i);
    std::erase_if(entries, [](const Entry& e) { return e.Blank(); });
    return entries;
}

// True when the entry starts zarnekstyle: [-] [visual:] ["name"] command [arguments].
bool StartsZarnekstyle(std::string_view entry) {
    entry = Trim(entry);
    if (entry.starts_with('-')) entry = Trim(entry.substr(1));
    const std::string_view firstWord = entry.substr(0, entry.find_first_of(kBlank));
    if (firstWord.ends_with(':')) entry = Trim(entry.substr(firstWord.size()));
    if (entry.starts_with('"')) {
        const size_t quote = entry.find('"', 1);
        entry = quote == std::string_view::npos ? std::string_view() : Trim(entry.substr(quote + 1));
    }
    std::string_view command = entry.substr(0, entry.find_first_of(kBlank));
    if (const size_t slash = command.rfind('/'); slash != std::string_view::npos) command.remove_prefix(slash + 1);
    return command == "zarnekstyle";
}

// `selected:`, the place in the list of the saver that mode "one" shows (-1 or missing: none).
// Nothing when the file has no such number (xscreensaver reads an int), which then stays as it is.
std::optional<long> Selected(const std::vector<std::string_view>& lines, std::optional<Resource>* where) {
    *where = FindResource(lines, "selected");
    if (!*where) return std::nullopt;
    std::string value = Join(lines, (*where)->First, (*where)->Last);
    value = std::string(Trim(std::string_view(value).substr(value.find(':') + 1)));
    int number = 0;
    const char* end = value.data() + value.size();
    const auto [stop, error] = std::from_chars(value.data(), end, number);
    if (value.empty() || error != std::errc() || stop != end) return std::nullopt;
    return number;
}

// `text` with `selected:` moved by `move` (the old place in, the new one out); -1, and a number
// that is no int, are left as they are.
std::string WithSelectedMoved(const std::string& text, const std::function<long(long)>& move) {
    const std::vector<std::string_view> lines = Lines(text);
    std::optional<Resource> r;
    const std::optional<long> selected = Selected(lines, &r);
    if (!selected || *selected < 0) return text;
    const long moved = move(*selected);
    if (moved == *selected) return text;
    const std::string_view keyLine = lines[r->First];
    const size_t colon = keyLine.find(':');
    const size_t value = keyLine.find_first_not_of(" \t", colon + 1);
    const std::string_view before = keyLine.substr(0, value == std::string_view::npos ? colon + 1 : value);
    return Join(lines, 0, r->First) + std::string(before) + std::to_string(moved) + "\n" +
           Join(lines, r->Last, lines.size());
}

// How many entries the `programs` resource of `text` has.
size_t ListLength(std::string_view text) {
    const std::vector<std::string_view> lines = Lines(text);
    const std::optional<Resource> r = FindResource(lines, "programs");
    if (!r) return 0;
    const std::string list = Join(lines, r->First, r->Last);
    return Entries(list, list.find(':') + 1).size();
}

// `text` with the entry put first into its `programs` resource.
std::string WithEntryFirst(std::string_view text) {
    const std::vector<std::string_view> lines = Lines(text);
    const Resource r = *FindResource(lines, "programs");
    std::string_view keyLine = lines[r.First];
    const size_t colon = keyLine.find(':');
    // What follows the key on its line, without the blanks before it and the line end: a blank at
    // its end stays, as a backslash before a blank continues no line.
    std::string_view rest = keyLine.substr(colon + 1);
    while (!rest.empty() && (rest.back() == '\n' || rest.back() == '\r')) rest.remove_suffix(1);
    const size_t first = rest.find_first_not_of(" \t");
    rest = first == std::string_view::npos ? std::string_view() : rest.substr(first);
    const std::string entry = std::string(kEntryIndent) + std::string(kXscreensaverEntry);

    std::string result = Join(lines, 0, r.First);
    if (rest == "\\") {
        // The usual form: the key alone on its line, every entry on a line of its own below.
        result += keyLine;
        if (result.back() != '\n') result += '\n';
        result += entry + std::string(kEntryEnd);
    } else {
        result += std::string(keyLine.substr(0, colon + 1)) + "\t\\\n" + entry;
        if (rest.empty())
            result += "\n";
        else
            result += std::string(kEntryEnd) + std::string(kEntryIndent) + std::string(rest) + "\n";
    }
    return result + Join(lines, r.First + 1, lines.size());
}

// The system's list as a resource of the user's file ("programs:" without the app-defaults' '*').
std::string ProgramsOfDefaults(std::optional<std::string_view> defaults, std::string_view defaultsName) {
    if (!defaults)
        throw XscreensaverListError("no list of hacks to start from: " + std::string(defaultsName) +
                                    " cannot be read (is xscreensaver installed?)");
    const std::vector<std::string_view> lines = Lines(*defaults);
    const std::optional<Resource> r = FindResource(lines, "*programs");
    if (!r) throw XscreensaverListError(std::string(defaultsName) + " holds no list of hacks (*programs)");
    std::string text = Join(lines, r->First, r->Last);
    text.erase(0, text.find(':'));
    text.insert(0, "programs");
    if (text.back() != '\n') text += '\n';
    return text;
}

std::string ErrnoText() { return std::strerror(errno); }

// Writes the whole text to `path`, giving a new file `mode`.
void WriteFile(const std::string& path, std::string_view text, mode_t mode) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) throw XscreensaverListError("cannot write " + path + ": " + ErrnoText());
    bool ok = fchmod(fd, mode) == 0;
    while (ok && !text.empty()) {
        const ssize_t n = write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) text.remove_prefix(static_cast<size_t>(n));
    }
    ok = ok && fsync(fd) == 0;
    const std::string error = ErrnoText();
    if (close(fd) != 0) ok = false;
    if (!ok) throw XscreensaverListError("cannot write " + path + ": " + error);
}

}  // namespace

bool ListsZarnekstyle(std::string_view programs) {
    for (const Entry& e : Entries(programs, 0))
        if (StartsZarnekstyle(e.Text)) return true;
    return false;
}

std::optional<std::string> WithZarnekEntry(std::optional<std::string_view> user,
                                           std::optional<std::string_view> systemDefaults,
                                           std::string_view defaultsName) {
    if (!user) {
        return WithEntryFirst("# XScreenSaver Preferences File\n"
                              "# Made by zarnekstyle --add-to-xscreensaver with the list of hacks of\n# " +
                              std::string(defaultsName) +
                              "; xscreensaver takes every other setting from there.\n\n" +
                              ProgramsOfDefaults(systemDefaults, defaultsName));
    }
    const std::vector<std::string_view> lines = Lines(*user);
    std::string text;
    if (const std::optional<Resource> r = FindResource(lines, "programs")) {
        const std::string list = Join(lines, r->First, r->Last);
        if (ListsZarnekstyle(std::string_view(list).substr(list.find(':') + 1))) return std::nullopt;
        text = WithEntryFirst(*user);
    } else {
        // Without a list of its own the file takes the system's, which it now has to hold; a chosen
        // saver's place was one in that list.
        text = *user;
        if (!text.empty() && text.back() != '\n') text += '\n';
        text = WithEntryFirst(text + "\n" + ProgramsOfDefaults(systemDefaults, defaultsName));
    }
    // Every saver moved one place down. A place past the list stays past it, the one just past it
    // too, which the entry would otherwise make the last saver's.
    const long length = static_cast<long>(ListLength(text));
    return WithSelectedMoved(text, [&](long selected) { return selected < length ? selected + 1 : selected; });
}

std::optional<std::string> WithoutZarnekEntry(std::string_view user, bool* removedChosen) {
    if (removedChosen) *removedChosen = false;
    const std::vector<std::string_view> lines = Lines(user);
    const std::optional<Resource> r = FindResource(lines, "programs");
    if (!r) return std::nullopt;
    const std::string list = Join(lines, r->First, r->Last);
    const std::vector<Entry> entries = Entries(list, list.find(':') + 1);
    std::vector<size_t> removed;
    for (size_t i = 0; i < entries.size(); ++i)
        if (StartsZarnekstyle(entries[i].Text)) removed.push_back(i);
    if (removed.empty()) return std::nullopt;

    // Each entry goes with its separator and the continuation after it. One that begins on a line
    // of its own goes from that line's start, leaving the lines around it whole. The list's own
    // line end stays, so that a continuation left before it joins no other resource to the list.
    std::string kept;
    size_t from = 0;
    for (size_t index : removed) {
        const Entry& e = entries[index];
        size_t begin = e.Begin;
        if (const size_t lineEnd = list.rfind('\n', e.Content); lineEnd != std::string::npos && lineEnd >= begin)
            begin = lineEnd + 1;
        kept += list.substr(from, begin - from);
        from = e.End;
    }
    kept += list.substr(from);

    std::string text = Join(lines, 0, r->First) + kept + Join(lines, r->Last, lines.size());
    return WithSelectedMoved(text, [&](long selected) {
        if (selected >= static_cast<long>(entries.size())) return selected;  // past the list, and after
        long moved = selected;
        for (size_t index : removed) {
            if (static_cast<long>(index) == selected) {
                if (removedChosen) *removedChosen = true;
                return -1L;
            }
            if (static_cast<long>(index) < selected) --moved;
        }
        return moved;
    });
}

namespace {

// The user's ~/.xscreensaver: where it lies (a linked file is edited where it lies, so that the
// link stays), its text (nothing when there is none) and its mode.
struct UserFile {
    std::string Path;
    std::optional<std::string> Text;
    mode_t Mode = 0644;
};

UserFile ReadUserFile(const std::string& home) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path file = fs::path(home) / ".xscreensaver";
    if (fs::is_symlink(file, ec)) {
        file = fs::canonical(file, ec);
        if (ec) throw XscreensaverListError("cannot follow the link ~/.xscreensaver: " + ec.message());
    }
    UserFile user{file.string(), std::nullopt};
    struct stat st {};
    if (stat(user.Path.c_str(), &st) == 0) {
        user.Text = ReadSmallFile(user.Path);
        if (!user.Text) throw XscreensaverListError("cannot read " + user.Path + " (a regular file of at most 16 MiB)");
        user.Mode = st.st_mode & 07777;
    } else if (errno != ENOENT) {
        throw XscreensaverListError("cannot read " + user.Path + ": " + ErrnoText());
    }
    return user;
}

// Replaces the user's file with `text`, keeping the old one in .bak; returns the backup's path,
// empty when there was no file.
std::string Replace(const UserFile& user, const std::string& text) {
    std::string backup;
    if (user.Text) {
        backup = user.Path + ".bak";
        WriteFile(backup, *user.Text, user.Mode);
    }
    // Written aside and renamed over the file, so that xscreensaver never reads half of it.
    const std::string temporary = user.Path + ".zarnekstyle-new";
    WriteFile(temporary, text, user.Mode);
    if (rename(temporary.c_str(), user.Path.c_str()) != 0) {
        const std::string error = ErrnoText();
        unlink(temporary.c_str());
        throw XscreensaverListError("cannot replace " + user.Path + ": " + error);
    }
    return backup;
}

}  // namespace

std::string AddToXscreensaver(const std::string& home, const std::vector<std::string>& defaultsFiles) {
    const UserFile user = ReadUserFile(home);
    std::string defaultsName = defaultsFiles.empty() ? std::string() : defaultsFiles.front();
    std::optional<std::string> defaults;
    for (const std::string& candidate : defaultsFiles) {
        std::error_code ec;
        if (!std::filesystem::exists(candidate, ec)) continue;
        defaultsName = candidate;
        defaults = ReadSmallFile(candidate);
        break;
    }

    const std::optional<std::string> text = WithZarnekEntry(user.Text, defaults, defaultsName);
    if (!text) return user.Path + " already lists zarnekstyle; nothing changed.";
    const std::string backup = Replace(user, *text);
    const std::string next = "; choose it in xscreensaver-settings.";
    if (backup.empty())
        return "made " + user.Path + " with the list of hacks of " + defaultsName + " and ZarnekStyle first in it" + next;
    return "added ZarnekStyle first to the list of hacks in " + user.Path + " (the file as it was: " + backup + ")" +
           next;
}

std::string RemoveFromXscreensaver(const std::string& home) {
    const UserFile user = ReadUserFile(home);
    bool removedChosen = false;
    const std::optional<std::string> text =
        user.Text ? WithoutZarnekEntry(*user.Text, &removedChosen) : std::nullopt;
    if (!text) return user.Path + " does not list zarnekstyle; nothing changed.";
    const std::string backup = Replace(user, *text);
    std::string said = "took ZarnekStyle out of the list of hacks in " + user.Path + " (the file as it was: " + backup + ")";
    if (removedChosen) said += "; it was the chosen saver: choose another in xscreensaver-settings";
    return said + ".";
}

}  // namespace zarnek
