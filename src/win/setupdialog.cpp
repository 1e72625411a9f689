#include "win/setupdialog.h"

#include "core/controlhit.h"
#include "core/design.h"
#include "core/settings.h"
#include "core/setupcontroller.h"
#include "core/uitexts.h"
#include "core/version.h"
#include "platform/desktopidle.h"
#include "platform/screensaverinstall.h"
#include "platform/shortcut.h"
#include "platform/urlhandler.h"
#include "platform/win32/wintext.h"
#include "win/art.h"
#include "win/look.h"
#include "win/winui.h"

#include <windowsx.h>

#include <optional>
#include <utility>
#include <vector>

namespace tavrel::win {

namespace {
namespace ds = design::setup;
constexpr int Edit1Id = 201, Edit2Id = 202, TopicId = 203, ResumeId = 204, FixedId = 205, LatinId = 206,
              EnglishId = 207, Edit3Id = 208;
// Posted once an error report's box has returned: an activation after it is no longer the box's.
constexpr UINT ErrorReportClosedMessage = WM_APP + 1;

struct TextLabel {
    std::string text;
    Rect place;                   // as designed
    COLORREF color, background;   // background CLR_INVALID: none
    HFONT *font;
    RECT box{};                   // where it is drawn, sized to its text
};
enum { VersionLabel = 0, WebLabel = 3, MailLabel = 4, ShortcutLabel = 5, InstallLabel = 6, DesktopDelayLabel = 9 };

// The five boxes: their control ids and the settings they show.
struct BoxControl {
    int id;
    SetupField field;
    bool DialogSettings::*value;
};
constexpr BoxControl Boxes[] = {
    {TopicId, SetupField::topic, &DialogSettings::topic},
    {ResumeId, SetupField::resume, &DialogSettings::resume},
    {FixedId, SetupField::fixed, &DialogSettings::fixed},
    {LatinId, SetupField::latin, &DialogSettings::latin},
    {EnglishId, SetupField::english, &DialogSettings::english},
};

std::string windowText(HWND w)
{
    const int n = GetWindowTextLengthW(w);
    std::wstring text(static_cast<std::size_t>(n) + 1, L'\0');
    GetWindowTextW(w, text.data(), n + 1);
    text.resize(static_cast<std::size_t>(n));
    return narrow(text);
}

bool ownThreadWindow(HWND w) { return w && GetWindowThreadProcessId(w, nullptr) == GetCurrentThreadId(); }

// The dialog: its controls and drawing, its events forwarded to the
// SetupController, which tells it (as SetupView) what to show; the desktop's
// services (as SetupServices) are the Win32 ones.
class SetupDialog final : private SetupView, private SetupServices {
public:
    SetupDialog(std::string programDir, std::string settingsDir, bool overSaver)
        : m_programDir(std::move(programDir)), m_settingsDir(std::move(settingsDir))
    {
        m_controller.setOverSaver(overSaver);
    }

    // True when OK saved the settings and closed the dialog.
    bool run(HWND owner);

private:
    static INT_PTR CALLBACK dialogProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    INT_PTR handle(UINT msg, WPARAM wp, LPARAM lp);

    // One handler per message.
    void onInitDialog();
    void onPaint();
    INT_PTR onControlColor(HDC dc);
    void onMouseDown(POINT p);
    void onMouseUp(POINT p);
    bool onSetCursor(LPARAM lp);
    bool onCommand(int id, int code, HWND control);
    void onActivate(int state, HWND other);
    void onDestroy();

    void makeFonts();
    void placeWindow();
    void makeLabels();
    void measureLabels();
    void makeControls();
    HWND control(const wchar_t *cls, const std::string &text, DWORD style, const Rect &place, int id, HFONT font);
    HWND checkBox(const char *text, const design::Control &c, int id);
    SetupLabel labelAt(POINT p) const;
    HFONT *fontFor(const design::Font &f) { return f.family == std::string("Arial") ? &m_labelFont : &m_formFont; }

    // SetupView
    void showValues(const DialogSettings &values) override;
    void showDesktopDelay(const std::string &text) override;
    void showLinksLive(bool live) override;
    void markShortcutClicked() override;
    void showInformation(const std::string &text) override;
    void showError(const std::string &message) override;
    void close() override;

