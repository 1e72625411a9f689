/*
 * Runs the saver's window with Win32 and GDI: messages become calls on a controller, and the
 * controller's requests come back through the view methods defined here. Those methods mostly
 * store state and invalidate a rectangle; the pixels are made later in paint, which draws into a
 * back buffer and copies the invalid part to the screen. Of the controls, the scroll bar and the
 * settings button are child windows, while the rest is painted and found again by hit testing.
 * create must succeed before the message loop starts. Destruction passes through onDestroy, which
 * clears the window handle and ends that loop.
 */
#include "win/saverwindow.h"

#include "core/errors.h"
#include "core/tileplan.h"
#include "core/texts.h"
#include "core/uitexts.h"
#include "platform/win32/wintext.h"
#include "win/look.h"
#include "win/setupdialog.h"
#include "win/winui.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace tavrel::win {

namespace {
constexpr UINT_PTR Timer2Id = 2;   // auto-scroll
constexpr UINT_PTR Timer3Id = 3;   // resume
// Checks whether the window that hosts a preview still exists; set only when there is a host.
constexpr UINT_PTR HostTimerId = 4;
constexpr int SettingsButtonId = 101;
constexpr int ScrollBarId = 102;
constexpr UINT_PTR CloseHintId = 1;   // the hints over the two picture buttons
constexpr UINT_PTR NotesHintId = 2;

namespace ds = design::saver;

const wchar_t *const ClassName = L"TavrelSaverWindow";
const wchar_t *const CoverClassName = L"TavrelCoverWindow";

void fill(HDC dc, int x, int y, int w, int h, COLORREF c)
{
    if (w <= 0 || h <= 0)
        return;
    // The stock DC brush takes whatever colour is set here, so a fill creates no brush and has
    // none to free.
    SetDCBrushColor(dc, c);
    const RECT r{x, y, x + w, y + h};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

// A panel: its colour and its frame.
void drawPanel(HDC dc, int x, int y, int w, int h, const design::Control &panel, const design::PanelFrame &frame)
{
    fill(dc, x, y, w, h, colorRef(panel.background));
    // The edges go over the background already filled. Their places are relative to the panel,
    // hence the added x and y.
    for (const design::FrameEdge &edge : design::frameEdges(frame, w, h, panel.background))
        fill(dc, x + edge.place.left, y + edge.place.top, edge.place.width, edge.place.height, colorRef(edge.color));
}

LPCWSTR cursorId(CursorShape shape)
{
    switch (shape) {
    case CursorShape::Hand: return IDC_HAND;
    case CursorShape::Forbidden: return IDC_NO;
    case CursorShape::Arrow: break;
    }
    return IDC_ARROW;
}

// Right and bottom are exclusive, as GDI expects: left 10 and width 5, moved by 100, give 110 to
// 115.
RECT offset(const Rect &r, int dx, int dy) { return RECT{r.left + dx, r.top + dy, r.left + dx + r.width, r.top + dy + r.height}; }

// Adds each monitor of the virtual screen to the list (lp) that found() makes.
struct FoundMonitors {
    std::vector<Monitor> *list;
    HMONITOR window;   // the monitor the saver's window is on, or null
};
BOOL CALLBACK addMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM lp)
{
    auto *found = reinterpret_cast<FoundMonitors *>(lp);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    // Returning TRUE goes on to the next monitor; FALSE would end the enumeration and lose those
    // after it.
    if (!GetMonitorInfoW(monitor, &info))
        return TRUE;   // gone since the list was made
    found->list->push_back(
        Monitor{fromRECT(info.rcMonitor), (info.dwFlags & MONITORINFOF_PRIMARY) != 0, monitor == found->window});
    return TRUE;
}

void registerClass()
{
    static bool done = false;
    if (done)
        return;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = DefWindowProcW;   // replaced per window at creation
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hIcon = LoadIconW(wc.hInstance, MAKEINTRESOURCEW(1));
    wc.lpszClassName = ClassName;
    RegisterClassExW(&wc);
    done = true;
}
} // namespace

SaverWindow::SaverWindow(SaverOptions options) : m_options(std::move(options))
{
    SaverControllerConfig config;
    config.mode = m_options.mode;
    config.takesInput = m_options.takesInput;
    config.errors = m_options.errors;
    config.programDir = m_options.programDir;
    config.settingsDir = m_options.settingsDir;
    config.positionStorePath = m_options.positionStorePath;
    static const CaptionTexts captionTexts{texts::commentary(), texts::latin(), texts::english()};
    m_controller.emplace(static_cast<SaverView &>(*this), std::move(config), captionTexts, texts::notes());
    m_textFont = makeFont(ds::Label2.font);
    m_latinFont = makeFont(ds::Label5.font);
    m_positionFont = makeFont(ds::Label4.font);
    m_linkFont = makeFont(ds::Label7.font);
    m_buttonFont = makeFont(ds::Button1.font);
}

