#include "windows/SettingForm.h"

#include <commctrl.h>
#include <commdlg.h>

#include <cmath>

#include "common/DialogLayout.h"
#include "common/LetterColors.h"
#include "common/Settings.h"
#include "common/SettingsGuide.h"
#include "common/Version.h"
#include "saver/GlyphRecipe.h"
#include "windows/ProcessState.h"
#include "windows/WideText.h"
#include "windows/resource.h"

namespace zarnek {
namespace {

constexpr int kFirstControlId = 100;
// Posted when a colour entry was chosen, so that the list has closed before the colour dialog opens.
constexpr UINT kColourEntryChosen = WM_APP + 1;
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;

int WindowDpi(HWND hwnd) {
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    static const auto getDpi = reinterpret_cast<GetDpiForWindowFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (getDpi && hwnd) return static_cast<int>(getDpi(hwnd));
    WindowDC screen(nullptr);
    return GetDeviceCaps(screen.get(), LOGPIXELSY);
}

// Proportional Japanese user-interface faces, the first installed one serves; IPAPGothic, the
// face the carried font is cut from, among them, so that installing it brings the original back.
constexpr const wchar_t* kJapaneseUiFaces[] = {L"Yu Gothic UI", L"Meiryo UI", L"MS UI Gothic", L"IPAPGothic"};

// Adds the carried font for this process alone; an empty owner where it cannot be.
UniqueFontResource LoadCarriedFont(HINSTANCE instance) {
    HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(IDR_DIALOG_FONT), MAKEINTRESOURCEW(10));  // RT_RCDATA
    HGLOBAL loaded = found ? LoadResource(instance, found) : nullptr;
    void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data) return {};
    DWORD count = 0;
    return UniqueFontResource(AddFontMemResourceEx(data, SizeofResource(instance, found), nullptr, &count));
}

// Requested with the Shift-JIS character set, so that a face with Japanese glyphs is chosen
// whatever the user-interface language.
UniqueFont MakeFont(const wchar_t* face, double points, int dpi) {
    LOGFONTW lf{};
    lf.lfHeight = -static_cast<LONG>(std::lround(points * dpi / 72.0));
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    lf.lfQuality = CLEARTYPE_QUALITY;
    wcsncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return UniqueFont(CreateFontIndirectW(&lf));
}

