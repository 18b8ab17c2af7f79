#include "linux/XscreensaverList.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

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

// The resource's value: its lines joined, after the first colon.
std::string ValueOf(const std::vector<std::string_view>& lines, Resource r) {
    std::string joined;
    for (size_t i = r.First; i < r.Last; ++i) {
        std::string_view line = lines[i];
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
        if (i + 1 < r.Last && !line.empty() && line.back() == '\\') line.remove_suffix(1);
        joined += line;
    }
    return joined.substr(joined.find(':') + 1);
}

std::string Join(const std::vector<std::string_view>& lines, size_t from, size_t to) {
    std::string text;
    for (size_t i = from; i < to; ++i) text += lines[i];
    return text;
}

// `text` with the entry put first into its `programs` resource.
std::string WithEntryFirst(std::string_view text) {
    const std::vector<std::string_view> lines = Lines(text);
    const Resource r = *FindResource(lines, "programs");
    std::string_view keyLine = lines[r.First];
    const size_t colon = keyLine.find(':');
    const std::string_view rest = Trim(keyLine.substr(colon + 1));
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
    while (!programs.empty()) {
        const size_t end = programs.find("\\n");
        std::string_view entry = Trim(programs.substr(0, end));
        programs = end == std::string_view::npos ? std::string_view() : programs.substr(end + 2);
        // [-] [visual:] ["name"] command [arguments]
        if (entry.starts_with('-')) entry = Trim(entry.substr(1));
        const std::string_view firstWord = entry.substr(0, entry.find_first_of(kBlank));
        if (firstWord.ends_with(':')) entry = Trim(entry.substr(firstWord.size()));
        if (entry.starts_with('"')) {
            const size_t quote = entry.find('"', 1);
            entry = quote == std::string_view::npos ? std::string_view() : Trim(entry.substr(quote + 1));
        }
        std::string_view command = entry.substr(0, entry.find_first_of(kBlank));
        if (const size_t slash = command.rfind('/'); slash != std::string_view::npos) command.remove_prefix(slash + 1);
        if (command == "zarnekstyle") return true;
    }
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
    if (const std::optional<Resource> r = FindResource(lines, "programs")) {
        if (ListsZarnekstyle(ValueOf(lines, *r))) return std::nullopt;
        return WithEntryFirst(*user);
    }
    // Without a list of its own the file takes the system's, which it now has to hold.
    std::string text(*user);
    if (!text.empty() && text.back() != '\n') text += '\n';
    return WithEntryFirst(text + "\n" + ProgramsOfDefaults(systemDefaults, defaultsName));
}

std::string AddToXscreensaver(const std::string& home, const std::vector<std::string>& defaultsFiles) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path file = fs::path(home) / ".xscreensaver";
    // A linked file is edited where it lies, so that the link stays.
    if (fs::is_symlink(file, ec)) {
        file = fs::canonical(file, ec);
        if (ec) throw XscreensaverListError("cannot follow the link ~/.xscreensaver: " + ec.message());
    }
    const std::string path = file.string();

    std::optional<std::string> user;
    struct stat st {};
    const bool exists = stat(path.c_str(), &st) == 0;
    if (exists) {
        user = ReadSmallFile(path);
        if (!user) throw XscreensaverListError("cannot read " + path + " (a regular file of at most 16 MiB)");
    } else if (errno != ENOENT) {
        throw XscreensaverListError("cannot read " + path + ": " + ErrnoText());
    }

    std::string defaultsName = defaultsFiles.empty() ? std::string() : defaultsFiles.front();
    std::optional<std::string> defaults;
    for (const std::string& candidate : defaultsFiles) {
        if (!fs::exists(candidate, ec)) continue;
        defaultsName = candidate;
        defaults = ReadSmallFile(candidate);
        break;
    }

    const std::optional<std::string> text = WithZarnekEntry(user, defaults, defaultsName);
    if (!text) return path + " already lists zarnekstyle; nothing changed.";
    const mode_t mode = exists ? (st.st_mode & 07777) : 0644;
    std::string backup;
    if (exists) {
        backup = path + ".bak";
        WriteFile(backup, *user, mode);
    }
    // Written aside and renamed over the file, so that xscreensaver never reads half of it.
    const std::string temporary = path + ".zarnekstyle-new";
    WriteFile(temporary, *text, mode);
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        const std::string error = ErrnoText();
        unlink(temporary.c_str());
        throw XscreensaverListError("cannot replace " + path + ": " + error);
    }
    const std::string next = "; choose it in xscreensaver-settings.";
    if (!exists) return "made " + path + " with the list of hacks of " + defaultsName + " and ZarnekStyle first in it" + next;
    return "added ZarnekStyle first to the list of hacks in " + path + " (the file as it was: " + backup + ")" + next;
}

}  // namespace zarnek
