// A seeded sweep of random stored settings and command lines against the real .scr. Every start
// must end within a time limit in one of the program's own ways: a key in the running saver, one
// of its message boxes, the settings dialog closed by its close button, or a preview whose host
// closes. No crash exit code, no hang, and the store stays as it was unless the dialog stored it.
//
// ZARNEK_SWEEP_COUNT (default 12) and ZARNEK_SWEEP_SEED (default 1) choose the starts; start i
// of a seed is the same configuration every time. tools/windows/wine_sweep.sh runs a long sweep.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>
#include <sstream>

#include "Harness.h"
#include "common/CommandLine.h"
#include "common/DialogLayout.h"
#include "common/GlyphCodes.h"
#include "common/LetterColors.h"
#include "common/MessageTexts.h"
#include "common/Settings.h"
#include "windows/RegistryStore.h"
#include "windows/SSForm.h"
#include "windows/SettingForm.h"
#include "windows/WideText.h"

namespace zarnek::testing {
namespace {

// Polling stops at this limit, measured from the start with GetTickCount. Unsigned subtraction
// keeps the elapsed time right across a tick-count wraparound.
constexpr DWORD kTimeLimitMs = 60000;  // a start under a loaded Wine takes seconds, a hang forever

// Writes the value's bytes under its own registry type into the section's key. This lets REG_DWORD
// and REG_BINARY values reach the store as well as text.
void WriteRaw(const std::wstring& section, const std::wstring& name, const RawValue& v) {
    RegSetKeyValueW(HKEY_CURRENT_USER, SectionPath(section).c_str(), name.c_str(), v.type, v.data.data(),
                    static_cast<DWORD>(v.data.size()));
}

// The byte count includes the terminating null, so "True" becomes (4 + 1) * 2 = 10 bytes, and a
// later read as a wide string stops at the end.
RawValue Text(const std::wstring& text) {
    const BYTE* p = reinterpret_cast<const BYTE*>(text.c_str());
    return {REG_SZ, std::vector<BYTE>(p, p + (text.size() + 1) * sizeof(wchar_t))};
}

// The values the dialog can store for a setting: its scroll bar's or list's range, or for
// Character the masks that its four buttons make.
// A text setting has no range: `text` names it.
struct KeyRange {
    // The setting's key in wide form, as it is stored in the Settings section.
    std::wstring key;
    int low = 0, high = 0;
    bool flag, text;
    explicit KeyRange(const SettingDescription& d) : key(Widen(d.Key)), flag(d.IsFlag()), text(d.IsText()) {
        if (text) return;
        // A setting without a control gets 0..15, every mask its four one-bit buttons can form.
        // Text settings keep 0..0.
        low = d.Control.empty() ? 0 : FindControl(std::string(d.Control)).Min;
        high = d.Control.empty() ? 15 : FindControl(std::string(d.Control)).Max;
    }
};

// One start: what is stored, and the command line.
class Configuration {
public:
    // The same seed always draws the same sequence, so a start can be repeated from its seed
    // alone. The constructor's order of draws (odd share, settings, messages, command line) is
    // part of that sequence: reordering them changes every configuration.
    explicit Configuration(uint32_t seed) : rnd_(seed) {
        // From all values in their classes to half of them odd, so that runs, dialogs and
        // conversion errors all come up.
        const double odd = Pick<double>({0.0, 0.0, 0.03, 0.1, 0.5});
        for (const SettingDescription& d : kSettings) {
            const KeyRange k(d);
            // Each setting is left out with odds 1 in 5, so the program's default for it is
            // exercised.
            if (Chance(0.2)) continue;  // absent: the default
            settings.emplace_back(k.key, Chance(odd) ? OddValue() : Plain(k));
        }
        MakeMessages();
        MakeCommandLine();
    }