SaverWindow::~SaverWindow()
{
    // closeAction runs more than once for a window that was created, here and from onDestroy, so
    // it has to bear repeated calls.
    m_controller->closeAction();
    // DestroyWindow sends WM_DESTROY before it returns, and onDestroy uses the controller, so this
    // must happen while the members are alive. After a normal close the handle is already null.
    if (m_hwnd)
        DestroyWindow(m_hwnd);
    if (m_sectionBitmap)
        DeleteObject(m_sectionBitmap);
    if (m_backBitmap)
        DeleteObject(m_backBitmap);
    if (m_back)
        DeleteDC(m_back);
    for (HFONT f : {m_textFont, m_latinFont, m_positionFont, m_linkFont, m_buttonFont})
        DeleteObject(f);
}

// Creates the window and its child controls, lets the controller set itself up, and only then
// shows the result. Returns false if the host's client area cannot be read or the window cannot be
// made. In a host the window is a child that fills the client area from 0,0; otherwise it is a
// popup over the panel's monitor.
bool SaverWindow::create()
{
    registerClass();
    m_panelRect = panelMonitor();
    // WS_CLIPCHILDREN keeps the copy from the back buffer off the scroll bar and the settings
    // button, which draw themselves.
    DWORD style = WS_POPUP | WS_CLIPCHILDREN, exStyle = WS_EX_TOOLWINDOW;
    int x = m_panelRect.left, y = m_panelRect.top, w = m_panelRect.width, h = m_panelRect.height;
    HWND parent = nullptr;
    if (m_options.host) {
        RECT client{};
        if (!GetClientRect(m_options.host, &client))
            return false;
        style = WS_CHILD | WS_CLIPCHILDREN;
        exStyle = 0;
        x = 0;
        y = 0;
        w = client.right - client.left;
        h = client.bottom - client.top;
        parent = m_options.host;
    }
    m_hwnd = CreateWindowExW(exStyle, ClassName, widen(uitext::WindowTitle).c_str(), style, x, y, w, h, parent,
                             nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!m_hwnd)
        return false;
    // Messages sent while CreateWindowExW runs go to the class's DefWindowProcW, so handle never
    // sees WM_CREATE. The object is stored before the procedure is replaced, so that windowProc
    // finds it from its first message on.
    SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(m_hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SaverWindow::windowProc));
    m_width = w;
    m_height = h;
    {
        // The link line is sized to its text from its design corner.
        const SIZE box = measureText(m_hwnd, m_linkFont, uitext::LinkLine);
        m_linkBox = toRECT(Rect{ds::Label7.place.left, ds::Label7.place.top, box.cx, box.cy});
    }

    m_scrollBar = CreateWindowExW(0, L"SCROLLBAR", nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP | SBS_HORZ,
                                  ds::ScrollBar1.place.left, ds::ScrollBar1.place.top, ds::ScrollBar1.place.width,
                                  ds::ScrollBar1.place.height, m_hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(ScrollBarId)),
                                  GetModuleHandleW(nullptr), nullptr);
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_POS | SIF_PAGE;
    si.nMin = ScrollMin;
    si.nMax = ScrollMax;
    // With a page of 0 the thumb keeps its standard size and the position can reach ScrollMax
    // itself; a larger page would lower the highest position by the page less one.
    si.nPage = 0;
    si.nPos = 0;
    SetScrollInfo(m_scrollBar, SB_CTL, &si, FALSE);
    // Created without WS_VISIBLE: the button belongs to the notes, and showNotes shows and hides
    // it together with them.
    m_settingsButton = CreateWindowExW(0, L"BUTTON", widen(uitext::SettingsButton).c_str(),
                                       WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, ds::Button1.place.width,
                                       ds::Button1.place.height, m_hwnd,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(SettingsButtonId)),
                                       GetModuleHandleW(nullptr), nullptr);
    SendMessageW(m_settingsButton, WM_SETFONT, reinterpret_cast<WPARAM>(m_buttonFont), FALSE);
    if (m_options.takesInput)
        addHints();
    else
        EnableWindow(m_scrollBar, FALSE);

    m_controller->created();
    // The kept position is restored before the window appears: its first frame shows it.
    m_controller->shown();

    ShowWindow(m_hwnd, SW_SHOW);
    if (m_options.host) {
        SetTimer(m_hwnd, HostTimerId, 500, nullptr);
    } else {
        SetForegroundWindow(m_hwnd);
        SetFocus(m_scrollBar);
        // Paints before the covers are made and before the message below is posted, rather than
        // waiting for the loop to find WM_PAINT.
        UpdateWindow(m_hwnd);
        std::vector<Monitor> monitors;
        const MonitorPlan plan = monitorPlan(monitors);
        placeCovers(monitors, plan);
        // The first frame is on the screen once this message comes.
        PostMessageW(m_hwnd, ActivateMessage, 0, 0);
    }
    return true;
}

// --- Hints over the two picture buttons ----------------------------------------------------