// A drop-down list is sized together with its open list. Its closed field takes the designed
// height whatever the font, so that the row below keeps its place. The field's height as set and
// as read back differ by a frame that differs between systems: the second try corrects the first.
void FitClosedHeight(HWND list, int height) {
    auto field = static_cast<int>(SendMessageW(list, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
    for (int tries = 0; tries < 2; ++tries) {
        RECT r;
        GetWindowRect(list, &r);
        if (r.bottom - r.top == height) return;
        field += height - (r.bottom - r.top);
        SendMessageW(list, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
    }
}

// The width of a control's text in `font`, in pixels.
int TextWidth(HWND control, HFONT font) {
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    WindowDC dc(control);
    HGDIOBJ old = SelectObject(dc.get(), font);
    SIZE size{};
    GetTextExtentPoint32W(dc.get(), text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc.get(), old);
    return size.cx;
}

constexpr double kTitlePoints = 21.75;

// The character-class button for bit value 2 to the power i of `Character`.
std::string CharButtonName(int i) { return "cheChar(" + std::to_string(i) + ")"; }

struct Win32Control {
    const wchar_t* Class;
    DWORD Style;
    DWORD ExStyle;
};

Win32Control Win32For(const ControlSpec& c) {
    const DWORD common = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
    switch (c.Kind) {
        case ControlKind::Label: {
            DWORD align = c.Alignment == Align::Center ? SS_CENTER : c.Alignment == Align::Right ? SS_RIGHT : SS_LEFT;
            // SS_NOTIFY: a label takes the pointer, so that its tooltip sees it.
            return {L"STATIC", common | align | SS_NOPREFIX | SS_NOTIFY, 0};
        }
        case ControlKind::CheckBox:
            return {L"BUTTON", common | WS_TABSTOP | BS_AUTOCHECKBOX, 0};
        case ControlKind::PushLikeCheckBox:
            return {L"BUTTON", common | WS_TABSTOP | BS_AUTOCHECKBOX | BS_PUSHLIKE, 0};
        case ControlKind::ScrollBar:
            return {L"SCROLLBAR", common | WS_TABSTOP | SBS_HORZ, 0};
        case ControlKind::DropDownList:
            return {L"COMBOBOX", common | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0};
        case ControlKind::MultiLineText:
            return {L"EDIT",
                    common | WS_TABSTOP | WS_HSCROLL | WS_VSCROLL | ES_MULTILINE | ES_WANTRETURN | ES_AUTOHSCROLL |
                        ES_AUTOVSCROLL,
                    WS_EX_CLIENTEDGE};
        case ControlKind::PushButton:
            return {L"BUTTON", common | WS_TABSTOP | BS_PUSHBUTTON, 0};
        case ControlKind::Text:
            return {L"EDIT", common | WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE};
        case ControlKind::Swatch:
            return {L"STATIC", common | SS_CENTER | SS_CENTERIMAGE | SS_NOPREFIX | SS_NOTIFY, WS_EX_STATICEDGE};
    }
    return {L"STATIC", common, 0};
}

}  // namespace

bool FaceInstalled(const wchar_t* face) {
    LOGFONTW query{};
    query.lfCharSet = SHIFTJIS_CHARSET;
    wcsncpy(query.lfFaceName, face, LF_FACESIZE - 1);
    bool found = false;
    WindowDC screen(nullptr);
    EnumFontFamiliesExW(
        screen.get(), &query,
        [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) -> int {
            *reinterpret_cast<bool*>(found) = true;
            return 0;
        },
        reinterpret_cast<LPARAM>(&found), 0);
    return found;
}

int SettingForm::Run(SettingsStore& store) {
    SettingForm form(store);
    form.Create();
    form.OnLoad();
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0) > 0) {
        // Escape closes nothing. A multi-line edit that has served the dialog manager answers
        // Escape by posting WM_CLOSE to its parent, which would close and store: no control sees
        // it, but an open drop-down list, which it closes.
        if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE && !form.ListOpen()) continue;
        // Tab, arrow keys and Alt+O work as in a dialog box.
        if (!IsWindow(form.hwnd_) || !IsDialogMessageW(form.hwnd_, &m)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
        if (IsWindow(form.hwnd_)) form.FollowFocus(m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST);
    }
    return 0;
}

void SettingForm::Create() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    icon_.reset(static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_PROGRAM), IMAGE_ICON, 32, 32, 0)));
    WNDCLASSEXW wc{sizeof wc};
    wc.lpfnWndProc = &ObjectWindowProc<SettingForm>;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.hIcon = icon_.get();
    wc.lpszClassName = kClassName;
    RegisterClassExW(&wc);

    hwnd_ = CreateWindowExW(kExStyle, kClassName, kTitle, kStyle, CW_USEDEFAULT, CW_USEDEFAULT, 100, 100, nullptr,
                            nullptr, instance, this);
    SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_.get()));
    const int dpi = WindowDpi(hwnd_);
    RECT frame{0, 0, TwipsToPixels(kClientWidthTwips, dpi), TwipsToPixels(kClientHeightTwips, dpi)};
    AdjustWindowRectEx(&frame, kStyle, FALSE, kExStyle);
    SetWindowPos(hwnd_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    black_.reset(CreateSolidBrush(RGB(0, 0, 0)));

    int id = kFirstControlId;
    for (const ControlSpec& c : DialogControls()) {
        Win32Control w = Win32For(c);
        HWND control = CreateWindowExW(w.ExStyle, w.Class, Widen(c.Text).c_str(), w.Style, 0, 0, 0, 0, hwnd_,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(id++)), instance, nullptr);
        if (c.Kind == ControlKind::ScrollBar) {
            SCROLLINFO si{sizeof si, SIF_RANGE | SIF_POS, c.Min, c.Max, 0, c.Min, 0};
            SetScrollInfo(control, SB_CTL, &si, FALSE);
        }
        for (const char* item : c.Items)
            SendMessageW(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(item).c_str()));
        controls_[c.Name] = control;
    }
    ChooseFaces();
    AddTips();
    Layout(dpi);
    // The version stands in front of the black title band.
    SetWindowPos(Control("labVersion"), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void SettingForm::ChooseFaces() {
    captionFace_.clear();
    for (const wchar_t* face : kJapaneseUiFaces)
        if (captionFace_.empty() && FaceInstalled(face)) captionFace_ = face;
    if (captionFace_.empty()) {
        carriedFont_ = LoadCarriedFont(GetModuleHandleW(nullptr));
        // Left empty, the Shift-JIS character set alone still picks some face with Japanese glyphs.
        if (carriedFont_) captionFace_ = kCarriedFace;
    }
    // Without "Zarnek" the font mapper would pick any Japanese face, one without Latin letters too.
    titleFace_ = FaceInstalled(L"Zarnek") ? L"Zarnek" : captionFace_;
}

void SettingForm::AddTips() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_BAR_CLASSES};
    InitCommonControlsEx(&classes);
    for (HWND* tip : {&tips_, &focusTip_}) {
        // Owned by the dialog, so they go with it.
        *tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr, instance,
                               nullptr);
    }
    // Long enough to read a setting's meaning, range and default.
    SendMessageW(tips_, TTM_SETDELAYTIME, TTDT_AUTOPOP, 30000);
    for (const ControlTip& tip : ControlTips()) {
        HWND control = Control(tip.Control);
        std::wstring& text = tipTexts_[control] = Widen(tip.Text);
        TOOLINFOW tool{sizeof tool};
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = hwnd_;
        tool.uId = reinterpret_cast<UINT_PTR>(control);
        tool.lpszText = text.data();
        SendMessageW(tips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    TOOLINFOW focus{sizeof focus};
    focus.uFlags = TTF_TRACK | TTF_ABSOLUTE;
    focus.hwnd = hwnd_;
    focus.lpszText = const_cast<wchar_t*>(L"");
    SendMessageW(focusTip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&focus));
}