    std::vector<std::pair<std::wstring, RawValue>> settings, messages;
    std::wstring arguments;  // "%HOST%" stands for a preview host's handle
    int hostWidth = 0, hostHeight = 0;

    // A one-line account printed with a fault, enough to see what the start stored.
    std::wstring Describe() const {
        std::wstringstream out;
        // The arguments are cut to 80 characters, because the noise command line can run to 4000.
        out << L"args [" << arguments.substr(0, 80) << L"]";
        for (auto& [key, v] : settings) {
            out << L" " << key << L"=";
            // Text values are read back up to their null terminator, which Text always writes, and
            // cut to 40 characters. Other types show only their type and size.
            if (v.type == REG_SZ)
                out << L"\"" << std::wstring(reinterpret_cast<const wchar_t*>(v.data.data())).substr(0, 40) << L"\"";
            else
                out << L"<type " << v.type << L", " << v.data.size() << L" bytes>";
        }
        out << L" messages " << messages.size();
        return out.str();
    }

private:
    bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rnd_) < p; }
    int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rnd_); }
    template <typename T>
    T Pick(std::initializer_list<T> items) {
        // Between is inclusive at both ends, hence size - 1. With four items the index is 0..3.
        return items.begin()[Between(0, static_cast<int>(items.size()) - 1)];
    }

    // What the dialog stores, or a plain number just outside its range.
    RawValue Plain(const KeyRange& k) {
        // Four spellings of the flag words, two of them in a case the dialog does not write.
        if (k.flag) return Text(Pick<const wchar_t*>({L"True", L"False", L"true", L"FALSE"}));
        if (k.text && k.key == L"LetterColor") return Text(Pick<const wchar_t*>({L"", L"#FFB000", L"#4090ff", L"green"}));
        if (k.text) return Text(Pick<const wchar_t*>({L"", L"01", L"\u0416\u6F22\uFF71 x", L"\t"}));
        // One draw in ten is just outside the range. For 4..32 it picks 3 or 33.
        int v = Chance(0.9) ? Between(k.low, k.high) : Pick({k.low - 1, k.high + 1});
        return Text(std::to_wstring(v));
    }

    RawValue OddValue() {
        // Ten kinds with equal odds: blanks, signs and spacing, decimals and exponents, 32-bit
        // edges, words and other digit forms, DWORD, binary, huge zero-padded number, huge filler,
        // and a random 32-bit integer.
        switch (Between(0, 9)) {
            case 0: return Text(Pick<const wchar_t*>({L"", L" ", L"\t", L"   "}));
            case 1: return Text(Pick<const wchar_t*>({L" 12 ", L"\t5", L"+5", L"-5", L"--5", L"+-3", L"-0", L"- 4"}));
            case 2:
                return Text(Pick<const wchar_t*>({L"1e2", L"1E-2", L"2.5e1", L"1e400", L"1e-400", L"1e", L"-1e9",
                                                  L".5", L"5.", L"2.5", L"3.5"}));
            case 3:
                return Text(Pick<const wchar_t*>({L"2147483647", L"-2147483648", L"2147483648", L"-2147483649",
                                                  L"4294967295", L"2147483647.5", L"-2147483648.5",
                                                  L"99999999999999999999", L"1e38", L"3.5e38"}));
            case 4:
                return Text(Pick<const wchar_t*>({L"abc", L"True", L"False", L"nan", L"inf", L"-inf", L"0x10",
                                                  L"1,5", L"\uFF11\uFF12", L"12abc", L"\u30C6\u30B9\u30C8"}));
            case 5: {
                // The DWORD's four bytes are copied in the machine's own byte order, which is how
                // REG_DWORD stores them.
                uint32_t d = Pick<uint32_t>({0u, 1u, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 16u, 100u});
                const BYTE* p = reinterpret_cast<const BYTE*>(&d);
                return {REG_DWORD, std::vector<BYTE>(p, p + 4)};
            }
            case 6: {
                // Zero to nine random bytes, so an empty binary value also occurs.
                std::vector<BYTE> bytes(static_cast<size_t>(Between(0, 9)));
                for (BYTE& b : bytes) b = static_cast<BYTE>(Between(0, 255));
                return {REG_BINARY, bytes};
            }
            // 1000..20000 zeros followed by a 7: a number that is small once its leading zeros go,
            // yet very long as text.
            case 7: return Text(std::wstring(static_cast<size_t>(Between(1000, 20000)), L'0') + L"7");
            case 8: return Text(std::wstring(static_cast<size_t>(Between(1000, 20000)), Pick({L'9', L'x', L' '})));
            // Any 32-bit value, negative ones included, as decimal text.
            default: return Text(std::to_wstring(static_cast<int32_t>(rnd_())));
        }
    }

    void MakeMessages() {
        // Six cases with equal odds. Case 0 leaves the Messages section absent altogether, which
        // differs from an empty line.
        switch (Between(0, 5)) {
            case 0: return;  // no section
            case 1:          // a few lines as the dialog writes them, some not shown
                messages.emplace_back(L"dummy", Text(L"dummy"));
                for (int i = 0, n = Between(1, 6); i < n; ++i)
                    messages.emplace_back(L"msg" + std::to_wstring(i),
                                          Text(Pick<const wchar_t*>({L"HELLO", L"", L"tab\there", L"\u65E5\u672C",
                                                                     L"\uFF71\uFF72", L"a b c 1 2 3 !?"})));
                return;
            case 2:  // thousands of lines
                // Between 1000 and 5000 values named msg0, msg1, and so on, each with its own
                // text.
                for (int i = 0, n = Between(1000, 5000); i < n; ++i)
                    messages.emplace_back(L"msg" + std::to_wstring(i), Text(L"LINE " + std::to_wstring(i)));
                return;
            case 3:  // a very long line
                messages.emplace_back(L"msg0", Text(std::wstring(static_cast<size_t>(Between(1000, 30000)), L'Z')));
                return;
            case 4:  // names and types that are passed over
                // Each entry here differs from the msgN text form the program reads: the case of
                // the name, its length, a non-digit suffix, or a non-text type.
                messages.emplace_back(L"MSG1", Text(L"upper"));
                messages.emplace_back(L"ms", Text(L"short"));
                messages.emplace_back(L"msgX", Text(L"taken"));
                messages.emplace_back(L"msg2", RawValue{REG_DWORD, {1, 0, 0, 0}});
                messages.emplace_back(L"msg3", RawValue{REG_BINARY, {65, 66}});
                return;
            default:
                messages.emplace_back(L"msg0", Text(L""));
                return;
        }
    }

    void MakeCommandLine() {
        // Weights over ten: run forms 3, configure 1, /a 1, preview with a host 2, odd preview 2
        // counting noise's share as 2. In detail: cases 0–2, case 3, case 4, cases 5–6, case 7,
        // and the default with 8–9.
        switch (Between(0, 9)) {
            case 0: case 1: case 2:
                arguments = Pick<const wchar_t*>({L"/s", L"/S", L"-s", L"/x", L"s", L"/s 1234", L"/"});
                return;
            case 3: arguments = Pick<const wchar_t*>({L"", L"/c", L"/C:1234", L"/c 0"}); return;
            case 4: arguments = Pick<const wchar_t*>({L"/a", L"/A 1234"}); return;
            case 5: case 6:
                arguments = Pick<const wchar_t*>({L"/p %HOST%", L"/P%HOST%", L"/p   %HOST%.4"});
                // A width or height of 0 gives the preview an empty host window.
                hostWidth = Between(0, 400);
                hostHeight = Between(0, 300);
                return;
            case 7:
                arguments = Pick<const wchar_t*>({L"/p:%HOST%", L"/p abc", L"/p 99999999999999999999", L"/p -5",
                                                  L"/p"});
                // "/p:%HOST%" here also contains the placeholder, so StartOnce makes a 200 x 150
                // host for it. The other forms in this case get no host.
                hostWidth = 200;
                hostHeight = 150;
                return;
            default: {  // noise
                arguments.clear();
                // One start in five gets up to 4000 characters, the rest up to 30. Four in five
                // characters are printable ASCII, and the others lie in 0xA0..0x7FF.
                for (int i = 0, n = Between(1, Chance(0.2) ? 4000 : 30); i < n; ++i)
                    arguments += static_cast<wchar_t>(Chance(0.8) ? Between(32, 126) : Between(0xA0, 0x7FF));
                return;
            }
        }
    }

    std::mt19937 rnd_;
};