void SaverWindow::addHints()
{
    m_hints = createHints(m_hwnd);
    addHint(m_hints, m_hwnd, CloseHintId, inWindow(layout().BitBtn1), uitext::CloseHint);
    addHint(m_hints, m_hwnd, NotesHintId, inWindow(layout().BitBtn2), uitext::NotesHint);
}

// --- The set-up pass's part: placement and layout ------------------------------------------------

ScreenSize SaverWindow::placeWindow()
{
    // Placed full screen on the panel's monitor at creation (or in the host);
    // laid out for that monitor's size.
    return ScreenSize{m_panelRect.width, m_panelRect.height};
}

void SaverWindow::layOut(const SaverLayout &l)
{
    // The ids must be those that addHints used, since they are what links a hint to its button.
    moveHint(m_hints, m_hwnd, CloseHintId, inWindow(l.BitBtn1));
    moveHint(m_hints, m_hwnd, NotesHintId, inWindow(l.BitBtn2));
    const RECT sb = inWindow(l.ScrollBar1);
    MoveWindow(m_scrollBar, sb.left, sb.top, sb.right - sb.left, sb.bottom - sb.top, TRUE);
    const Rect &p3 = l.Panel3;
    const Rect &b1 = l.Button1;
    // Button1 is placed within Panel3, and Panel3 within the window, so the two are added without
    // Panel1's offset: a panel at 200 and a button at 10 give 210.
    MoveWindow(m_settingsButton, p3.left + b1.left, p3.top + b1.top, b1.width, b1.height, TRUE);
    InvalidateRect(m_hwnd, nullptr, FALSE);
}

// --- Monitors ------------------------------------------------------------------------------

MonitorPlan SaverWindow::monitorPlan(std::vector<Monitor> &monitors) const
{
    monitors.clear();
    // Before the window exists, or when it lies on no monitor, this is null and no monitor in the
    // list is marked as the window's.
    FoundMonitors found{&monitors, m_hwnd ? MonitorFromWindow(m_hwnd, MONITOR_DEFAULTTONULL) : nullptr};
    EnumDisplayMonitors(nullptr, nullptr, addMonitor, reinterpret_cast<LPARAM>(&found));
    // The plan refers to monitors by their index in this list, so the two must be used together.
    return planMonitors(monitors, m_options.mode, false, WindowPlacer::ByProgram);
}

// Called from create before there is a window, so the plan then rests on the list of monitors and
// the mode alone.
Rect SaverWindow::panelMonitor() const
{
    std::vector<Monitor> monitors;
    const MonitorPlan plan = monitorPlan(monitors);
    if (plan.panel)
        return monitors[*plan.panel].rect;
    // The preview, and a desktop that lists no monitor: the primary screen's size.
    return Rect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

void SaverWindow::monitorsChanged()
{
    // A preview follows its host and has no covers, so a change of monitors does not concern it.
    if (m_options.host || !m_hwnd)
        return;
    std::vector<Monitor> monitors;
    const MonitorPlan plan = monitorPlan(monitors);
    if (plan.panel && monitors[*plan.panel].rect != m_panelRect) {
        // The panel's monitor changed or another became the primary: the
        // window fills it, laid out for its size, and the picture buffer is
        // made again at that size at the next paint.
        const Rect &r = monitors[*plan.panel].rect;
        // The new size is stored before the window moves and the controller is told, because
        // placeWindow, placement and paint read these members.
        m_panelRect = r;
        m_width = r.width;
        m_height = r.height;
        if (m_back)
            DeleteDC(m_back);
        if (m_backBitmap)
            DeleteObject(m_backBitmap);
        m_back = nullptr;
        m_backBitmap = nullptr;
        SetWindowPos(m_hwnd, nullptr, r.left, r.top, r.width, r.height, SWP_NOZORDER | SWP_NOACTIVATE);
        m_controller->monitorChanged(ScreenSize{r.width, r.height});
    }
    // Done even when the panel's own monitor is unchanged, since another one may have come, gone
    // or moved.
    placeCovers(monitors, plan);
}

// Matches the covers to the monitors that need one by comparing rectangles. With covers at A and
// C, and A and B wanted, A stays, C is destroyed and B gets a new cover.
void SaverWindow::placeCovers(const std::vector<Monitor> &monitors, const MonitorPlan &plan)
{
    std::vector<Rect> wanted;
    for (const std::size_t i : plan.covers)
        wanted.push_back(monitors[i].rect);
    // A cover stays where its monitor still wants one; the others go.
    std::erase_if(m_covers, [&wanted](HWND cover) {
        RECT r{};
        if (IsWindow(cover) && GetWindowRect(cover, &r)) {
            const auto it = std::find(wanted.begin(), wanted.end(), fromRECT(r));
            if (it != wanted.end()) {
                // Taken off the list, so that a second cover with the same rectangle cannot claim
                // it too, and what remains at the end is the monitors still without a cover.
                wanted.erase(it);
                return false;
            }
        }
        DestroyWindow(cover);
        return true;
    });
    for (const Rect &monitor : wanted) {
        if (HWND cover = makeCover(monitor))
            m_covers.push_back(cover);
    }
}

HWND SaverWindow::makeCover(const Rect &monitor)
{
    // The class is registered at the first call only, and the result is kept: if that fails, each
    // later call returns null and the monitors stay uncovered.
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &SaverWindow::coverProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, cursorId(saverCursor(SaverControl::Cover, PictureCursor::Forbidden)));
        wc.lpszClassName = CoverClassName;
        return RegisterClassExW(&wc) != 0;
    }();
    if (!registered)
        return nullptr;
    // Owned by the saver's window (above it, destroyed with it); never
    // activated, so the keys stay with the saver's scroll bar.
    HWND cover = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, CoverClassName,
                                 widen(uitext::WindowTitle).c_str(), WS_POPUP, monitor.left, monitor.top, monitor.width,
                                 monitor.height, m_hwnd, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!cover)
        return nullptr;
    // Set before the cover is shown, so its first paint can find the tile. Until then coverProc
    // sees a null object and has to allow for it.
    SetWindowLongPtrW(cover, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ShowWindow(cover, SW_SHOWNOACTIVATE);
    return cover;
}