    // SetupServices
    std::string settingsFolder() override { return m_settingsDir; }
    std::string programFolder() override { return m_programDir; }
    bool webPagesOpen() override { return hasHtmlHandler(); }
    void openUrl(const std::string &url) override { tavrel::openUrl(url); }
    bool isFile(const std::string &path) override { return scrFileExists(path); }
    InstallOutcome installScreenSaver(const std::string &scrPath) override { return tavrel::installScreenSaver(scrPath); }
    ShortcutFacts shortcutFacts() override { return tavrel::shortcutFacts(); }
    void writeShortcut(const ShortcutPlan &plan) override { tavrel::writeShortcut(plan); }
    bool applyToSaver() override;
    // The system starts the saver after its own timeout, which the idle field shows and sets.
    std::optional<int> systemIdleDelay() override { return tavrel::systemIdleDelay(); }
    void setSystemIdleDelay(int seconds) override { tavrel::setSystemIdleDelay(seconds); }
    std::optional<int> desktopBlankDelay() override { return tavrel::desktopBlankDelay(); }

    std::string m_programDir, m_settingsDir;
    SetupController m_controller{*this, *this};
    HWND m_hwnd = nullptr;
    bool m_okPressed = false;          // OK's handler runs: a close now is OK's
    bool m_saved = false;
    bool m_shortcutClicked = false;
    bool m_lostToOtherProgram = false;   // the last deactivation went to another program
    bool m_errorReportShown = false;     // the error report's box is open or has just closed
    SetupLabel m_pressedOn = SetupLabel::None;
    HFONT m_formFont = nullptr;    // the form's own font: buttons, edits, the fixed box
    HFONT m_labelFont = nullptr;   // the captions and the other boxes
    HFONT m_linkFont = nullptr;    // the live link labels
    HBRUSH m_bandBrush = nullptr;
    ArtPicture m_picture{L"SETUP"};
    // 0 version, 1 delay, 2 pixels, 3 web, 4 contact, 5 shortcut, 6 install, 7 idle time, 8 its unit,
    // 9 the desktop's own delay
    std::vector<TextLabel> m_labels;
};

// --- Building -------------------------------------------------------------------------------

void SetupDialog::makeFonts()
{
    m_formFont = makeFont(ds::Form.font);
    m_labelFont = makeFont(ds::Label1.font);
    m_linkFont = makeFont(ds::LinkFont);
    m_bandBrush = CreateSolidBrush(colorRef(ds::Label4.background));
}

void SetupDialog::placeWindow()
{
    SetWindowTextW(m_hwnd, widen(uitext::SetupTitle).c_str());
    // Client area of the designed size, centred on the screen.
    RECT r = toRECT(ds::Form.place);
    AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongPtrW(m_hwnd, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(m_hwnd, GWL_EXSTYLE)));
    const int w = r.right - r.left, h = r.bottom - r.top;
    SetWindowPos(m_hwnd, nullptr, (GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 2,
                 w, h, SWP_NOZORDER);
}

void SetupDialog::makeLabels()
{
    const auto label = [this](std::string text, const design::Control &c) {
        return TextLabel{std::move(text), c.place, colorRef(c.text), colorRef(c.background), fontFor(c.font)};
    };
    m_labels = {
        label(std::string(uitext::VersionPrefix) + ProgramVersion, ds::Label3),
        label(uitext::DelayLabel, ds::Label1),
        label(uitext::PixelsLabel, ds::Label2),
        label(uitext::WebAddress, ds::mdURLLabel1),
        label(uitext::ContactLine, ds::mdURLLabel2),
        label(uitext::ShortcutLine, ds::Label6),
        label(uitext::InstallLine, ds::Label7),
        label(uitext::IdleLabel, ds::Label8),
        label(uitext::IdleUnit, ds::Label9),
        label("", ds::Label10),
    };
    measureLabels();
}

// Each label's box sized to its text (the version's two lines too) in its font.
void SetupDialog::measureLabels()
{
    WindowDC dc(m_hwnd);
    for (std::size_t i = 0; i < m_labels.size(); ++i) {
        TextLabel &l = m_labels[i];
        const SIZE size = measureText(dc.get(), *l.font, l.text, 0);
        if (i == VersionLabel) {
            // The two version lines stay centred in the design box; a wider font widens it.
            l.box = toRECT(design::widenToFit(l.place, size.cx));
        } else if (i == DesktopDelayLabel) {
            l.box = toRECT(l.place);   // its text wraps inside the design box
        } else {
            l.box = RECT{l.place.left, l.place.top, l.place.left + size.cx, l.place.top + size.cy};
        }
    }
}

HWND SetupDialog::control(const wchar_t *cls, const std::string &text, DWORD style, const Rect &place, int id,
                          HFONT font)
{
    HWND c = CreateWindowExW(cls == std::wstring(L"EDIT") ? WS_EX_CLIENTEDGE : 0, cls, widen(text).c_str(),
                             WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, place.left, place.top, place.width,
                             place.height, m_hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                             GetModuleHandleW(nullptr), nullptr);
    SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return c;
}

HWND SetupDialog::checkBox(const char *text, const design::Control &c, int id)
{
    // Caption on the left of the box; a wider font grows it to the left, so the box stays in place.
    HFONT font = *fontFor(c.font);
    const int need = measureText(m_hwnd, font, text).cx + 20;   // the caption and the box beside it
    return control(L"BUTTON", text, BS_AUTOCHECKBOX | BS_LEFTTEXT | BS_RIGHT, design::growLeftToFit(c.place, need),
                   id, font);
}

void SetupDialog::makeControls()
{
    // Tab order: Cancel, Edit1, Edit2, Edit3, OK, then the five boxes.
    control(L"BUTTON", uitext::CancelButton, BS_PUSHBUTTON, ds::Cancel.place, IDCANCEL, m_formFont);
    // Any text, any length: nothing is checked before it is saved (the idle
    // time is checked by OK).
    for (const auto &[place, id] : {std::pair{ds::Edit1.place, Edit1Id}, std::pair{ds::Edit2.place, Edit2Id},
                                    std::pair{ds::Edit3.place, Edit3Id}})
        SendMessageW(control(L"EDIT", "", ES_AUTOHSCROLL, place, id, m_formFont), EM_SETLIMITTEXT, 0, 0);
    control(L"BUTTON", uitext::OkButton, BS_DEFPUSHBUTTON, ds::BitBtn1.place, IDOK, m_formFont);
    checkBox(uitext::TopicBox, ds::topic, TopicId);
    HWND resume = checkBox(uitext::ResumeBox, ds::resume, ResumeId);
    HWND fixed = checkBox(uitext::FixedBox, ds::fixed, FixedId);
    HWND hints = createHints(m_hwnd);
    addHint(hints, m_hwnd, resume, uitext::ResumeHint);
    addHint(hints, m_hwnd, fixed, uitext::FixedHint);
    checkBox(uitext::LatinBox, ds::latin, LatinId);
    checkBox(uitext::EnglishBox, ds::english, EnglishId);
}

// --- Messages -------------------------------------------------------------------------------

INT_PTR CALLBACK SetupDialog::dialogProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_INITDIALOG) {
        auto *d = reinterpret_cast<SetupDialog *>(lp);
        SetWindowLongPtrW(hwnd, DWLP_USER, reinterpret_cast<LONG_PTR>(d));
        d->m_hwnd = hwnd;
        d->onInitDialog();
        return FALSE;   // the focus is set: Cancel, the first in tab order
    }
    auto *d = reinterpret_cast<SetupDialog *>(GetWindowLongPtrW(hwnd, DWLP_USER));
    return d ? d->handle(msg, wp, lp) : FALSE;
}

