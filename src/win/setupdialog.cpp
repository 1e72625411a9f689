#include "win/setupdialog.h"

#include "core/errors.h"
#include "core/settings.h"
#include "core/uitexts.h"
#include "core/version.h"
#include "platform/win32/winpaths.h"
#include "platform/win32/winservices.h"
#include "platform/win32/wintext.h"
#include "win/art.h"

#include <commctrl.h>
#include <shlwapi.h>
#include <windowsx.h>

#include <algorithm>
#include <vector>

namespace tavrel::win {

namespace {
constexpr int ClientWidth = 578, ClientHeight = 269;
constexpr int Edit1Id = 201, Edit2Id = 202, TopicId = 203, ResumeId = 204, FixedId = 205, LatinId = 206,
              EnglishId = 207;

constexpr COLORREF Green = RGB(0, 128, 0);
constexpr COLORREF Yellow = RGB(255, 255, 0);
constexpr COLORREF Black = RGB(0, 0, 0);
constexpr COLORREF White = RGB(255, 255, 255);
constexpr COLORREF LinkBlue = RGB(0, 0, 255);

struct TextLabel {
    std::string text;
    int x, y, w, h;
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
    HFONT sansSerif = nullptr, arial = nullptr, msSerif = nullptr, link = nullptr;
    HBRUSH greenBrush = nullptr;
    ArtPicture picture{L"SETUP"};
    std::vector<TextLabel> labels;   // 0 version, 1 delay, 2 pixels, 3 web, 4 contact, 5 shortcut, 6 install
    HWND hwnd = nullptr;
};

HFONT designFont(const wchar_t *family, int pixels, bool underline = false)
{
    return CreateFontW(-pixels, 0, 0, 0, FW_NORMAL, FALSE, underline, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, family);
}

bool webPagesOpen()
{
    wchar_t command[1024];
    DWORD size = 1024;
    return AssocQueryStringW(ASSOCF_NONE, ASSOCSTR_COMMAND, L"http", L"open", command, &size) == S_OK;
}

void errorBox(HWND owner, const std::string &message)
{
    MessageBoxW(owner, widen(message + ".").c_str(), widen(uitext::ErrorTitle).c_str(), MB_OK | MB_ICONERROR);
}

HWND control(Dialog &d, const wchar_t *cls, const std::string &text, DWORD style, int x, int y, int w, int h, int id,
             HFONT font)
{
    HWND c = CreateWindowExW(cls == std::wstring(L"EDIT") ? WS_EX_CLIENTEDGE : 0, cls, widen(text).c_str(),
                             WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, x, y, w, h, d.hwnd,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return c;
}

HWND checkBox(Dialog &d, const char *text, int x, int y, int w, int h, int id, HFONT font)
{
    // Caption on the left of the box; a wider font grows it to the left, so the box stays in place.
    HDC dc = GetDC(d.hwnd);
    HGDIOBJ old = SelectObject(dc, font);
    const std::wstring wide = widen(text);
    SIZE size{};
    GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(d.hwnd, dc);
    const int need = size.cx + 20;
    if (need > w) {
        const int right = x + w;
        x = std::max(0, right - need);
        w = right - x;
    }
    return control(d, L"BUTTON", text, BS_AUTOCHECKBOX | BS_LEFTTEXT | BS_RIGHT, x, y, w, h, id, font);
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
    d.sansSerif = designFont(L"MS Sans Serif", 11);
    d.arial = designFont(L"Arial", 11);
    d.msSerif = designFont(L"MS Serif", 11);
    d.link = designFont(L"MS Sans Serif", 11, true);
    d.greenBrush = CreateSolidBrush(Green);
    SetWindowTextW(hwnd, widen(uitext::SetupTitle).c_str());

    // Client area of the designed size, centred on the screen.
    RECT r{0, 0, ClientWidth, ClientHeight};
    AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE)));
    const int w = r.right - r.left, h = r.bottom - r.top;
    SetWindowPos(hwnd, nullptr, (GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 2, w,
                 h, SWP_NOZORDER);

    d.linksLive = webPagesOpen();
    const COLORREF linkColor = d.linksLive ? LinkBlue : Black;
    HFONT *linkFont = d.linksLive ? &d.link : &d.sansSerif;
    d.labels = {
        {std::string(uitext::VersionPrefix) + ProgramVersion, 152, 8, 121, 28, Black, CLR_INVALID, &d.arial},
        {uitext::DelayLabel, 10, 139, 291, 14, Black, CLR_INVALID, &d.arial},
        {uitext::PixelsLabel, 370, 139, 97, 14, Black, CLR_INVALID, &d.arial},
        {uitext::WebAddress, 168, 35, 102, 13, linkColor, CLR_INVALID, linkFont},
        {uitext::ContactLine, 8, 252, 365, 13, linkColor, Yellow, linkFont},
        {uitext::ShortcutLine, 35, 214, 159, 13, Black, Yellow, &d.sansSerif},
        {uitext::InstallLine, 35, 232, 187, 13, Yellow, Black, &d.sansSerif},
    };
    HDC dc = GetDC(hwnd);
    for (std::size_t i = 0; i < d.labels.size(); ++i) {
        TextLabel &l = d.labels[i];
        HGDIOBJ old = SelectObject(dc, *l.font);
        const std::wstring text = widen(l.text);
        RECT box{0, 0, 0, 0};
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, DT_CALCRECT | DT_NOPREFIX);
        SelectObject(dc, old);
        if (i == 0) {
            // The two version lines stay centred in the design box; a wider font widens it.
            const int width = std::max<int>(l.w, box.right);
            l.box = RECT{l.x, l.y, l.x + width, l.y + l.h};
        } else {
            l.box = RECT{l.x, l.y, l.x + box.right, l.y + box.bottom};
        }
    }
    ReleaseDC(hwnd, dc);