LRESULT CALLBACK SaverWindow::coverProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    auto *self = reinterpret_cast<SaverWindow *>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (msg) {
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    // WM_PAINT fills the whole cover, so erasing first would only add flicker.
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PaintDC dc(hwnd);
        RECT all{};
        GetClientRect(hwnd, &all);
        // The weave from the cover's top-left corner, as the saver's own from its corner.
        if (self && !self->m_tile.isNull())
            self->m_tile.tile(dc.get(), all);
        else
            fill(dc.get(), 0, 0, all.right, all.bottom, colorRef(ds::Window.background));
        return 0;
    }
    case WM_LBUTTONDOWN:
        // The capture brings the release here even when the mouse has left the cover, and it also
        // serves as the record of the press.
        SetCapture(hwnd);
        return 0;
    case WM_LBUTTONUP: {
        // A click: pressed and released on the cover. Posted, as the close it
        // leads to destroys the cover.
        const bool pressed = GetCapture() == hwnd;
        // Only after the capture has been read above, as releasing it would make the test fail for
        // every click.
        ReleaseCapture();
        RECT r{};
        GetClientRect(hwnd, &r);
        if (pressed && self && PtInRect(&r, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}))
            PostMessageW(self->m_hwnd, CoverClickMessage, 0, 0);
        return 0;
    }
    default:
        break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

// --- Close, errors, timers, focus ---------------------------------------------------------------

WindowPlacement SaverWindow::placement() const
{
    WindowPlacement p;
    p.screenWidth = m_panelRect.width;
    p.screenHeight = m_panelRect.height;
    if (WindowDC screen(nullptr); screen.get())
        p.pixelsPerInch = GetDeviceCaps(screen.get(), LOGPIXELSY);
    // In a host the place is counted from the host's client corner, otherwise in screen
    // coordinates. The width and height are those of the window, which in a host differ from the
    // screen size given above.
    p.left = m_options.host ? 0 : m_panelRect.left;
    p.top = m_options.host ? 0 : m_panelRect.top;
    p.right = p.left + m_width;
    p.bottom = p.top + m_height;
    return p;
}

void SaverWindow::releaseMouse()
{
    ReleaseCapture();
    // ShowCursor returns a counter, and the cursor is visible from 0 up. From -2 the calls return
    // -1 and then 0, which ends the loop; at least one call is made, even if the cursor was
    // visible.
    while (ShowCursor(TRUE) < 0) {
    }
}

void SaverWindow::closeWindow()
{
    // onDestroy runs inside this call and sets the handle to null, so a second closeWindow does
    // nothing.
    if (m_hwnd)
        DestroyWindow(m_hwnd);
}

void SaverWindow::report(const std::string &message, ErrorOutlet outlet)
{
    if (outlet == ErrorOutlet::StandardError) {
        // Inside another program's window: no boxes.
        std::fprintf(stderr, "Tavrel: %s.\n", message.c_str());
        return;
    }
    errorBox(m_hwnd, message, uitext::ErrorTitle);
}

void SaverWindow::setAutoScrollTimer(bool enabled, std::uint32_t intervalMs)
{
    if (!m_hwnd)
        return;
    // Set again, the timer counts its interval afresh, as a changed interval must.
    if (timerTicks(enabled, intervalMs))
        SetTimer(m_hwnd, Timer2Id, std::max<UINT>(USER_TIMER_MINIMUM, intervalMs), nullptr);
    else
        KillTimer(m_hwnd, Timer2Id);
}

void SaverWindow::setResumeTimer(bool enabled)
{
    if (!m_hwnd)
        return;
    // A Win32 timer repeats until it is killed, so it fires again every ResumeDelayMs unless this
    // is called with false. Calling with true again restarts the wait.
    if (enabled)
        SetTimer(m_hwnd, Timer3Id, ResumeDelayMs, nullptr);
    else
        KillTimer(m_hwnd, Timer3Id);
}