enum class Outcome { KeyEndedRun, ConversionBox, InitSSBox, PasswordBox, DialogClosed, HostClosed, EndedQuietly };
// The name doubles as the key of the summary counts.
const char* Name(Outcome o) {
    switch (o) {
        case Outcome::KeyEndedRun: return "saver ended by a key";
        case Outcome::ConversionBox: return "conversion error box";
        case Outcome::InitSSBox: return "\"Error - InitSS\" box";
        case Outcome::PasswordBox: return "/a answer box";
        case Outcome::DialogClosed: return "dialog closed by its close button";
        case Outcome::HostClosed: return "preview ended by closing its host";
        case Outcome::EndedQuietly: return "ended at once without a window (preview of no window)";
    }
    return "?";
}

struct Result {
    std::optional<Outcome> outcome;
    std::string fault;  // empty when the start ended as it may
    std::string detail; // the error box's description
};

// Exit codes 0 and 1 are both accepted ends. A code above 1, or no exit within `ms`, becomes the
// fault text and returns false.
bool ExitedCleanly(SaverProcess& saver, DWORD ms, std::string& fault) {
    auto code = saver.WaitForExit(ms);
    if (!code) {
        fault = "still running after it should have ended";
        return false;
    }
    if (*code > 1) {
        char text[64];
        std::snprintf(text, sizeof text, "exit code 0x%lX", static_cast<unsigned long>(*code));
        fault = text;
        return false;
    }
    return true;
}

