// Soaks a full-screen saver: starts ZarnekStyle.scr /s, samples its private bytes, working set and
// GDI and USER object counts every INTERVAL seconds for SECONDS, prints each sample as it is taken,
// then a verdict: flat, or growing. Run under Wine by tools/windows/soak.sh, or directly on Windows.

#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

struct Sample {
    double seconds;
    double privateMiB;
    double workingSetMiB;
    DWORD gdi;
    DWORD user;
};

constexpr double kMiB = 1024.0 * 1024.0;

// Least-squares rise per second of one column over the given samples.
template <class Column>
double Slope(const std::vector<Sample>& s, Column column) {
    double n = static_cast<double>(s.size()), st = 0, sv = 0, stt = 0, stv = 0;
    for (const Sample& x : s) {
        double v = column(x);
        st += x.seconds;
        sv += v;
        stt += x.seconds * x.seconds;
        stv += x.seconds * v;
    }
    double d = n * stt - st * st;
    return d > 0 ? (n * stv - st * sv) / d : 0.0;
}

struct Trend {
    const char* name;
    double rise;       // fitted over the judged span
    double tolerance;  // what a steady process may wander by over that span
    const char* unit;
};

// Judges the later half of the run: start-up and the first screens fill memory, and a process that
// levels off after that is flat. A leak shows as a steady rise over the later half.
int Verdict(const std::vector<Sample>& samples) {
    if (samples.size() < 5) {
        std::wprintf(L"verdict: too short to judge (%zu samples; at least 5 are needed)\n", samples.size());
        return 0;
    }
    std::vector<Sample> late(samples.begin() + static_cast<long>(samples.size() / 2), samples.end());
    double span = late.back().seconds - late.front().seconds;
    double meanPrivate = 0;
    for (const Sample& s : late) meanPrivate += s.privateMiB / static_cast<double>(late.size());
    Trend trends[] = {
        {"private bytes", Slope(late, [](const Sample& s) { return s.privateMiB; }) * span,
         meanPrivate * 0.01 > 1.0 ? meanPrivate * 0.01 : 1.0, "MiB"},
        {"GDI objects", Slope(late, [](const Sample& s) { return double(s.gdi); }) * span, 2.0, "objects"},
        {"USER objects", Slope(late, [](const Sample& s) { return double(s.user); }) * span, 2.0, "objects"},
    };
    bool growing = false;
    for (const Trend& t : trends) {
        bool rises = t.rise > t.tolerance;
        growing = growing || rises;
        std::wprintf(L"%-14hs %+.1f %hs over the last %.0f s%hs\n", t.name, t.rise, t.unit, span,
                     rises ? " (growing)" : "");
    }
    std::wprintf(L"verdict: %ls\n", growing ? L"growing" : L"flat");
    return growing ? 1 : 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fwprintf(stderr, L"usage: soak_probe PATH\\ZarnekStyle.scr SECONDS [INTERVAL_SECONDS]\n");
        return 2;
    }
    const double seconds = _wtof(argv[2]);
    const double interval = argc > 3 ? _wtof(argv[3]) : 60.0;
    if (!(seconds > 0) || !(interval > 0)) {
        std::fwprintf(stderr, L"SECONDS and INTERVAL_SECONDS must be positive\n");
        return 2;
    }
    std::wstring command = L"\"" + std::wstring(argv[1]) + L"\" /s";
    STARTUPINFOW si{sizeof si};
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        std::fwprintf(stderr, L"cannot start %ls (error %lu)\n", argv[1], GetLastError());
        return 2;
    }
    CloseHandle(pi.hThread);

    std::wprintf(L"%8ls %12ls %12ls %8ls %8ls\n", L"seconds", L"private MiB", L"working MiB", L"GDI", L"USER");
    std::fflush(stdout);
    std::vector<Sample> samples;
    const ULONGLONG start = GetTickCount64();
    int result = 0;
    for (int k = 1; k * interval <= seconds + 1e-9; ++k) {
        const ULONGLONG due = start + static_cast<ULONGLONG>(k * interval * 1000.0);
        const ULONGLONG now = GetTickCount64();
        if (WaitForSingleObject(pi.hProcess, due > now ? static_cast<DWORD>(due - now) : 0) == WAIT_OBJECT_0) {
            DWORD code = 0;
            GetExitCodeProcess(pi.hProcess, &code);
            std::wprintf(L"verdict: the saver ended after %.0f s with exit code %lu\n",
                         (GetTickCount64() - start) / 1000.0, code);
            result = 1;
            break;
        }
        // PagefileUsage is the process's commit charge, its private bytes; Wine fills it where it
        // leaves PrivateUsage of the larger record at 0.
        PROCESS_MEMORY_COUNTERS memory{sizeof memory};
        GetProcessMemoryInfo(pi.hProcess, &memory, sizeof memory);
        Sample s{(GetTickCount64() - start) / 1000.0, memory.PagefileUsage / kMiB, memory.WorkingSetSize / kMiB,
                 GetGuiResources(pi.hProcess, GR_GDIOBJECTS), GetGuiResources(pi.hProcess, GR_USEROBJECTS)};
        samples.push_back(s);
        std::wprintf(L"%8.0f %12.1f %12.1f %8lu %8lu\n", s.seconds, s.privateMiB, s.workingSetMiB, s.gdi, s.user);
        std::fflush(stdout);
    }
    bool countsAnswered = false;
    for (const Sample& s : samples) countsAnswered = countsAnswered || s.gdi || s.user;
    if (!countsAnswered)
        std::wprintf(L"note: GetGuiResources answered 0 for every sample, as Wine always does; the GDI and USER "
                     L"columns only mean something on Windows.\n");
    if (result == 0) {
        result = Verdict(samples);
        TerminateProcess(pi.hProcess, 0);
    }
    CloseHandle(pi.hProcess);
    return result;
}