void SaverWindow::focusTo(FocusTarget target)
{
    if (target == FocusTarget::Window) {
        SetFocus(m_hwnd);
        return;
    }
    // The window itself holding the focus (as it does when a dialog over it
    // closed) does not count as a control holding it.
    const HWND focus = GetFocus();
    // Focus on a child, such as the settings button, is left where it is. In the other cases the
    // scroll bar takes it.
    if (!focus || focus == m_hwnd || !IsChild(m_hwnd, focus))
        SetFocus(m_scrollBar);
}

void SaverWindow::openSettingsDialog()
{
    const bool saved = runSetupDialog(m_hwnd, m_options.programDir, m_options.settingsDir, true);
    // The saved settings are reported before the dialog's closing, so the controller has them when
    // dialogClosed runs.
    if (saved)
        m_controller->settingsSaved();   // the new settings, at once
    m_controller->dialogClosed();
}

// --- Sections ----------------------------------------------------------------------------

void SaverWindow::showPosition(int value) { SetScrollPos(m_scrollBar, SB_CTL, value, TRUE); }

void SaverWindow::setPositionLabel(int value)
{
    // Into the string's own buffer: a tick allocates nothing for its label.
    char digits[16];
    // The longest 32-bit int, -2147483648, has 11 characters, so 16 always suffice and the result
    // needs no check. No terminator is written; the end pointer gives the length.
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    m_positionLabel.assign(digits, end);
    invalidatePanel(ds::Label4.place);
}

void SaverWindow::setImageLeft(int left)
{
    // An unchanged place causes no repaint of the picture panel.
    if (left == m_imageLeft)
        return;
    m_imageLeft = left;
    invalidatePanel(layout().Panel4);
}

void SaverWindow::showPicture(bool shown)
{
    if (shown == m_pictureShown)
        return;
    m_pictureShown = shown;
    invalidatePanel(layout().Panel4);
}