void SettingForm::FollowFocus(bool byKey) {
    HWND focus = GetFocus();
    if (focus == lastFocus_) return;
    lastFocus_ = focus;
    TOOLINFOW tool{sizeof tool};
    tool.hwnd = hwnd_;
    auto tip = tipTexts_.find(focus);
    if (!byKey || tip == tipTexts_.end()) {
        SendMessageW(focusTip_, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
        return;
    }
    // Under the control, where it hides none of its own caption.
    RECT r;
    GetWindowRect(focus, &r);
    tool.lpszText = tip->second.data();
    SendMessageW(focusTip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    SendMessageW(focusTip_, TTM_TRACKPOSITION, 0, MAKELPARAM(r.left, r.bottom + 2));
    SendMessageW(focusTip_, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
}

void SettingForm::Layout(int dpi) {
    // The old fonts go only once no control uses them any more.
    UniqueFont ui = MakeFont(captionFace_.c_str(), 9, dpi);
    UniqueFont title = MakeFont(titleFace_.c_str(), kTitlePoints, dpi);
    UniqueFont version = MakeFont(titleFace_.c_str(), 9, dpi);
    UniqueFont button = MakeFont(titleFace_.c_str(), 9.75, dpi);
    for (const ControlSpec& c : DialogControls()) {
        HWND control = Control(c.Name);
        const int height = TwipsToPixels(c.Height, dpi);
        const int withOpenList = height * (static_cast<int>(c.Items.size()) + 1);
        SetWindowPos(control, nullptr, TwipsToPixels(c.Left, dpi), TwipsToPixels(c.Top, dpi),
                     TwipsToPixels(c.Width, dpi), c.Items.empty() ? height : withOpenList,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        HFONT font = c.Font == FontKind::Title     ? title.get()
                     : c.Font == FontKind::Version ? version.get()
                     : c.Font == FontKind::Button  ? button.get()
                                                   : ui.get();
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        if (c.Kind == ControlKind::DropDownList) FitClosedHeight(control, height);
    }
    // The tips quote captions too: in the captions' face they read wherever the captions do.
    for (HWND tip : {tips_, focusTip_}) {
        SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, MulDiv(360, dpi, 96));
        SendMessageW(tip, WM_SETFONT, reinterpret_cast<WPARAM>(ui.get()), TRUE);
    }
    uiFont_ = std::move(ui);
    titleFont_ = std::move(title);
    versionFont_ = std::move(version);
    buttonFont_ = std::move(button);
    if (titleWidened_) WidenTitle();
}

void SettingForm::WidenTitle() {
    RECT client, title;
    GetClientRect(hwnd_, &client);
    GetWindowRect(Control("labTitle"), &title);
    SetWindowPos(Control("labTitle"), nullptr, 0, 0, client.right, title.bottom - title.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    titleWidened_ = true;
    FitBanner();
}

void SettingForm::FitBanner() {
    const int dpi = WindowDpi(hwnd_);
    HWND title = Control("labTitle"), version = Control("labVersion");
    // The version keeps its right edge and is as wide as its text: its black ground hides what
    // lies under it.
    const ControlSpec& design = FindControl("labVersion");
    const int right = TwipsToPixels(design.Left + design.Width, dpi);
    const int versionWidth = TextWidth(version, versionFont_.get()) + MulDiv(4, dpi, 96);
    SetWindowPos(version, nullptr, right - versionWidth, TwipsToPixels(design.Top, dpi), versionWidth,
                 TwipsToPixels(design.Height, dpi), SWP_NOZORDER | SWP_NOACTIVATE);
    // The title, centred across the band, ends a gap before the version: in a face wider than the
    // designed one it is drawn smaller.
    RECT band;
    GetClientRect(title, &band);
    const int room = right - versionWidth - MulDiv(6, dpi, 96);
    double points = kTitlePoints;
    UniqueFont font = MakeFont(titleFace_.c_str(), points, dpi);
    while ((band.right + TextWidth(title, font.get())) / 2 > room && points > kTitlePoints / 2) {
        points -= 0.75;
        font = MakeFont(titleFace_.c_str(), points, dpi);
    }
    SendMessageW(title, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
    titleFont_ = std::move(font);
}

void SettingForm::OnLoad() {
    ShowWindow(hwnd_, SW_SHOWNORMAL);

    SetWindowTextW(Control("labVersion"),
                   Widen(VersionCaption(kVersionMajor, kVersionMinor, kVersionRevision)).c_str());
    WidenTitle();

    DialogValues shown = ShownValues(SaverSettings);
    Exchange(shown, false);
    FollowOwnLetters();
    SetWindowTextW(Control("texMessages"), Widen(MessagesText(MessageList)).c_str());
    if (IsWin95) EnableWindow(Control("cheAlphaBlend"), FALSE);
}

HWND SettingForm::Control(std::string_view name) const {
    auto it = controls_.find(name);
    if (it == controls_.end()) throw std::out_of_range("no control named " + std::string(name));
    return it->second;
}

void SettingForm::Tick(std::string_view name, bool on) const {
    SendMessageW(Control(name), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool SettingForm::Ticked(std::string_view name) const {
    return SendMessageW(Control(name), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

int32_t SettingForm::BarValue(std::string_view name) const { return GetScrollPos(Control(name), SB_CTL); }

bool SettingForm::IsList(std::string_view name) { return FindControl(std::string(name)).Kind == ControlKind::DropDownList; }

int32_t SettingForm::ListChoice(std::string_view name) const {
    return static_cast<int32_t>(SendMessageW(Control(name), CB_GETCURSEL, 0, 0));
}

bool SettingForm::ListOpen() const {
    for (const ControlSpec& c : DialogControls())
        if (c.Kind == ControlKind::DropDownList && SendMessageW(Control(c.Name), CB_GETDROPPEDSTATE, 0, 0))
            return true;
    return false;
}

void SettingForm::ShowLetterColor(const std::string& letterColor) {
    letterColor_ = letterColor;
    const std::string_view key = kSettings[SettingIndex("LetterColor")].Control;
    SendMessageW(Control(key), CB_SETCURSEL, static_cast<WPARAM>(LetterColorEntry(letterColor)), 0);
    // Green, stored empty, is the pictures' own normal colour.
    const Rgb shown = ParseRgb(letterColor).value_or(kPictureNormal);
    swatchColour_ = RGB(shown.R, shown.G, shown.B);
    swatch_.reset(CreateSolidBrush(swatchColour_));
    HWND swatch = Control(kLetterColorSwatch);
    SetWindowTextW(swatch, Widen(RgbText(shown)).c_str());
    InvalidateRect(swatch, nullptr, TRUE);
}

void SettingForm::OnColourEntry() {
    if (choosingColour_) return;  // the colour dialog is open already
    const std::string_view key = kSettings[SettingIndex("LetterColor")].Control;
    const int32_t entry = ListChoice(key);
    if (const std::optional<std::string> named = LetterColorOfEntry(entry))
        ShowLetterColor(*named);
    else if (entry >= 0)
        ChooseOtherColour();
}

// The custom colours are kept whether a colour was chosen or not: the user may have added some.
void SettingForm::ChooseOtherColour() {
    choosingColour_ = true;
    const CustomColours kept = ReadCustomColours(store_.Read(kSettingsSection, kCustomColoursKey, ""));
    COLORREF custom[16];
    for (size_t i = 0; i < kept.size(); ++i) custom[i] = RGB(kept[i] >> 16 & 0xFF, kept[i] >> 8 & 0xFF, kept[i] & 0xFF);
    CHOOSECOLORW dialog{sizeof dialog};
    dialog.hwndOwner = hwnd_;
    dialog.rgbResult = swatchColour_;
    dialog.lpCustColors = custom;
    dialog.Flags = CC_RGBINIT | CC_FULLOPEN | CC_ANYCOLOR;
    const bool chosen = ChooseColorW(&dialog);
    CustomColours changed;
    for (size_t i = 0; i < changed.size(); ++i)
        changed[i] = uint32_t{GetRValue(custom[i])} << 16 | uint32_t{GetGValue(custom[i])} << 8 | GetBValue(custom[i]);
    if (changed != kept) store_.Write(kSettingsSection, kCustomColoursKey, CustomColoursText(changed));
    const COLORREF c = dialog.rgbResult;
    // Cancelled, the list goes back to the colour it showed.
    ShowLetterColor(chosen ? RgbText({GetRValue(c), GetGValue(c), GetBValue(c)}) : letterColor_);
    choosingColour_ = false;
}

std::string SettingForm::OwnLettersText() const {
    HWND box = Control(kSettings[SettingIndex("OwnLetters")].Control);
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(box)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(box, text.data(), static_cast<int>(text.size()))));
    return Narrow(text);
}

void SettingForm::FollowOwnLetters() const {
    const BOOL kinds = GetWindowTextLengthW(Control(kSettings[SettingIndex("OwnLetters")].Control)) == 0;
    for (int b = 0; b < 4; ++b) EnableWindow(Control(CharButtonName(b)), kinds);
}

void SettingForm::OnClose() {
    if (closed_) return;
    closed_ = true;
    // Each value of the kind its setting takes, which the controls then fill in.
    DialogValues v = ShownValues(SaverSettings);
    Exchange(v, true);
    SaveSettings(store_, v);

    HWND box = Control("texMessages");
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(box)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(box, text.data(), static_cast<int>(text.size()))));
    SaveMessages(store_, Narrow(text));
    DestroyWindow(hwnd_);
}

void SettingForm::Exchange(DialogValues& values, bool readControls) {
    for (size_t i = 0; i < kSettings.size(); ++i) {
        const SettingDescription& d = kSettings[i];
        if (d.IsText()) {
            std::string& text = std::get<std::string>(values[i]);
            if (d.Key == "LetterColor") {
                if (readControls)
                    text = letterColor_;
                else
                    ShowLetterColor(text);
            } else if (readControls) {
                text = OwnLettersText();
            } else {
                SetWindowTextW(Control(d.Control), Widen(text).c_str());
            }
            continue;
        }
        int32_t& value = std::get<int32_t>(values[i]);
        if (d.Control.empty()) {  // Character: a button per bit
            if (readControls) value = 0;
            for (int b = 0; b < 4; ++b) {
                if (!readControls)
                    Tick(CharButtonName(b), (value & (1 << b)) != 0);
                else if (Ticked(CharButtonName(b)))
                    value |= 1 << b;
            }
        } else if (d.IsFlag()) {
            if (readControls)
                value = Ticked(d.Control);
            else
                Tick(d.Control, value != 0);
        } else if (IsList(d.Control)) {
            if (readControls)
                value = ListChoice(d.Control);
            else
                SendMessageW(Control(d.Control), CB_SETCURSEL, static_cast<WPARAM>(value), 0);
        } else if (readControls) {
            value = BarValue(d.Control);
        } else {
            SetScrollPos(Control(d.Control), SB_CTL, value, TRUE);
        }
    }
}

void SettingForm::OnCommandOf(HWND control, WORD code) {
    if (control == Control(kSettings[SettingIndex("OwnLetters")].Control)) {
        if (code == EN_CHANGE) FollowOwnLetters();
    } else if (control == Control(kSettings[SettingIndex("LetterColor")].Control)) {
        // A choice in the open list ends with CBN_SELENDOK; the arrow keys change a closed list's
        // choice with CBN_SELCHANGE alone.
        const bool open = SendMessageW(control, CB_GETDROPPEDSTATE, 0, 0);
        if (code == CBN_SELENDOK || (code == CBN_SELCHANGE && !open)) PostMessageW(hwnd_, kColourEntryChosen, 0, 0);
    }
}

void SettingForm::OnScroll(HWND bar, int request) {
    int index = GetDlgCtrlID(bar) - kFirstControlId;
    const auto& all = DialogControls();
    if (index < 0 || index >= static_cast<int>(all.size())) return;
    const ControlSpec& c = all[static_cast<size_t>(index)];
    SCROLLINFO si{sizeof si, SIF_ALL};
    GetScrollInfo(bar, SB_CTL, &si);
    int pos = si.nPos;
    switch (request) {
        case SB_LINELEFT: pos -= c.SmallChange; break;
        case SB_LINERIGHT: pos += c.SmallChange; break;
        case SB_PAGELEFT: pos -= c.LargeChange; break;
        case SB_PAGERIGHT: pos += c.LargeChange; break;
        case SB_LEFT: pos = c.Min; break;
        case SB_RIGHT: pos = c.Max; break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: pos = si.nTrackPos; break;
        default: return;
    }
    SetScrollPos(bar, SB_CTL, pos < c.Min ? c.Min : pos > c.Max ? c.Max : pos, TRUE);
}

LRESULT SettingForm::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_COMMAND: {
            // The dialog manager turns Enter into IDOK, whichever control has the focus: it presses
            // OK only while OK has the focus. There is no default button.
            auto ok = controls_.find("CommOK");
            if (ok == controls_.end()) return 0;
            OnCommandOf(reinterpret_cast<HWND>(lParam), HIWORD(wParam));
            bool clicked = reinterpret_cast<HWND>(lParam) == ok->second && HIWORD(wParam) == BN_CLICKED;
            bool enterOnOk = LOWORD(wParam) == IDOK && HIWORD(wParam) == 0 && GetFocus() == ok->second;
            if (clicked || enterOnOk) OnClose();
            return 0;
        }
        case kColourEntryChosen:
            OnColourEntry();
            return 0;
        case WM_NEXTDLGCTL: {
            // The message box hands Tab and Shift+Tab on to its parent, as to a dialog box.
            HWND next = LOWORD(lParam) ? reinterpret_cast<HWND>(wParam)
                                       : GetNextDlgTabItem(hwnd_, GetFocus(), wParam != 0);
            if (next) SetFocus(next);
            return 0;
        }
        case WM_HSCROLL:
            if (lParam) OnScroll(reinterpret_cast<HWND>(lParam), LOWORD(wParam));
            return 0;
        case WM_CTLCOLORSTATIC: {
            HWND control = reinterpret_cast<HWND>(lParam);
            HDC dc = reinterpret_cast<HDC>(wParam);
            auto named = [&](const char* name) {
                auto it = controls_.find(name);
                return it != controls_.end() && it->second == control;
            };
            if (named(kLetterColorSwatch) && swatch_) {
                // The colour's #RRGGBB in black on a light colour, in white on a dark one.
                const int light = GetRValue(swatchColour_) * 3 + GetGValue(swatchColour_) * 6 + GetBValue(swatchColour_);
                SetTextColor(dc, light > 128 * 10 ? RGB(0, 0, 0) : RGB(255, 255, 255));
                SetBkColor(dc, swatchColour_);
                return reinterpret_cast<LRESULT>(swatch_.get());
            }
            bool title = named("labTitle");
            if (title || named("labVersion")) {
                SetTextColor(dc, title ? RGB(0, 255, 0) : RGB(255, 255, 255));
                SetBkColor(dc, RGB(0, 0, 0));
                return reinterpret_cast<LRESULT>(black_.get());
            }
            break;
        }
        case WM_DPICHANGED: {
            // Moved to a screen of another DPI: the same size in inches there.
            const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
            SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                         suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
            Layout(HIWORD(wParam));
            return 0;
        }
        case WM_ACTIVATE:
            // A tip that follows the focus stays on top: it goes when another window comes forward.
            if (LOWORD(wParam) == WA_INACTIVE && focusTip_) {
                TOOLINFOW tool{sizeof tool};
                tool.hwnd = hwnd_;
                SendMessageW(focusTip_, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
                lastFocus_ = nullptr;
            }
            break;
        case WM_CLOSE:
            OnClose();
            return 0;
        case WM_QUERYENDSESSION:
            return TRUE;
        case WM_ENDSESSION:
            if (wParam) OnClose();
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProcW(hwnd_, msg, wParam, lParam);
}

}  // namespace zarnek
