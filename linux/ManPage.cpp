/*
 * Writes the whole manual page into one stream. It starts with a fixed head: name, synopsis,
 * description and the xscreensaver steps. Each help section follows as a subsection whose rows
 * become tagged paragraphs, then come fixed exit status, files and see-also parts. Every text
 * taken from the tables or the arguments goes through Roff, while the fixed roff is written
 * already escaped.
 */
#include "linux/ManPage.h"

#include <cctype>
#include <sstream>

#include "linux/XscreensaverList.h"

namespace zarnek {
namespace {

// Text as roff prints it: a backslash as itself, the dashes of a word that begins with one (an
// option, a negative number) as minus signs and other dashes as hyphens, and no line that roff
// would take for a request.
std::string Roff(std::string_view text) {
    // Tracing "-delay -5 a-b" gives "\-delay \-5 a-b". The first two words begin with a dash, the
    // third does not, so its dash stays a hyphen.
    std::string out;
    bool dashWord = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A word starts after a space, a line end or an opening parenthesis, so "(-root)" also
        // gets a minus sign.
        const bool wordStart = i == 0 || text[i - 1] == ' ' || text[i - 1] == '\n' || text[i - 1] == '(';
        if (wordStart) dashWord = c == '-';
        // \& is a zero-width character; without it a line such as ".SH" or "'x" would be read as a
        // request.
        if ((i == 0 || text[i - 1] == '\n') && (c == '.' || c == '\'')) out += "\\&";
        if (c == '\\')
            out += "\\e";
        else if (c == '-' && dashWord)
            out += "\\-";
        else
            out += c;
    }
    return out;
}

// "-window-id ID": the option's words in bold, its argument in italics.
std::string OptionTag(std::string_view option) {
    // The first word is always bold, even without a dash, so the environment rows' variable names
    // print bold. Later words are bold when they begin with a dash, else italic: "-window-id ID"
    // gives "\fB\-window\-id\fR \fIID\fR".
    std::string out;
    bool first = true;
    while (!option.empty()) {
        const size_t space = option.find(' ');
        const std::string_view word = option.substr(0, space);
        out += first ? "" : " ";
        out += (first || word.starts_with('-') ? "\\fB" : "\\fI") + Roff(word) + "\\fR";
        first = false;
        option = space == std::string_view::npos ? std::string_view() : option.substr(space + 1);
    }
    return out;
}

}  // namespace

std::string ManPage(const std::vector<HelpSection>& sections, std::string_view version, std::string_view date) {
    std::ostringstream out;
    // The first line is a roff comment that tells man the page is UTF-8. The title line's fields
    // are name, section 6, the date, the source with its version, and the manual's name.
    out << ".\\\" -*- coding: UTF-8 -*-\n"
        << ".TH ZARNEKSTYLE 6 \"" << Roff(date) << "\" \"ZarnekStyle " << Roff(version) << "\" \"Screen savers\"\n"
        << ".SH NAME\n"
        << "zarnekstyle \\- green digital rain of falling glyphs, for xscreensaver or on its own\n"
        << ".SH SYNOPSIS\n"
        << ".B zarnekstyle\n"
        << "[\\fIOPTION\\fR]...\n"
        << ".SH DESCRIPTION\n"
        << ".B zarnekstyle\n"
        << "fills the screen with falling columns of Latin letters, digits, symbols and mirrored\n"
        << "half-width katakana. New glyphs appear highlighted and fade to green, glyphs flicker to\n"
        << "other glyphs, blank columns erase what earlier ones left, and messages fall as\n"
        << "highlighted letters. It is the rain of the Windows screen saver ZarnekStyle.scr, with\n"
        << "the same settings.\n"
        << ".PP\n"
        << "xscreensaver starts it with \\fB\\-\\-root\\fR and offers its settings in\n"
        << ".BR xscreensaver\\-settings (1).\n"
        << "On its own it opens a full-screen window. It ends at once on SIGTERM, SIGINT or SIGHUP\n"
        << "and when its window is destroyed.\n"
        << ".SS Adding it to xscreensaver\n"
        << "xscreensaver offers only the hacks in the list of the user's\n"
        << ".IR ~/.xscreensaver .\n"
        << "After installing, run once, as the user who runs xscreensaver:\n"
        << ".PP\n"
        << ".RS\n"
        << ".B zarnekstyle \\-\\-add\\-to\\-xscreensaver\n"
        << ".RE\n"
        << ".PP\n"
        << "It puts the entry\n"
        << ".PP\n"
        << ".RS\n"
        << Roff(kXscreensaverEntry) << "\n"
        << ".RE\n"
        << ".PP\n"
        << "first into that list, making the file from xscreensaver's defaults when it is missing,\n"
        << "keeps the file as it was in\n"
        << ".IR ~/.xscreensaver.bak ,\n"
        << "and leaves a list that already has an entry for zarnekstyle as it is. Then choose ZarnekStyle in\n"
        << ".BR xscreensaver\\-settings (1).\n"
        << "The saver chosen there before stays chosen.\n"
        << ".PP\n"
        << "Before removing the package, run\n"
        << ".B zarnekstyle \\-\\-remove\\-from\\-xscreensaver\n"
        << "as each of those users: it takes the entry out again, so that xscreensaver does not offer a\n"
        << "hack that is gone.\n"
        << ".SH OPTIONS\n"
        << Roff("Every option also takes the form --name, and a value also -name=VALUE.") << "\n";
    // Sections print in the order given, and a section with an empty intro gets no intro line.
    for (const HelpSection& section : sections) {
        out << ".SS " << Roff(section.Title) << "\n";
        if (!section.Intro.empty()) out << Roff(section.Intro) << "\n";
        for (const HelpRow& row : section.Rows)
            out << ".TP\n" << OptionTag(row.Option) << "\n" << Roff(row.Text) << "\n";
    }
    out << ".SH EXIT STATUS\n"
        << "0 when it was stopped, 1 after an error, which it writes to standard error: an unknown\n"
        << "option, a value that does not convert, a display or window that cannot be used.\n"
        << ".SH FILES\n"
        << ".TP\n"
        << ".I /usr/share/xscreensaver/config/zarnekstyle.xml\n"
        << "its settings as xscreensaver\\-settings shows them\n"
        << ".TP\n"
        << ".I ~/.xscreensaver\n"
        << "the user's xscreensaver settings and list of hacks\n"
        << ".SH SEE ALSO\n"
        << ".BR xscreensaver (1),\n"
        << ".BR xscreensaver\\-settings (1),\n"
        << ".BR xscreensaver\\-command (1)\n";
    return out.str();
}

}  // namespace zarnek