bool SaverWindow::sectionFileExists(Section section) const
{
    // The parts are joined as they are, so the separator has to come with one of them. loadSection
    // builds the same path.
    const std::string path = m_options.programDir + sectionFileName(section, 1);
    const DWORD attributes = GetFileAttributesW(widen(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Puts a new section's picture in place of the old one. The new bitmap is complete before the old
// one is deleted, so an exception from the decoding or from the memory check leaves the shown
// picture and its size as they were.
void SaverWindow::loadSection(Section section)
{
    const std::string path = m_options.programDir + sectionFileName(section, 1);
    Picture picture = loadJpeg(path);   // throws LoadError; the shown picture stays
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = picture.width;
    // A negative height makes the DIB top-down, so its first row is the picture's first row.
    bi.bmiHeader.biHeight = -picture.height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void *bits = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bmp || !bits)
        throw LoadError("Not enough memory for " + path);
    // Rows of 32-bit pixels need no padding, so the picture can be copied as one run.
    std::copy(picture.pixels.begin(), picture.pixels.end(), static_cast<std::uint32_t *>(bits));
    // The bitmap now holds the pixels, and m_section keeps only the sizes that scene and
    // paintFrame read. For a picture of 20000 x 400, the freed copy is 32 MB.
    picture.pixels.clear();
    picture.pixels.shrink_to_fit();
    if (m_sectionBitmap)
        DeleteObject(m_sectionBitmap);
    m_sectionBitmap = bmp;
    m_section = std::move(picture);
    invalidatePanel(layout().Panel4);
}

void SaverWindow::showMissingFile(const std::string &caption)
{
    m_missingText = caption;
    m_missingShown = true;
    invalidatePanel(layout().Panel4);
}

void SaverWindow::showPreviewPicture()
{
    m_previewShown = true;
    if (m_hwnd)
        InvalidateRect(m_hwnd, nullptr, FALSE);
}

// --- Captions, notes, link line ---------------------------------------------------------------

void SaverWindow::setCaption(CaptionLabel label, const std::string &text)
{
    (label == CaptionLabel::Commentary ? m_commentary : label == CaptionLabel::Latin ? m_latin : m_english) = text;
    // All three captions are painted over the strip, so the strip must be drawn again to remove
    // the old text; one rectangle covers them all.
    invalidatePanel(layout().Image3);
}

void SaverWindow::setNotes(const std::vector<NotesLine> &lines) { m_notesLines = lines; }

void SaverWindow::showNotes(bool shown)
{
    m_notesShown = shown;
    if (shown) {
        ShowWindow(m_settingsButton, SW_SHOW);
        // The notes panel is only painted, but the button is a window, and this puts it above its
        // sibling, the scroll bar.
        BringWindowToTop(m_settingsButton);
    } else {
        ShowWindow(m_settingsButton, SW_HIDE);
    }
    InvalidateRect(m_hwnd, nullptr, FALSE);
}

void SaverWindow::showLinkLine(bool shown)
{
    m_linkShown = shown;
    // Drawn at once: a key shows it just before the window closes.
    InvalidateRect(m_hwnd, nullptr, FALSE);
    UpdateWindow(m_hwnd);
}

// --- Hit testing ---------------------------------------------------------------------------------

RECT SaverWindow::inWindow(const Rect &r) const { return offset(r, layout().Panel1.left, layout().Panel1.top); }

void SaverWindow::invalidatePanel(const Rect &r)
{
    // InvalidateRect with a null handle would redraw every window on the screen, so calls made
    // before creation or after destruction stop here.
    if (!m_hwnd)
        return;
    const RECT w = inWindow(r);
    InvalidateRect(m_hwnd, &w, FALSE);
}

// Gathers what hit testing needs to know of the current state, so that a click is judged by what
// is shown at that moment.
SaverScene SaverWindow::scene() const
{
    SaverScene s;
    s.notesOpen = m_notesShown;
    s.linkShown = m_linkShown;
    s.link = fromRECT(m_linkBox);
    s.missingShown = m_missingShown;
    // A width of 0 stands for no picture, whether none is loaded or it is hidden.
    s.picture = pictureInViewport(layout().Panel4.width, m_imageLeft,
                                  m_sectionBitmap && m_pictureShown ? m_section.width : 0);
    return s;
}

SaverControl SaverWindow::controlAt(POINT p) const { return saverControlAt(layout(), scene(), p.x, p.y); }

// --- Drawing -----------------------------------------------------------------------------------

void SaverWindow::paint(HDC dc, const RECT &clip)
{
    // The buffer is made at the first paint, and again after monitorsChanged has dropped it. The
    // bitmap is made to match the window's DC, as a new memory DC holds a monochrome one and would
    // give a monochrome buffer. The minimum of 1 covers a host whose client area is empty.
    if (!m_back) {
        m_back = CreateCompatibleDC(dc);
        m_backBitmap = CreateCompatibleBitmap(dc, std::max(1, m_width), std::max(1, m_height));
        SelectObject(m_back, m_backBitmap);
    }
    // The clip set next is only for this paint; without the restore, clips would pile up and later
    // paints would draw ever less. Outside the clip the buffer keeps its earlier pixels.
    const int saved = SaveDC(m_back);
    IntersectClipRect(m_back, clip.left, clip.top, clip.right, clip.bottom);
    const RECT all{0, 0, m_width, m_height};
    if (m_tile.isNull())
        fill(m_back, 0, 0, m_width, m_height, colorRef(ds::Window.background));
    else
        m_tile.tile(m_back, all);
    if (m_previewShown)
        drawKeyed(m_back, all, m_preview);   // the still picture over the whole host
    // From here on the order is the stacking order: the frame over the background and the still
    // picture, then the link line, then the notes on top.
    paintFrame(m_back);
    if (m_linkShown)
        drawText(m_back, uitext::LinkLine, m_linkBox, m_linkFont, colorRef(ds::Label7.text),
                 DT_LEFT | DT_TOP | DT_SINGLELINE);
    if (m_notesShown)
        paintNotes(m_back);
    RestoreDC(m_back, saved);
    BitBlt(dc, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top, m_back, clip.left, clip.top,
           SRCCOPY);
}

void SaverWindow::paintFrame(HDC dc)
{
    const SaverLayout &l = layout();
    const Rect &p1 = l.Panel1;
    // Most places in the layout count from Panel1's corner. drawPanel and drawScaled need window
    // coordinates, so the offset is added here, while inWindow adds it for the rest.
    const int ox = p1.left, oy = p1.top;
    drawPanel(dc, ox, oy, p1.width, p1.height, ds::Panel1, ds::Panel1Frame);

    // The position label lies under the caption strip's bottom row.
    const Rect &label4 = ds::Label4.place;
    const RECT l4 = inWindow(label4);
    fill(dc, l4.left, l4.top, label4.width, label4.height, colorRef(ds::Label4.background));
    drawText(dc, m_positionLabel, l4, m_positionFont, colorRef(ds::Label4.text), DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    const Rect &s = l.Image3;
    m_strip.drawScaled(dc, ox + s.left, oy + s.top, s.width, s.height);
    constexpr UINT captionFormat = DT_CENTER | DT_TOP | DT_WORDBREAK;
    drawText(dc, m_commentary, inWindow(l.Label2), m_textFont, colorRef(ds::Label2.text), captionFormat);
    drawText(dc, m_latin, inWindow(l.Label5), m_latinFont, colorRef(ds::Label5.text), captionFormat);
    drawText(dc, m_english, inWindow(l.Label6), m_textFont, colorRef(ds::Label6.text), captionFormat);

    const Rect &panel2 = ds::Panel2.place, &title = ds::Image2.place;
    drawPanel(dc, ox + panel2.left, oy + panel2.top, panel2.width, panel2.height, ds::Panel2, ds::Panel2Frame);
    m_title.drawScaled(dc, ox + panel2.left + title.left, oy + panel2.top + title.top, title.width, title.height);

    // The pairs hold references because an ArtPicture cannot be copied.
    for (const auto &[place, picture] : {std::pair<const Rect &, const ArtPicture &>{l.BitBtn2, m_notes},
                                         std::pair<const Rect &, const ArtPicture &>{l.BitBtn1, m_close}}) {
        RECT r = inWindow(place);
        DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH);
        // Centred across the button and set at its top edge: a picture 48 wide in a button 64 wide
        // starts 8 pixels in.
        picture.draw(dc, r.left + (place.width - picture.width()) / 2, r.top);
    }

    const Rect &p4 = l.Panel4;
    const RECT panel4 = inWindow(p4);
    drawPanel(dc, panel4.left, panel4.top, p4.width, p4.height, ds::Panel4, ds::Panel4Frame);
    if (m_sectionBitmap && m_pictureShown) {
        const int saved = SaveDC(dc);
        // The copy below uses the picture's full height, and this clip keeps it inside the panel.
        IntersectClipRect(dc, panel4.left, panel4.top, panel4.right, panel4.bottom);
        // Only the stretch in view: the picture is some 20000 pixels wide.
        const int x0 = std::max<int>(panel4.left, panel4.left + m_imageLeft);
        // With the panel from 100 to 900, the image left at -5000 and a width of 20000, x0 is 100
        // and x1 is 900, and the copy starts at column 100 - (100 - 5000) = 5000 of the picture.
        // If the picture lies wholly outside the panel, x1 is not above x0 and nothing is copied.
        const int x1 = std::min<int>(panel4.right, panel4.left + m_imageLeft + m_section.width);
        if (x1 > x0) {
            MemoryDC mem(dc);
            Selection selected(mem.get(), m_sectionBitmap);
            BitBlt(dc, x0, panel4.top + ds::Image1.place.top, x1 - x0, m_section.height, mem.get(),
                   x0 - (panel4.left + m_imageLeft), 0, SRCCOPY);
        }
        RestoreDC(dc, saved);
    }
    if (m_missingShown) {
        const Rect &label3 = ds::Label3.place;
        const RECT l3 = offset(label3, panel4.left, panel4.top);
        fill(dc, l3.left, l3.top, label3.width, label3.height, colorRef(ds::Label3.background));
        drawText(dc, m_missingText, l3, m_textFont, colorRef(ds::Label3.text), DT_LEFT | DT_TOP | DT_WORDBREAK);
    }
}

void SaverWindow::paintNotes(HDC dc)
{
    const Rect &p3 = layout().Panel3;
    drawPanel(dc, p3.left, p3.top, p3.width, p3.height, ds::Panel3, ds::Panel3Frame);
    const RECT box = offset(notesTextRect(p3), p3.left, p3.top);
    const int width = box.right - box.left;
    const COLORREF color = colorRef(ds::Memo1.text);
    constexpr UINT format = DT_LEFT | DT_TOP | DT_WORDBREAK;
    // Line by line, each a paragraph of its own; a padded last word is set
    // flush right on its paragraph's last line, never wrapped onto a line alone.
    const int lineHeight = measureText(dc, m_textFont, "X").cy;
    int top = box.top;
    for (const NotesLine &line : m_notesLines) {
        if (top >= box.bottom)
            break;
        // An empty line has nothing to measure but still takes up one line's height.
        const int height = line.text.empty() ? lineHeight
                                             : measureText(dc, m_textFont, line.text, format, width).cy;
        const RECT r{box.left, top, box.right, box.bottom};
        drawText(dc, line.text, r, m_textFont, color, format);
        if (!line.flushRight.empty()) {
            const RECT last{box.left, top + height - lineHeight, box.right, top + height};
            drawText(dc, line.flushRight, last, m_textFont, color, DT_RIGHT | DT_TOP | DT_SINGLELINE);
        }
        top += std::max(height, lineHeight);
    }
}

// --- Messages ------------------------------------------------------------------------------------

LRESULT CALLBACK SaverWindow::windowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    auto *self = reinterpret_cast<SaverWindow *>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Null once onDestroy has cleared it, so the messages that follow WM_DESTROY get the default
    // handling and do not reach the object.
    if (!self)
        return DefWindowProcW(hwnd, msg, wp, lp);
    return self->handle(msg, wp, lp);
}

LRESULT SaverWindow::handle(UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_PAINT: onPaint(); return 0;
    // Says the background is erased although nothing was drawn: paint covers the invalid part in
    // one copy, and an erase before it would flicker.
    case WM_ERASEBKGND: return 1;
    case WM_TIMER: onTimer(wp); return 0;
    case WM_HSCROLL:
        if (reinterpret_cast<HWND>(lp) == m_scrollBar)
            onScroll(LOWORD(wp));
        return 0;
    case WM_COMMAND:
        if (LOWORD(wp) == SettingsButtonId && HIWORD(wp) == BN_CLICKED)
            m_controller->clicked(SaverControl::SettingsButton);
        return 0;
    case WM_KEYDOWN: onKeyDown(); return 0;
    case WM_LBUTTONDOWN: onMouseDown(POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}); return 0;
    case WM_LBUTTONUP: onMouseUp(POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}); return 0;
    case WM_SETCURSOR:
        // Child windows pass this message on to their parent, so the handle is compared to leave
        // the cursor over the scroll bar and the button to them.
        if (LOWORD(lp) == HTCLIENT && reinterpret_cast<HWND>(wp) == m_hwnd && onSetCursor())
            return TRUE;
        break;
    case ActivateMessage: m_controller->firstFrame(); return 0;
    case CoverClickMessage: m_controller->clicked(SaverControl::Cover); return 0;
    case WM_DISPLAYCHANGE: monitorsChanged(); break;
    // Left to the controller; the default handling would destroy the window at once.
    case WM_CLOSE: m_controller->close(); return 0;
    case WM_DESTROY: onDestroy(); return 0;
    default: break;
    }
    return DefWindowProcW(m_hwnd, msg, wp, lp);
}

