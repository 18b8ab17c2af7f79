#include "windows/StartModule.h"

#include <windows.h>

#include "common/CommandLine.h"
#include "common/GlyphCodes.h"
#include "common/MessageTexts.h"
#include "common/OSVersionName.h"
#include "common/Settings.h"
#include "windows/ImageDecoder.h"
#include "windows/ProcessState.h"
#include "windows/RegistryStore.h"
#include "windows/SSForm.h"
#include "windows/SettingForm.h"
#include "windows/WideText.h"
#include "windows/modGetOSVersion.h"

namespace zarnek {

SaverSettingsRecord SaverSettings;
MessageListType MessageList{std::string()};
bool IsWin95 = false;
SeededUniformSource ProcessRandom;

namespace {

void ReportConversionError(const RegistryStore& store, const ConversionError& e) {
    const std::wstring text = Widen(ConversionErrorText(e, Narrow(store.DisplayPath(kSettingsSection)), "\r\n"));
    MessageBoxW(nullptr, text.c_str(), Widen(kProgramTitle).c_str(), MB_OK | MB_ICONERROR);
}

void ReportImageError(const ImageError& e) {
    std::wstring text = Widen(kImageErrorText) + L"\r\n" + Widen(e.what());
    MessageBoxW(nullptr, text.c_str(), Widen(kErrorCaption).c_str(), MB_OK | MB_ICONERROR);
}

// Sizes the saver window to the preview window and makes it its child. It is shown before it
// is parented: a window that has been on screen keeps a drawing surface of its own, which a
// host in another process cannot paint over.
void PlaceInPreview(HWND form, HWND parent) {
    RECT r{};
    GetWindowRect(parent, &r);
    SetWindowPos(form, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(form, SW_SHOWNA);
    // A child must not keep the pop-up style it was created with.
    LONG style = GetWindowLongW(form, GWL_STYLE);
    SetWindowLongW(form, GWL_STYLE, (style & ~WS_POPUP) | WS_CHILD);
    SetParent(form, parent);
}

template <typename Start>
int RunSaver(const RegistryStore& store, Start start) {
    // The own letters and the messages' letters that the pictures lack share the free glyph codes:
    // more than fit is the own letters' conversion error, reported as any other.
    try {
        (void)GlyphCodes(SaverSettings.OwnLetters, MessageList);
    } catch (const ConversionError& e) {
        ReportConversionError(store, e);
        return 1;
    }
    std::unique_ptr<SSForm> form;
    try {
        form = std::make_unique<SSForm>();
    } catch (const ImageError& e) {
        ReportImageError(e);
        return 1;
    }
    return start(*form);
}

}  // namespace

int Main(std::wstring_view commandLine) {
    ProcessRandom.Seed(GetTickCount());

    if (FindWindowW(SSForm::kClassName, SSForm::kFullScreenTitle)) return 0;

    int32_t platform = 0, major = 0, minor = 0;
    std::string versionName;
    GetOSVersion(platform, major, minor, versionName);
    IsWin95 = IsWindows95Name(versionName);

    RegistryStore store;
    std::wstring_view args = ArgumentText(commandLine);
    const StartMode mode = ModeOf(args);
    try {
        if (mode == StartMode::Settings) {
            // The dialog is the way to repair a stored value: after the report it opens with the
            // default in that value's place, and stores every value when it closes.
            std::vector<ConversionError> failed;
            SaverSettings = ReadSettings(store, failed);
            for (const ConversionError& e : failed) ReportConversionError(store, e);
        } else {
            SaverSettings = ReadSettings(store);
        }
    } catch (const ConversionError& e) {
        ReportConversionError(store, e);
        return 1;
    }
    MessageList = ReadMessages(store);

    switch (mode) {
        case StartMode::Password:
            MessageBoxW(nullptr, Widen(kPasswordText).c_str(), Widen(kProgramTitle).c_str(), MB_OK | MB_ICONINFORMATION);
            return 0;
        case StartMode::Settings:
            return SettingForm::Run(store);
        case StartMode::Preview: {
            if (IsWin95) return 0;
            HWND parent = reinterpret_cast<HWND>(static_cast<intptr_t>(PreviewHandleValue(args)));
            // A handle that names no window leaves nothing to draw into.
            if (!IsWindow(parent)) return 1;
            return RunSaver(store, [&](SSForm& form) {
                PlaceInPreview(form.Handle(), parent);
                return form.InitPreview();
            });
        }
        case StartMode::FullScreen:
            return RunSaver(store, [](SSForm& form) { return form.InitFull(); });
    }
    return 0;
}

}  // namespace zarnek
