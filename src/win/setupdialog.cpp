#include "win/setupdialog.h"

#include "core/controlhit.h"
#include "core/design.h"
#include "core/errors.h"
#include "core/saverinstall.h"
#include "core/settings.h"
#include "core/uitexts.h"
#include "core/version.h"
#include "platform/paths.h"
#include "platform/screensaverinstall.h"
#include "platform/urlhandler.h"
#include "platform/win32/winservices.h"
#include "platform/win32/wintext.h"
#include "win/art.h"
#include "win/look.h"

#include <commctrl.h>
#include <shlwapi.h>
#include <windowsx.h>

#include <algorithm>
#include <vector>

namespace tavrel::win {

namespace {
namespace ds = design::setup;
constexpr int Edit1Id = 201, Edit2Id = 202, TopicId = 203, ResumeId = 204, FixedId = 205, LatinId = 206,
              EnglishId = 207;

struct TextLabel {
    std::string text;
    Rect place;                   // as designed
    COLORREF color, background;   // background CLR_INVALID: none
    HFONT *font;
    RECT box{};                   // where it is drawn, sized to its text
};

struct Dialog {
    std::string programDir, settingsDir;
    bool overSaver = false;
    bool saved = false;
    bool linksLive = false;
    bool shortcutClicked = false;
    SetupLabel pressedOn = SetupLabel::None;
    HFONT sansSerif = nullptr, arial = nullptr, link = nullptr;
    HBRUSH bandBrush = nullptr;
    ArtPicture picture{L"SETUP"};
    std::vector<TextLabel> labels;   // 0 version, 1 delay, 2 pixels, 3 web, 4 contact, 5 shortcut, 6 install
    HWND hwnd = nullptr;
};
enum { VersionLabel = 0, WebLabel = 3, MailLabel = 4, ShortcutLabel = 5, InstallLabel = 6 };

// The fonts the dialog draws with: the form's, the labels' Arial, the live links'.
HFONT *fontFor(Dialog &dlg, const design::Font &f)
{
    return f.family == std::string("Arial") ? &dlg.arial : &dlg.sansSerif;
}

SetupLabelBoxes labelBoxes(const Dialog &dlg)
{
    const auto box = [&dlg](int i) { return fromRECT(dlg.labels[static_cast<std::size_t>(i)].box); };
    return SetupLabelBoxes{box(WebLabel), box(MailLabel), box(ShortcutLabel), box(InstallLabel)};
}

SetupLabel labelAt(const Dialog &dlg, POINT p) { return setupLabelAt(labelBoxes(dlg), p.x, p.y); }

void errorBox(HWND owner, const std::string &message)
{
    MessageBoxW(owner, widen(message + ".").c_str(), widen(uitext::ErrorTitle).c_str(), MB_OK | MB_ICONERROR);
}

HWND control(Dialog &d, const wchar_t *cls, const std::string &text, DWORD style, const Rect &place, int id,
             HFONT font)
{
    HWND c = CreateWindowExW(cls == std::wstring(L"EDIT") ? WS_EX_CLIENTEDGE : 0, cls, widen(text).c_str(),
                             WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, place.left, place.top, place.width,
                             place.height, d.hwnd,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return c;
}

HWND checkBox(Dialog &d, const char *text, const design::Control &c, int id)
{
    // Caption on the left of the box; a wider font grows it to the left, so the box stays in place.
    HFONT font = *fontFor(d, c.font);
    HDC dc = GetDC(d.hwnd);
    HGDIOBJ old = SelectObject(dc, font);
    const std::wstring wide = widen(text);
    SIZE size{};
    GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(d.hwnd, dc);
    const int need = size.cx + 20;   // the caption and the box beside it
    return control(d, L"BUTTON", text, BS_AUTOCHECKBOX | BS_LEFTTEXT | BS_RIGHT, design::growLeftToFit(c.place, need),
                   id, font);
}

std::string windowText(HWND w)
{
    const int n = GetWindowTextLengthW(w);
    std::wstring text(static_cast<std::size_t>(n) + 1, L'\0');
    GetWindowTextW(w, text.data(), n + 1);
    text.resize(static_cast<std::size_t>(n));
    return narrow(text);
}

DialogSettings controlValues(HWND hwnd)
{
    DialogSettings v;
    v.speed = windowText(GetDlgItem(hwnd, Edit1Id));
    v.pixels = windowText(GetDlgItem(hwnd, Edit2Id));
    auto ticked = [hwnd](int id) { return IsDlgButtonChecked(hwnd, id) == BST_CHECKED; };
    v.topic = ticked(TopicId);
    v.resume = ticked(ResumeId);
    v.fixed = ticked(FixedId);
    v.latin = ticked(LatinId);
    v.english = ticked(EnglishId);
    return v;
}

void showValues(HWND hwnd, const DialogSettings &v)
{
    SetDlgItemTextW(hwnd, Edit1Id, widen(v.speed).c_str());
    SetDlgItemTextW(hwnd, Edit2Id, widen(v.pixels).c_str());
    CheckDlgButton(hwnd, TopicId, v.topic ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(hwnd, ResumeId, v.resume ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(hwnd, FixedId, v.fixed ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(hwnd, LatinId, v.latin ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(hwnd, EnglishId, v.english ? BST_CHECKED : BST_UNCHECKED);
}

void build(Dialog &d)
{
    HWND hwnd = d.hwnd;
    d.sansSerif = makeFont(ds::Form.font);
    d.arial = makeFont(ds::Label1.font);
    d.link = makeFont(ds::LinkFont);
    d.bandBrush = CreateSolidBrush(colorRef(ds::Label4.background));
    SetWindowTextW(hwnd, widen(uitext::SetupTitle).c_str());

    // Client area of the designed size, centred on the screen.
    RECT r = toRECT(ds::Form.place);
    AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE)));
    const int w = r.right - r.left, h = r.bottom - r.top;
    SetWindowPos(hwnd, nullptr, (GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 2, w,
                 h, SWP_NOZORDER);

    d.linksLive = hasHtmlHandler();
    const auto label = [&d](std::string text, const design::Control &c) {
        return TextLabel{std::move(text), c.place, colorRef(c.text), colorRef(c.background), fontFor(d, c.font)};
    };
    const auto link = [&d, &label](std::string text, const design::Control &c) {
        TextLabel l = label(std::move(text), c);
        if (d.linksLive) {
            l.color = colorRef(ds::LinkText);
            l.font = &d.link;
        }
        return l;
    };
    d.labels = {
        label(std::string(uitext::VersionPrefix) + ProgramVersion, ds::Label3),
        label(uitext::DelayLabel, ds::Label1),
        label(uitext::PixelsLabel, ds::Label2),
        link(uitext::WebAddress, ds::mdURLLabel1),
        link(uitext::ContactLine, ds::mdURLLabel2),
        label(uitext::ShortcutLine, ds::Label6),
        label(uitext::InstallLine, ds::Label7),
    };
    HDC dc = GetDC(hwnd);
    for (std::size_t i = 0; i < d.labels.size(); ++i) {
        TextLabel &l = d.labels[i];
        HGDIOBJ old = SelectObject(dc, *l.font);
        const std::wstring text = widen(l.text);
        RECT box{0, 0, 0, 0};
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, DT_CALCRECT | DT_NOPREFIX);
        SelectObject(dc, old);
        if (i == VersionLabel) {
            // The two version lines stay centred in the design box; a wider font widens it.
            l.box = toRECT(design::widenToFit(l.place, box.right));
        } else {
            l.box = RECT{l.place.left, l.place.top, l.place.left + box.right, l.place.top + box.bottom};
        }
    }
    ReleaseDC(hwnd, dc);

    // Tab order: Cancel, Edit1, Edit2, OK, then the five boxes.
    control(d, L"BUTTON", uitext::CancelButton, BS_PUSHBUTTON, ds::Cancel.place, IDCANCEL, d.sansSerif);
    HWND edit1 = control(d, L"EDIT", "", ES_AUTOHSCROLL, ds::Edit1.place, Edit1Id, d.sansSerif);
    HWND edit2 = control(d, L"EDIT", "", ES_AUTOHSCROLL, ds::Edit2.place, Edit2Id, d.sansSerif);
    // Any text, any length: nothing is checked before it is saved.
    SendMessageW(edit1, EM_SETLIMITTEXT, 0, 0);
    SendMessageW(edit2, EM_SETLIMITTEXT, 0, 0);
    control(d, L"BUTTON", uitext::OkButton, BS_DEFPUSHBUTTON, ds::BitBtn1.place, IDOK, d.sansSerif);
    checkBox(d, uitext::TopicBox, ds::topic, TopicId);
    HWND resume = checkBox(d, uitext::ResumeBox, ds::resume, ResumeId);
    HWND fixed = checkBox(d, uitext::FixedBox, ds::fixed, FixedId);
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&icc);
    HWND hints = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    static std::wstring resumeHint = widen(uitext::ResumeHint), fixedHint = widen(uitext::FixedHint);
    for (auto [box, text] : {std::pair{resume, resumeHint.data()}, std::pair{fixed, fixedHint.data()}}) {
        TOOLINFOW ti{};
        ti.cbSize = TTTOOLINFOW_V1_SIZE;
        ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        ti.hwnd = hwnd;
        ti.uId = reinterpret_cast<UINT_PTR>(box);
        ti.lpszText = text;
        SendMessageW(hints, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    }
    checkBox(d, uitext::LatinBox, ds::latin, LatinId);
    checkBox(d, uitext::EnglishBox, ds::english, EnglishId);

    // The first activation reads the file; an absent file leaves the design values.
    DialogSettings values;
    readDialogSettings(d.settingsDir, values);
    showValues(hwnd, values);
    SetFocus(GetDlgItem(hwnd, IDCANCEL));
}

void paint(Dialog &d, HDC dc)
{
    RECT all = toRECT(ds::Form.place);
    SetDCBrushColor(dc, colorRef(ds::Form.background));
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    RECT band = toRECT(design::clipToParent(ds::Label4.place, ds::Form.place.width, ds::Form.place.height));
    FillRect(dc, &band, d.bandBrush);
    if (!d.picture.isNull()) {
        HDC mem = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(mem, d.picture.bitmap());
        const unsigned int key = d.picture.pixels()[static_cast<std::size_t>(d.picture.height() - 1) * d.picture.width()];
        const Rect &place = ds::Image2.place;
        TransparentBlt(dc, place.left, place.top, place.width, place.height, mem, 0, 0, d.picture.width(),
                       d.picture.height(),
                       RGB((key >> 16) & 0xFF, (key >> 8) & 0xFF, key & 0xFF));
        SelectObject(mem, old);
        DeleteDC(mem);
    }
    SetBkMode(dc, TRANSPARENT);
    for (std::size_t i = 0; i < d.labels.size(); ++i) {
        const TextLabel &l = d.labels[i];
        COLORREF background = l.background;
        if (i == ShortcutLabel && d.shortcutClicked)
            background = colorRef(ds::Label6Clicked);   // the only sign that the click was taken
        if (background != CLR_INVALID) {
            SetDCBrushColor(dc, background);
            FillRect(dc, &l.box, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
        }
        HGDIOBJ old = SelectObject(dc, *l.font);
        SetTextColor(dc, l.color);
        RECT box = l.box;
        const std::wstring text = widen(l.text);
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box,
                  (i == VersionLabel ? DT_CENTER : DT_LEFT) | DT_NOPREFIX);
        SelectObject(dc, old);
    }
}

void installClicked(Dialog &d)
{
    const std::string scr = installProgramPath(d.programDir);
    InstallStep step = installLabelStep(scrFileExists(scr));
    if (step.action == InstallAction::Install) {
        try {
            step = installLabelStep(true, installScreenSaver(scr));
        } catch (const Error &e) {
            errorBox(d.hwnd, e.what());
            return;
        }
    }
    if (step.action == InstallAction::ShowInformation)
        MessageBoxW(d.hwnd, widen(step.text).c_str(), widen(uitext::InformationTitle).c_str(),
                    MB_OK | MB_ICONINFORMATION);
    else if (step.action == InstallAction::ReportError)
        errorBox(d.hwnd, step.text);
}

void clicked(Dialog &d, SetupLabel label)
{
    const SetupClickAction click = setupClickAction(label, d.linksLive);
    switch (click.action) {
    case SetupClick::OpenLink:
        openUrl(click.url);
        break;
    case SetupClick::AddShortcut: {
        d.shortcutClicked = true;
        InvalidateRect(d.hwnd, &d.labels[ShortcutLabel].box, TRUE);
        const std::string folder = desktopDir();
        const std::string link = folder + "\\" + uitext::ShortcutName + ".lnk";
        const std::string program = executablePath();
        if (folder.empty() || !writeShortcut(link, ShortcutFields{program, "/s", d.programDir, program, 0}))
            errorBox(d.hwnd, WriteError(link).what());
        break;
    }
    case SetupClick::Install:
        installClicked(d);
        break;
    case SetupClick::None:
        break;
    }
}

INT_PTR CALLBACK dialogProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    auto *d = reinterpret_cast<Dialog *>(GetWindowLongPtrW(hwnd, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG:
        d = reinterpret_cast<Dialog *>(lp);
        SetWindowLongPtrW(hwnd, DWLP_USER, reinterpret_cast<LONG_PTR>(d));
        d->hwnd = hwnd;
        build(*d);
        return FALSE;   // the focus is set: Cancel, the first in tab order
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        paint(*d, dc);
        EndPaint(hwnd, &ps);
        return TRUE;
    }
    case WM_ERASEBKGND:
        return TRUE;
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC: {
        // The check boxes sit on the green band.
        HDC dc = reinterpret_cast<HDC>(wp);
        SetTextColor(dc, colorRef(ds::topic.text));
        SetBkColor(dc, colorRef(ds::topic.background));
        return reinterpret_cast<INT_PTR>(d->bandBrush);
    }
    case WM_LBUTTONDOWN:
        d->pressedOn = labelAt(*d, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
        return TRUE;
    case WM_LBUTTONUP: {
        const SetupLabel released = labelAt(*d, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
        const SetupLabel pressed = d->pressedOn;
        d->pressedOn = SetupLabel::None;
        if (isClick(pressed, released))
            clicked(*d, released);
        return TRUE;
    }
    case WM_SETCURSOR:
        if (d && d->linksLive && LOWORD(lp) == HTCLIENT) {
            POINT p;
            GetCursorPos(&p);
            ScreenToClient(hwnd, &p);
            if (setupHandCursor(labelAt(*d, p), d->linksLive)) {
                SetCursor(LoadCursorW(nullptr, IDC_HAND));
                SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, TRUE);
                return TRUE;
            }
        }
        return FALSE;
    case WM_COMMAND:
        switch (LOWORD(wp)) {
        case IDOK:
            // A refused write stops here; the dialog stays open.
            try {
                writeDialogSettings(d->settingsDir, controlValues(hwnd));
            } catch (const Error &e) {
                errorBox(hwnd, e.what());
                return TRUE;
            }
            d->saved = true;
            EndDialog(hwnd, IDOK);
            return TRUE;
        case IDCANCEL:   // the Cancel button, Esc and the close box
            EndDialog(hwnd, IDCANCEL);
            return TRUE;
        default:
            return FALSE;
        }
    case WM_DESTROY:
        for (HGDIOBJ o : {static_cast<HGDIOBJ>(d->sansSerif), static_cast<HGDIOBJ>(d->arial),
                          static_cast<HGDIOBJ>(d->link), static_cast<HGDIOBJ>(d->bandBrush)})
            DeleteObject(o);
        return FALSE;
    default:
        return FALSE;
    }
}
} // namespace

bool runSetupDialog(HWND owner, const std::string &programDir, const std::string &settingsDir, bool overSaver)
{
    // An empty dialog template: the controls are created at WM_INITDIALOG.
    alignas(4) WORD memory[32] = {};
    auto *t = reinterpret_cast<DLGTEMPLATE *>(memory);
    t->style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE;
    t->dwExtendedStyle = 0;
    t->cdit = 0;
    t->cx = 100;
    t->cy = 50;
    // Menu, class and title follow as empty WORD strings (already zero).
    Dialog d;
    d.programDir = programDir;
    d.settingsDir = settingsDir;
    d.overSaver = overSaver;
    DialogBoxIndirectParamW(GetModuleHandleW(nullptr), t, owner, dialogProc, reinterpret_cast<LPARAM>(&d));
    return d.saved;
}

} // namespace tavrel::win