void SaverWindow::onPaint()
{
    PaintDC dc(m_hwnd);
    if (!IsRectEmpty(&dc.clip()))
        paint(dc.get(), dc.clip());
}

void SaverWindow::onTimer(UINT_PTR id)
{
    if (id == Timer2Id)
        m_controller->tick();
    else if (id == Timer3Id)
        m_controller->resumeTimerFired();
    else if (id == HostTimerId && !IsWindow(m_options.host))
        m_controller->close();   // the preview's host is gone
}

// Turns a scroll request into a target position. The starting point is the controller's stored
// position, not the bar's, and SetScrollPos in showPosition sends no WM_HSCROLL, so moves made by
// the program do not come back through here.
void SaverWindow::onScroll(int request)
{
    // The position the action proposes; the end of an action proposes the stored one.
    const int stored = m_controller->scrollPosition();
    int target = stored;
    switch (request) {
    case SB_LINELEFT: target -= ScrollLineStep; break;
    case SB_LINERIGHT: target += ScrollLineStep; break;
    case SB_PAGELEFT: target -= ScrollPageStep; break;
    case SB_PAGERIGHT: target += ScrollPageStep; break;
    case SB_LEFT: target = ScrollMin; break;
    case SB_RIGHT: target = ScrollMax; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        // The message itself carries only 16 bits of the position, so the full value is read from
        // the bar.
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        si.fMask = SIF_TRACKPOS;
        GetScrollInfo(m_scrollBar, SB_CTL, &si);
        target = si.nTrackPos;
        break;
    }
    default: break;   // SB_ENDSCROLL
    }
    // A step past an end stops there: one line right of ScrollMax still gives ScrollMax.
    m_controller->userScroll(std::clamp(target, ScrollMin, ScrollMax));
}