    // Tab order: Cancel, Edit1, Edit2, OK, then the five boxes.
    control(d, L"BUTTON", "Cancel", BS_PUSHBUTTON, 479, 224, 75, 25, IDCANCEL, d.sansSerif);
    HWND edit1 = control(d, L"EDIT", "50", ES_AUTOHSCROLL, 305, 137, 60, 21, Edit1Id, d.sansSerif);
    HWND edit2 = control(d, L"EDIT", "1", ES_AUTOHSCROLL, 467, 137, 97, 21, Edit2Id, d.sansSerif);
    // Any text, any length: nothing is checked before it is saved.
    SendMessageW(edit1, EM_SETLIMITTEXT, 0, 0);
    SendMessageW(edit2, EM_SETLIMITTEXT, 0, 0);
    control(d, L"BUTTON", "OK", BS_DEFPUSHBUTTON, 393, 224, 75, 25, IDOK, d.sansSerif);
    checkBox(d, uitext::TopicBox, 33, 160, 410, 17, TopicId, d.arial);
    HWND resume = checkBox(d, uitext::ResumeBox, 297, 180, 146, 17, ResumeId, d.arial);
    HWND fixed = checkBox(d, uitext::FixedBox, 311, 200, 132, 17, FixedId, d.sansSerif);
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
    checkBox(d, uitext::LatinBox, 34, 179, 124, 17, LatinId, d.arial);
    checkBox(d, uitext::EnglishBox, 34, 195, 124, 17, EnglishId, d.arial);
    CheckDlgButton(hwnd, ResumeId, BST_CHECKED);

    // The first activation reads the file; an absent file leaves the controls as they are.
    DialogSettings values = controlValues(hwnd);
    readDialogSettings(d.settingsDir, values);
    showValues(hwnd, values);
    SetFocus(GetDlgItem(hwnd, IDCANCEL));
}

void paint(Dialog &d, HDC dc)
{
    RECT all{0, 0, ClientWidth, ClientHeight};
    SetDCBrushColor(dc, White);
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    RECT band{-8, 120, -8 + 577, 120 + 153};
    FillRect(dc, &band, d.greenBrush);
    if (!d.picture.isNull()) {
        HDC mem = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(mem, d.picture.bitmap());
        const unsigned int key = d.picture.pixels()[static_cast<std::size_t>(d.picture.height() - 1) * d.picture.width()];
        TransparentBlt(dc, 32, 12, 96, 120, mem, 0, 0, d.picture.width(), d.picture.height(),
                       RGB((key >> 16) & 0xFF, (key >> 8) & 0xFF, key & 0xFF));
        SelectObject(mem, old);
        DeleteDC(mem);
    }
    SetBkMode(dc, TRANSPARENT);
    for (std::size_t i = 0; i < d.labels.size(); ++i) {
        const TextLabel &l = d.labels[i];
        COLORREF background = l.background;
        if (i == 5 && d.shortcutClicked)
            background = White;   // the only sign that the click was taken
        if (background != CLR_INVALID) {
            SetDCBrushColor(dc, background);
            FillRect(dc, &l.box, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
        }
        HGDIOBJ old = SelectObject(dc, *l.font);
        SetTextColor(dc, l.color);
        RECT box = l.box;
        const std::wstring text = widen(l.text);
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, (i == 0 ? DT_CENTER : DT_LEFT) | DT_NOPREFIX);
        SelectObject(dc, old);
    }
}

void clicked(Dialog &d, POINT p)
{
    auto hit = [&](std::size_t i) { return PtInRect(&d.labels[i].box, p) != FALSE; };
    if (hit(3) && d.linksLive) {
        openLink(std::string("http://") + uitext::WebAddress);
    } else if (hit(4) && d.linksLive) {
        openLink(std::string("mailto:") + uitext::MailAddress);
    } else if (hit(5)) {
        d.shortcutClicked = true;
        InvalidateRect(d.hwnd, &d.labels[5].box, TRUE);
        const std::string folder = desktopFolder();
        const std::string link = folder + uitext::ShortcutName + ".lnk";
        const std::string program = programFolder() + programFileName();
        if (folder.empty() || !writeShortcut(link, ShortcutFields{program, "/s", d.programDir, program, 0}))
            errorBox(d.hwnd, WriteError(link).what());
    } else if (hit(6)) {
        const std::string scr = d.programDir + "Tavrel.scr";
        const DWORD attributes = GetFileAttributesW(widen(scr).c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            MessageBoxW(d.hwnd, widen(uitext::ScrNotFound).c_str(), widen(uitext::InformationTitle).c_str(),
                        MB_OK | MB_ICONINFORMATION);
        } else if (!installScreenSaver(scr)) {
            errorBox(d.hwnd, WriteError("HKEY_CURRENT_USER\\Control Panel\\Desktop").what());
        } else {
            openScreenSaverSettings();
        }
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
        SetTextColor(dc, Black);
        SetBkColor(dc, Green);
        return reinterpret_cast<INT_PTR>(d->greenBrush);
    }
    case WM_LBUTTONUP:
        clicked(*d, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
        return TRUE;
    case WM_SETCURSOR:
        if (d && d->linksLive && LOWORD(lp) == HTCLIENT) {
            POINT p;
            GetCursorPos(&p);
            ScreenToClient(hwnd, &p);
            if (PtInRect(&d->labels[3].box, p) || PtInRect(&d->labels[4].box, p)) {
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
                          static_cast<HGDIOBJ>(d->msSerif), static_cast<HGDIOBJ>(d->link),
                          static_cast<HGDIOBJ>(d->greenBrush)})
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