// The settings as the dialog stores them: every key, as text that converts to a value the
// dialog offers.
std::string CheckStoredByDialog() {
    // Each setting must be present after the dialog closes. Flags must be exactly "True" or
    // "False", and numbers must lie within the control's range. For LetterColor and OwnLetters,
    // their own check replaces the numeric one.
    for (const SettingDescription& d : kSettings) {
        const KeyRange k(d);
        auto v = ReadSetting(L"Settings", k.key);
        if (!v) return "the dialog did not store " + Narrow(k.key);
        const auto number = ParseInteger(Narrow(*v));
        // For a range of 4..32, "16" converts while "33" or "x" does not.
        bool converts = k.flag ? (*v == L"True" || *v == L"False") : number && *number >= k.low && *number <= k.high;
        if (k.text && k.key == L"LetterColor") converts = v->empty() || ParseRgb(Narrow(*v));
        if (k.text && k.key == L"OwnLetters") converts = IsPrintableUtf8(Narrow(*v));
        if (!converts) return "the dialog stored " + Narrow(k.key) + " = " + Narrow(*v);
    }
    return {};
}

Result StartOnce(const Configuration& c) {
    // The store is emptied first, so the snapshots hold exactly this configuration and nothing
    // left by the start before.
    ClearStore();
    for (auto& [key, v] : c.settings) WriteRaw(L"Settings", key, v);
    for (auto& [key, v] : c.messages) WriteRaw(L"Messages", key, v);
    const RawSection settingsBefore = RawSnapshot(L"Settings"), messagesBefore = RawSnapshot(L"Messages");

    std::optional<TestWindow> host;
    std::wstring arguments = c.arguments;
    // The six characters of "%HOST%" are replaced with the host handle as a decimal number. The
    // host sits at (50, 50) with the configured size.
    if (size_t at = arguments.find(L"%HOST%"); at != std::wstring::npos) {
        host.emplace(L"SweepHost", L"host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN,
                     RECT{50, 50, 50 + c.hostWidth, 50 + c.hostHeight});
        arguments.replace(at, 6, std::to_wstring(reinterpret_cast<uintptr_t>(host->get())));
    }
    // Only '/' followed by p or P at the very start counts. "/P123" and "/p abc" are previews;
    // "-p" is not.
    const bool preview = arguments.size() >= 2 && (arguments[0] == L'/') && (arguments[1] == L'p' || arguments[1] == L'P');

    Result r;
    SaverProcess saver(arguments);
    const DWORD start = GetTickCount();
    DWORD runningSince = 0, lastKey = 0;
    bool keySent = false;
    while (!r.outcome && r.fault.empty()) {
        if (GetTickCount() - start > kTimeLimitMs) {
            r.fault = "no end within the time limit";
            break;
        }
        // A zero-millisecond wait only polls. A preview that exits with code 1 before its window
        // was seen in the host counts as a quiet end; any other unprompted exit is a fault.
        if (auto code = saver.WaitForExit(0)) {
            if (*code > 1)
                r.fault = "exit code " + std::to_string(*code);
            else if (keySent)
                r.outcome = Outcome::KeyEndedRun;
            else if (preview && *code == 1 && runningSince == 0)
                r.outcome = Outcome::EndedQuietly;
            else
                r.fault = "ended by itself with code " + std::to_string(*code);
            break;
        }
        std::vector<HWND> windows = saver.VisibleWindows();
        HWND box = nullptr, dialog = nullptr, form = nullptr;
        for (HWND w : windows) {
            std::wstring cls = ClassOf(w);
            // "#32770" is the Windows dialog class that message boxes use.
            if (cls == L"#32770") box = w;
            if (cls == SettingForm::kClassName) dialog = w;
            if (cls == SSForm::kClassName) form = w;
        }
        if (box) {
            std::wstring text = MessageBoxText(box);
            if (text.find(L"保存されている設定を読み込めません") != std::wstring::npos) {
                // The dialog reports each value that does not convert, then opens with its default.
                if (ModeOf(arguments) == StartMode::Settings) {
                    PressOk(box);
                    WaitFor([&] { return IsWindow(box) ? HWND{} : GetDesktopWindow(); });
                    continue;
                }
                r.outcome = Outcome::ConversionBox;
            } else if (text.rfind(L"Error - InitSS\r\n", 0) == 0) {
                r.outcome = Outcome::InitSSBox;
                // 16 skips the prefix "Error - InitSS" (14 characters) plus "\r\n", leaving the
                // description used for the summary.
                r.detail = Narrow(text.substr(16));
            } else if (text == Widen(kPasswordText))
                r.outcome = Outcome::PasswordBox;
            else
                r.fault = "an unexpected box: " + Narrow(text.substr(0, 200));
            // Every box ends the start: after OK the program must exit with code 0 or 1 within 15
            // s.
            PressOk(box);
            ExitedCleanly(saver, 15000, r.fault);
            break;
        }
        if (dialog) {
            // The dialog gets 300 ms of message processing before the close command is posted.
            PumpFor(300);
            PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
            if (ExitedCleanly(saver, 15000, r.fault)) {
                r.outcome = Outcome::DialogClosed;
                r.fault = CheckStoredByDialog();
            }
            // Returning here skips the unchanged-store check, which a dialog close is allowed to
            // fail. CheckStoredByDialog judges the store instead.
            return r;  // the dialog stores every value
        }
        // A running preview shows as a child of the host with the saver's form class and title.
        // Destroying the host after 1.5 s of it running must end the saver.
        if (host && IsWindow(host->get()) &&
            FindWindowExW(host->get(), nullptr, SSForm::kClassName, L"ZarnekStyleSSPreview")) {
            if (!runningSince) runningSince = GetTickCount();
            if (GetTickCount() - runningSince > 1500) {
                DestroyWindow(host->get());
                if (ExitedCleanly(saver, 15000, r.fault)) r.outcome = Outcome::HostClosed;
                break;
            }
        } else if (form && !preview && IsWindowVisible(form)) {
            // Only a visible full-screen form counts, and never in preview mode, so the key goes
            // only to a run.
            if (!runningSince) runningSince = GetTickCount();
            // A frame of a dense scene can take seconds: the key is pressed again until it ends.
            if (GetTickCount() - runningSince > 1500 && (!keySent || GetTickCount() - lastKey > 3000)) {
                PressKey(VK_SPACE);
                keySent = true;
                lastKey = GetTickCount();
            }
        }
        // Each pass waits 50 ms while processing messages, which keeps the poll from spinning.
        PumpFor(50);
    }
    // The store is compared only when nothing else went wrong, so the first fault found is the one
    // reported.
    if (r.fault.empty() && RawSnapshot(L"Settings") != settingsBefore) r.fault = "the settings changed";
    if (r.fault.empty() && RawSnapshot(L"Messages") != messagesBefore) r.fault = "the messages changed";
    return r;
}