void SaverWindow::onKeyDown() { m_controller->keyPressed(GetFocus() == m_hwnd); }

void SaverWindow::onMouseDown(POINT p)
{
    // The control under the press is remembered for onMouseUp to compare. The class has CS_DBLCLKS
    // and handle does not take WM_LBUTTONDBLCLK, so the second press of a double click sets
    // nothing and the pair counts as one click.
    m_pressed = true;
    m_pressedOn = controlAt(p);
    SetCapture(m_hwnd);
}

void SaverWindow::onMouseUp(POINT p)
{
    ReleaseCapture();
    const SaverControl released = controlAt(p);
    const bool pressed = m_pressed;
    // Cleared before the controller is called, so messages handled during that call find no press
    // pending.
    m_pressed = false;
    if (pressed && isClick(m_pressedOn, released))
        m_controller->clicked(released);
}

bool SaverWindow::onSetCursor()
{
    POINT p;
    // WM_SETCURSOR carries no position, so it is asked for here. On failure the default handling
    // chooses the cursor.
    if (!GetCursorPos(&p) || !ScreenToClient(m_hwnd, &p))
        return false;
    SetCursor(LoadCursorW(nullptr, cursorId(m_controller->cursorOver(controlAt(p)))));
    return true;
}

void SaverWindow::onDestroy()
{
    // The host destroying a preview, or the close: the position is kept either way.
    m_controller->closeAction();
    KillTimer(m_hwnd, Timer2Id);
    KillTimer(m_hwnd, Timer3Id);
    KillTimer(m_hwnd, HostTimerId);
    // This only forgets the handles.
    m_covers.clear();   // owned windows: Windows destroys them with this one
    // Cleared before m_hwnd, so that no later message reaches handle with a null window.
    SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, 0);
    m_hwnd = nullptr;
    // Makes GetMessageW return 0, which ends the program's message loop.
    PostQuitMessage(0);
}

} // namespace tavrel::win
