/*
 * Reads the screen saver's command line in steps: ArgumentText drops the program path, ModeOf
 * picks the mode from the first two characters left, and for a preview PreviewHandleValue reads
 * the parent handle after them.
 */
#include "common/CommandLine.h"

#include <cmath>
#include <cwctype>

namespace zarnek {

std::wstring_view ArgumentText(std::wstring_view cmd) {
    size_t i = 0;
    while (i < cmd.size() && (cmd[i] == L' ' || cmd[i] == L'\t')) ++i;
    // A quoted path runs to the next quote, so blanks inside it stay in the path; without a
    // closing quote the whole line is path and nothing is left.
    if (i < cmd.size() && cmd[i] == L'"') {
        size_t close = cmd.find(L'"', i + 1);
        i = close == cmd.npos ? cmd.size() : close + 1;
    } else {
        while (i < cmd.size() && cmd[i] != L' ' && cmd[i] != L'\t') ++i;
    }
    while (i < cmd.size() && (cmd[i] == L' ' || cmd[i] == L'\t')) ++i;
    return cmd.substr(i);
}

StartMode ModeOf(std::wstring_view args) {
    std::wstring word;
    for (wchar_t c : args.substr(0, 2)) word += static_cast<wchar_t>(std::towupper(c));
    if (word == L"/A") return StartMode::Password;
    if (word == L"/C" || word.empty()) return StartMode::Settings;
    if (word == L"/P") return StartMode::Preview;
    return StartMode::FullScreen;
}

int64_t PreviewHandleValue(std::wstring_view args) {
    // Skips the two-character switch, so "/P 1234" is read from " 1234".
    std::wstring_view t = args.size() > 2 ? args.substr(2) : std::wstring_view();
    size_t i = 0;
    while (i < t.size() && (t[i] == L' ' || t[i] == L'\t')) ++i;
    bool negative = false;
    if (i < t.size() && (t[i] == L'-' || t[i] == L'+')) negative = t[i++] == L'-';
    double value = 0;
    bool any = false;
    for (; i < t.size() && t[i] >= L'0' && t[i] <= L'9'; ++i, any = true) value = value * 10 + (t[i] - L'0');
    if (i < t.size() && t[i] == L'.') {
        double scale = 0.1;
        for (++i; i < t.size() && t[i] >= L'0' && t[i] <= L'9'; ++i, any = true, scale /= 10)
            value += (t[i] - L'0') * scale;
    }
    if (!any) return 0;
    if (negative) value = -value;
    // Window handles carry 32 significant bits; anything beyond names no window.
    if (!(std::fabs(value) <= 4294967295.0)) return 0;
    // Under the default rounding mode nearbyint turns 12.5 into 12 and 13.5 into 14.
    return static_cast<int64_t>(std::nearbyint(value));
}

}  // namespace zarnek