INT_PTR SetupDialog::handle(UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_PAINT: onPaint(); return TRUE;
    case WM_ERASEBKGND: return TRUE;
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC: return onControlColor(reinterpret_cast<HDC>(wp));
    case WM_LBUTTONDOWN: onMouseDown(POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}); return TRUE;
    case WM_LBUTTONUP: onMouseUp(POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}); return TRUE;
    case WM_SETCURSOR: return onSetCursor(lp);
    case WM_COMMAND: return onCommand(LOWORD(wp), HIWORD(wp), reinterpret_cast<HWND>(lp));
    case WM_ACTIVATE: onActivate(LOWORD(wp), reinterpret_cast<HWND>(lp)); return FALSE;   // the dialog's focus handling too
    case ErrorReportClosedMessage: m_errorReportShown = false; return TRUE;
    case WM_DESTROY: onDestroy(); return FALSE;
    default: return FALSE;
    }
}

void SetupDialog::onInitDialog()
{
    makeFonts();
    placeWindow();
    makeLabels();
    makeControls();
    m_controller.opened();
    SetFocus(GetDlgItem(m_hwnd, IDCANCEL));
}

void SetupDialog::onPaint()
{
    PaintDC paint(m_hwnd);
    HDC dc = paint.get();
    RECT all = toRECT(ds::Form.place);
    SetDCBrushColor(dc, colorRef(ds::Form.background));
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    RECT band = toRECT(design::clipToParent(ds::Label4.place, ds::Form.place.width, ds::Form.place.height));
    FillRect(dc, &band, m_bandBrush);
    drawKeyed(dc, toRECT(ds::Image2.place), m_picture);
    for (std::size_t i = 0; i < m_labels.size(); ++i) {
        const TextLabel &l = m_labels[i];
        COLORREF background = l.background;
        if (i == ShortcutLabel && m_shortcutClicked)
            background = colorRef(ds::Label6Clicked);
        if (background != CLR_INVALID) {
            SetDCBrushColor(dc, background);
            FillRect(dc, &l.box, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
        }
        drawText(dc, l.text, l.box, *l.font, l.color,
                 i == VersionLabel ? DT_CENTER : i == DesktopDelayLabel ? DT_LEFT | DT_WORDBREAK : DT_LEFT);
    }
}

INT_PTR SetupDialog::onControlColor(HDC dc)
{
    // The check boxes sit on the green band.
    SetTextColor(dc, colorRef(ds::topic.text));
    SetBkColor(dc, colorRef(ds::topic.background));
    return reinterpret_cast<INT_PTR>(m_bandBrush);
}

SetupLabel SetupDialog::labelAt(POINT p) const
{
    const auto box = [this](int i) { return fromRECT(m_labels[static_cast<std::size_t>(i)].box); };
    return setupLabelAt(SetupLabelBoxes{box(WebLabel), box(MailLabel), box(ShortcutLabel), box(InstallLabel)}, p.x,
                        p.y);
}

void SetupDialog::onMouseDown(POINT p) { m_pressedOn = labelAt(p); }

void SetupDialog::onMouseUp(POINT p)
{
    const SetupLabel released = labelAt(p);
    const SetupLabel pressed = m_pressedOn;
    m_pressedOn = SetupLabel::None;
    if (isClick(pressed, released))
        m_controller.labelClicked(released);
}

bool SetupDialog::onSetCursor(LPARAM lp)
{
    if (LOWORD(lp) != HTCLIENT)
        return false;
    POINT p;
    GetCursorPos(&p);
    ScreenToClient(m_hwnd, &p);
    if (!m_controller.handCursorOver(labelAt(p)))
        return false;
    SetCursor(LoadCursorW(nullptr, IDC_HAND));
    SetWindowLongPtrW(m_hwnd, DWLP_MSGRESULT, TRUE);
    return true;
}

bool SetupDialog::onCommand(int id, int code, HWND control)
{
    switch (id) {
    case IDOK:
        m_okPressed = true;
        m_controller.okPressed();
        m_okPressed = false;
        return true;
    case IDCANCEL:   // the Cancel button, Esc and the close box
        m_controller.cancelPressed();
        return true;
    case Edit1Id:
    case Edit2Id:
    case Edit3Id:
        if (code != EN_CHANGE)
            return false;
        m_controller.textChanged(id == Edit1Id   ? SetupField::Edit1
                                 : id == Edit2Id ? SetupField::Edit2
                                                 : SetupField::Edit3,
                                 windowText(control));
        return true;
    default:
        for (const BoxControl &b : Boxes) {
            if (b.id == id && code == BN_CLICKED) {
                m_controller.boxChanged(b.field, IsDlgButtonChecked(m_hwnd, id) == BST_CHECKED);
                return true;
            }
        }
        return false;
    }
}

void SetupDialog::onActivate(int state, HWND other)
{
    if (state == WA_INACTIVE) {
        // `other` is the window taking the activation; null or another
        // thread's when it is another program's.
        m_lostToOtherProgram = !ownThreadWindow(other);
        return;
    }
    const ActivationFrom from = m_errorReportShown     ? ActivationFrom::ErrorReport
                                : m_lostToOtherProgram ? ActivationFrom::OtherProgram
                                                       : ActivationFrom::Program;
    m_errorReportShown = false;
    m_lostToOtherProgram = false;
    m_controller.activated(from);
}

void SetupDialog::onDestroy()
{
    for (HGDIOBJ o : {static_cast<HGDIOBJ>(m_formFont), static_cast<HGDIOBJ>(m_labelFont),
                      static_cast<HGDIOBJ>(m_linkFont), static_cast<HGDIOBJ>(m_bandBrush)})
        DeleteObject(o);
}

// --- What the controller shows --------------------------------------------------------------

void SetupDialog::showValues(const DialogSettings &values)
{
    SetDlgItemTextW(m_hwnd, Edit1Id, widen(values.speed).c_str());
    SetDlgItemTextW(m_hwnd, Edit2Id, widen(values.pixels).c_str());
    SetDlgItemTextW(m_hwnd, Edit3Id, widen(values.idleMinutes).c_str());
    for (const BoxControl &b : Boxes)
        CheckDlgButton(m_hwnd, b.id, values.*b.value ? BST_CHECKED : BST_UNCHECKED);
}

void SetupDialog::showDesktopDelay(const std::string &text)
{
    TextLabel &l = m_labels[DesktopDelayLabel];
    l.text = text;
    InvalidateRect(m_hwnd, &l.box, FALSE);
}

void SetupDialog::showLinksLive(bool live)
{
    if (!live)
        return;   // the plain style they were made with
    for (const int i : {WebLabel, MailLabel}) {
        TextLabel &l = m_labels[static_cast<std::size_t>(i)];
        l.color = colorRef(ds::LinkText);
        l.font = &m_linkFont;
    }
    measureLabels();
    InvalidateRect(m_hwnd, nullptr, FALSE);
}

void SetupDialog::markShortcutClicked()
{
    m_shortcutClicked = true;
    InvalidateRect(m_hwnd, &m_labels[ShortcutLabel].box, TRUE);
}

void SetupDialog::showInformation(const std::string &text)
{
    MessageBoxW(m_hwnd, widen(text).c_str(), widen(uitext::InformationTitle).c_str(), MB_OK | MB_ICONINFORMATION);
}

void SetupDialog::showError(const std::string &message)
{
    // The activation that comes back from the box is the report's, which
    // keeps what was typed.
    m_errorReportShown = true;
    errorBox(m_hwnd, message, uitext::ErrorTitle);
    PostMessageW(m_hwnd, ErrorReportClosedMessage, 0, 0);
}

void SetupDialog::close()
{
    m_saved = m_okPressed;
    EndDialog(m_hwnd, m_okPressed ? IDOK : IDCANCEL);
}

// --- The desktop ----------------------------------------------------------------------------

bool SetupDialog::applyToSaver()
{
    // The saver's own set-up pass runs once the dialog has closed (runSetupDialog
    // returns true); what would stop that pass stops OK here instead, while the
    // dialog and the text to correct are still there.
    SaverSettings check;
    readSaverSettings(m_settingsDir, check);
    return true;
}

bool SetupDialog::run(HWND owner)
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
    DialogBoxIndirectParamW(GetModuleHandleW(nullptr), t, owner, dialogProc, reinterpret_cast<LPARAM>(this));
    return m_saved;
}
} // namespace

bool runSetupDialog(HWND owner, const std::string &programDir, const std::string &settingsDir, bool overSaver)
{
    SetupDialog dialog(programDir, settingsDir, overSaver);
    return dialog.run(owner);
}

} // namespace tavrel::win
