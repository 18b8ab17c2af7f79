#pragma once
// The settings dialog: shows every setting and the messages, and stores all of them whenever it
// closes, however it is closed.

#include <windows.h>

#include <map>
#include <string>
#include <string_view>

#include "common/Settings.h"
#include "windows/Win32Handles.h"
#include "windows/WindowProcedure.h"

namespace zarnek {

// Whether a font family of that name is installed with Japanese characters.
bool FaceInstalled(const wchar_t* face);

class SettingForm {
public:
    static constexpr wchar_t kClassName[] = L"ZarnekStyleSSSettingForm";
    static constexpr wchar_t kTitle[] = L"ZarnekStyleSSSettingForm";
    // The face of the font the program carries (assets/ZarnekStyleDialog.ttf), for systems
    // without a Japanese user-interface face.
    static constexpr wchar_t kCarriedFace[] = L"ZarnekStyle Dialog";

    // Shows the dialog and runs it until it has closed; returns the process's exit code.
    static int Run(SettingsStore& store);

private:
    explicit SettingForm(SettingsStore& store) : store_(store) {}

    template <class T>
    friend LRESULT CALLBACK ObjectWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);

    void Create();
    // The faces of the captions and of the title, version and OK; loads the carried font where the
    // system has no Japanese user-interface face.
    void ChooseFaces();
    // A tooltip for every control, on hover (tips_) and when the keyboard brings the focus to it
    // (focusTip_).
    void AddTips();
    // Shows the focused control's tip when a key moved the focus to it; hides it when anything
    // else moved the focus.
    void FollowFocus(bool byKey);
    // Places every control and sets its font for `dpi` dots per inch.
    void Layout(int dpi);
    void WidenTitle();
    // Fits the title and the version into the black band: the version as wide as its text, the
    // title ending before it.
    void FitBanner();
    void OnLoad();
    void OnClose();
    // One walk over the settings and their controls: shows `values` in the controls, or reads the
    // controls into them.
    void Exchange(DialogValues& values, bool readControls);
    void OnScroll(HWND bar, int request);
    // A notice from a control: the colour list's choice, the own letters' change.
    void OnCommandOf(HWND control, WORD code);
    // Raises std::out_of_range for a name that is not a control.
    HWND Control(std::string_view name) const;
    void Tick(std::string_view name, bool on) const;
    bool Ticked(std::string_view name) const;
    int32_t BarValue(std::string_view name) const;
    static bool IsList(std::string_view name);
    int32_t ListChoice(std::string_view name) const;
    // Whether a drop-down list shows its entries.
    bool ListOpen() const;
    // The glyphs' colour: the list's entry and the swatch follow `letterColor`.
    void ShowLetterColor(const std::string& letterColor);
    // A colour list entry was chosen: a named colour is taken at once, the last entry opens the
    // system's colour dialog once the list has closed.
    void OnColourEntry();
    void ChooseOtherColour();
    // The kind buttons are greyed out while the own letters box holds any character.
    void FollowOwnLetters() const;
    std::string OwnLettersText() const;

    SettingsStore& store_;
    HWND hwnd_ = nullptr;
    std::map<std::string, HWND, std::less<>> controls_;
    std::map<HWND, std::wstring> tipTexts_;
    HWND tips_ = nullptr, focusTip_ = nullptr, lastFocus_ = nullptr;
    UniqueFontResource carriedFont_;
    std::wstring captionFace_, titleFace_;
    UniqueFont uiFont_, titleFont_, versionFont_, buttonFont_;
    UniqueBrush black_, swatch_;
    std::string letterColor_;  // as LetterColor stores it
    COLORREF swatchColour_ = 0;
    bool choosingColour_ = false;
    UniqueIcon icon_;
    bool closed_ = false;
    bool titleWidened_ = false;
};

}  // namespace zarnek