// GetEnvironmentVariableW returns 0 when the variable is unset, and a size of 32 or more when the
// text does not fit. Both cases fall back. Text that is not a number parses as 0, so a count of
// "abc" gives 0 starts.
uint32_t EnvNumber(const wchar_t* name, uint32_t fallback) {
    wchar_t text[32];
    DWORD n = GetEnvironmentVariableW(name, text, 32);
    return n && n < 32 ? static_cast<uint32_t>(std::wcstoul(text, nullptr, 10)) : fallback;
}

TEST(Sweep, RandomStoredSettingsAndCommandLinesEndInTheProgramsOwnWays) {
    const uint32_t count = EnvNumber(L"ZARNEK_SWEEP_COUNT", 12), seed = EnvNumber(L"ZARNEK_SWEEP_SEED", 1);
    std::map<std::string, int> counts;
    std::map<std::string, int> errors;
    const DWORD started = GetTickCount();
    for (uint32_t i = 0; i < count; ++i) {
        // Seed 1, start 2 gives 1000003 + 2 = 1000005. The multiplier keeps the starts of
        // neighbouring seeds apart.
        Configuration c(seed * 1000003u + i);
        Result r;
        try {
            r = StartOnce(c);
        } catch (const std::exception& e) {
            // An exception from the harness counts as this start's fault, and the sweep carries
            // on.
            r.fault = e.what();
        }
        // A result without a fault always has an outcome: every way out of StartOnce sets one or
        // the other.
        std::printf("start %u: %s\n", i, r.fault.empty() ? Name(*r.outcome) : ("FAULT: " + r.fault).c_str());
        if (!r.fault.empty()) {
            ++counts["FAULT"];
            ADD_FAILURE() << "start " << i << " of seed " << seed << ": " << r.fault << "\n  " << Narrow(c.Describe());
            continue;
        }
        ++counts[Name(*r.outcome)];
        // Only InitSS boxes set a detail, so errors counts each distinct InitSS description.
        if (!r.detail.empty()) ++errors[r.detail];
    }
    // The summary prints each outcome's count, FAULT included, then the InitSS descriptions with
    // their counts.
    std::printf("%u starts (seed %u) in %lu s:\n", count, seed, (GetTickCount() - started) / 1000);
    for (auto& [name, n] : counts) std::printf("  %5d  %s\n", n, name.c_str());
    for (auto& [text, n] : errors) std::printf("         %5d  Error - InitSS: %s\n", n, text.c_str());
}

}  // namespace
}  // namespace zarnek::testing
