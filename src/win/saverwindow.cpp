#include "win/saverwindow.h"

#include "core/autoscroll.h"
#include "core/errors.h"
#include "core/positionstore.h"
#include "core/tileplan.h"
#include "core/texts.h"
#include "core/uitexts.h"
#include "platform/win32/winservices.h"
#include "platform/win32/wintext.h"
#include "win/look.h"
#include "win/setupdialog.h"
#include "win/winui.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <cstdio>

namespace tavrel::win {

namespace {
constexpr UINT_PTR Timer2Id = 2;   // auto-scroll
constexpr UINT_PTR Timer3Id = 3;   // resume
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
    SetDCBrushColor(dc, c);
    const RECT r{x, y, x + w, y + h};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

// A panel: its colour and its frame.
void drawPanel(HDC dc, int x, int y, int w, int h, const design::Control &panel, const design::PanelFrame &frame)
{
    fill(dc, x, y, w, h, colorRef(panel.background));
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

RECT offset(const Rect &r, int dx, int dy) { return RECT{r.left + dx, r.top + dy, r.left + dx + r.width, r.top + dy + r.height}; }

std::string notesText()
{
    std::string text;
    const auto &lines = texts::notes();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i)
            text += "\r\n";
        text += lines[i];
    }
    return text;
}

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
    m_layout = designLayout();
    m_captions = Captions{uitext::FirstCommentary, uitext::FirstLatin, uitext::FirstEnglish};
    m_positionLabel = uitext::PositionLabel;
    m_arial11 = makeFont(ds::Label2.font);
    m_bookAntiqua11 = makeFont(ds::Label5.font);
    m_msSerif8 = makeFont(ds::Label4.font);
    m_arial16Bold = makeFont(ds::Label7.font);
    m_sansSerif10 = makeFont(ds::Button1.font);
}

SaverWindow::~SaverWindow()
{
    closeAction();
    if (m_hwnd)
        DestroyWindow(m_hwnd);
    if (m_sectionBitmap)
        DeleteObject(m_sectionBitmap);
    if (m_backBitmap)
        DeleteObject(m_backBitmap);
    if (m_back)
        DeleteDC(m_back);
    for (HFONT f : {m_arial11, m_bookAntiqua11, m_msSerif8, m_arial16Bold, m_sansSerif10})
        DeleteObject(f);
}

bool SaverWindow::create()
{
    registerClass();
    m_panelRect = panelMonitor();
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
    SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(m_hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SaverWindow::windowProc));
    m_width = w;
    m_height = h;
    {
        // The link line is sized to its text from its design corner.
        const SIZE box = measureText(m_hwnd, m_arial16Bold, uitext::LinkLine);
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
    si.nPage = 0;
    si.nPos = 0;
    SetScrollInfo(m_scrollBar, SB_CTL, &si, FALSE);
    m_settingsButton = CreateWindowExW(0, L"BUTTON", widen(uitext::SettingsButton).c_str(),
                                       WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, ds::Button1.place.width,
                                       ds::Button1.place.height, m_hwnd,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(SettingsButtonId)),
                                       GetModuleHandleW(nullptr), nullptr);
    SendMessageW(m_settingsButton, WM_SETFONT, reinterpret_cast<WPARAM>(m_sansSerif10), FALSE);
    if (m_options.mode == ModePreview)
        EnableWindow(m_scrollBar, FALSE);   // a preview takes no input
    else
        addHints();

    SetTimer(m_hwnd, Timer3Id, ResumeDelayMs, nullptr);
    m_timer3On = true;
    formCreate(true);

    // The position kept from the last run; a failure here leaves what it left.
    if (!m_options.positionStorePath.empty()) {
        try {
            setPosition(PositionStore(m_options.positionStorePath).restorePosition(m_position));
        } catch (const std::exception &) {
        }
        m_state.positionRestored();
    }

    if (m_options.host) {
        ShowWindow(m_hwnd, SW_SHOW);
        SetTimer(m_hwnd, HostTimerId, 500, nullptr);
    } else {
        ShowWindow(m_hwnd, SW_SHOW);
        SetForegroundWindow(m_hwnd);
        SetFocus(m_scrollBar);
        UpdateWindow(m_hwnd);
        std::vector<Monitor> monitors;
        const MonitorPlan plan = monitorPlan(monitors);
        placeCovers(monitors, plan);
        // Activation once the first frame is on the screen.
        PostMessageW(m_hwnd, ActivateMessage, 0, 0);
    }
    return true;
}

// --- Hints over the two picture buttons ----------------------------------------------------

void SaverWindow::addHints()
{
    m_hints = createHints(m_hwnd);
    addHint(m_hints, m_hwnd, CloseHintId, inWindow(m_layout.BitBtn1), uitext::CloseHint);
    addHint(m_hints, m_hwnd, NotesHintId, inWindow(m_layout.BitBtn2), uitext::NotesHint);
}

void SaverWindow::placeHints()
{
    moveHint(m_hints, m_hwnd, CloseHintId, inWindow(m_layout.BitBtn1));
    moveHint(m_hints, m_hwnd, NotesHintId, inWindow(m_layout.BitBtn2));
}

// --- Set-up, activation, close ----------------------------------------------------------

void SaverWindow::formCreate(bool atWindowCreation)
{
    m_nextTopic = 0;
    try {
        readSaverSettings(m_options.settingsDir, m_settings);
    } catch (const Error &e) {
        // The pass ends here: the layout stays as it was.
        syncTimers();
        report(e.what());
        return;
    }
    layOut(atWindowCreation);
    syncTimers();
}

void SaverWindow::layOut(bool atWindowCreation)
{
    m_layout = layoutFor(m_layout, m_panelRect.width, m_panelRect.height, m_settings.FitScreenWidth, atWindowCreation);
    placeHints();
    const RECT sb = inWindow(m_layout.ScrollBar1);
    MoveWindow(m_scrollBar, sb.left, sb.top, sb.right - sb.left, sb.bottom - sb.top, TRUE);
    const Rect &p3 = m_layout.Panel3;
    const Rect &b1 = m_layout.Button1;
    MoveWindow(m_settingsButton, p3.left + b1.left, p3.top + b1.top, b1.width, b1.height, TRUE);
    InvalidateRect(m_hwnd, nullptr, FALSE);
}

// --- Monitors ------------------------------------------------------------------------------

MonitorPlan SaverWindow::monitorPlan(std::vector<Monitor> &monitors) const
{
    monitors.clear();
    FoundMonitors found{&monitors, m_hwnd ? MonitorFromWindow(m_hwnd, MONITOR_DEFAULTTONULL) : nullptr};
    EnumDisplayMonitors(nullptr, nullptr, addMonitor, reinterpret_cast<LPARAM>(&found));
    return planMonitors(monitors, m_options.mode, false, WindowPlacer::ByProgram);
}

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
    if (m_options.host || !m_hwnd)
        return;
    std::vector<Monitor> monitors;
    const MonitorPlan plan = monitorPlan(monitors);
    if (plan.panel && monitors[*plan.panel].rect != m_panelRect) {
        // The panel's monitor changed or another became the primary: the
        // window fills it, laid out for its size, and the picture buffer is
        // made again at that size at the next paint.
        const Rect &r = monitors[*plan.panel].rect;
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
        layOut(false);
    }
    placeCovers(monitors, plan);
}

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
        SetCapture(hwnd);
        return 0;
    case WM_LBUTTONUP: {
        // A click: pressed and released on the cover. Posted, as the close it
        // leads to destroys the cover.
        const bool pressed = GetCapture() == hwnd;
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

void SaverWindow::activate()
{
    m_activated = true;
    try {
        m_sections.activate(m_settings.ResumeFromLast, m_options.programDir);
    } catch (const Error &e) {
        report(e.what());
    }
    InvalidateRect(m_hwnd, nullptr, FALSE);
}

void SaverWindow::closeAction()
{
    if (m_state.closeWritesPosition() && !m_options.positionStorePath.empty()) {
        WindowPlacement p;
        p.screenWidth = m_panelRect.width;
        p.screenHeight = m_panelRect.height;
        if (WindowDC screen(nullptr); screen.get())
            p.pixelsPerInch = GetDeviceCaps(screen.get(), LOGPIXELSY);
        p.left = m_options.host ? 0 : m_panelRect.left;
        p.top = m_options.host ? 0 : m_panelRect.top;
        p.right = p.left + m_width;
        p.bottom = p.top + m_height;
        try {
            PositionStore(m_options.positionStorePath).save(p, false, m_position);
        } catch (const Error &e) {
            report(e.what());
        }
    }
    ReleaseCapture();
    while (ShowCursor(TRUE) < 0) {
    }
}

void SaverWindow::closeSaver()
{
    if (m_closing)
        return;
    m_closing = true;
    closeAction();
    DestroyWindow(m_hwnd);
}

void SaverWindow::report(const std::string &message)
{
    if (m_options.errors == ErrorOutlet::StandardError) {
        // Inside another program's window: no boxes.
        std::fprintf(stderr, "Tavrel: %s\n", message.c_str());
        return;
    }
    errorBox(m_hwnd, message, uitext::ErrorTitle);
}

void SaverWindow::syncTimers()
{
    if (!m_hwnd)
        return;
    const bool want2 = m_state.autoScrollTicks(m_settings.interval);
    if (want2 && (!m_timer2On || m_timer2Interval != m_settings.interval)) {
        SetTimer(m_hwnd, Timer2Id, std::max<UINT>(USER_TIMER_MINIMUM, m_settings.interval), nullptr);
        m_timer2Interval = m_settings.interval;
    } else if (!want2 && m_timer2On) {
        KillTimer(m_hwnd, Timer2Id);
    }
    m_timer2On = want2;
    if (!m_state.resumeTimer() && m_timer3On) {
        KillTimer(m_hwnd, Timer3Id);
        m_timer3On = false;
    }
}

// --- Sections ----------------------------------------------------------------------------

void SaverWindow::setPosition(int value)
{
    const int clamped = std::clamp(value, ScrollMin, ScrollMax);
    if (clamped == m_position)
        return;
    m_position = clamped;
    SetScrollPos(m_scrollBar, SB_CTL, clamped, TRUE);
    m_sections.positionChanged();
}

void SaverWindow::setPositionLabel(int value)
{
    m_positionLabel = std::to_string(value);
    invalidatePanel(ds::Label4.place);
}

void SaverWindow::setImageLeft(int left)
{
    if (left == m_imageLeft)
        return;
    m_imageLeft = left;
    invalidatePanel(m_layout.Panel4);
}

bool SaverWindow::sectionFileExists(Section section) const
{
    const std::string path = m_options.programDir + sectionFileName(section, 1);
    const DWORD attributes = GetFileAttributesW(widen(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void SaverWindow::loadSection(Section section)
{
    const std::string path = m_options.programDir + sectionFileName(section, 1);
    Picture picture = loadJpeg(path);   // throws LoadError; the shown picture stays
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = picture.width;
    bi.bmiHeader.biHeight = -picture.height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void *bits = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bmp || !bits)
        throw LoadError("Not enough memory for " + path);
    std::copy(picture.pixels.begin(), picture.pixels.end(), static_cast<std::uint32_t *>(bits));
    picture.pixels.clear();
    picture.pixels.shrink_to_fit();
    if (m_sectionBitmap)
        DeleteObject(m_sectionBitmap);
    m_sectionBitmap = bmp;
    m_section = std::move(picture);
    invalidatePanel(m_layout.Panel4);
}

void SaverWindow::showMissingFile(const std::string &caption)
{
    m_missingText = caption;
    m_missingShown = true;
    invalidatePanel(m_layout.Panel4);
}

// --- Ticks, scrolling, clicks ---------------------------------------------------------------

void SaverWindow::setCaptions(const Captions &c)
{
    const bool changed = c.Label2 != m_captions.Label2 || c.Label5 != m_captions.Label5 || c.Label6 != m_captions.Label6;
    m_captions = c;
    if (changed)
        invalidatePanel(m_layout.Image3);
}

void SaverWindow::tick()
{
    Captions c = m_captions;
    const TickSettings tick{m_settings.TopicJump, m_settings.ScrollStep, m_settings.ShowLatin, m_settings.ShowEnglish};
    try {
        autoScrollTick(*this, tick, CaptionTexts{texts::commentary(), texts::latin(), texts::english()}, c,
                       m_nextTopic);
    } catch (const Error &e) {
        report(e.what());
        return;
    }
    setCaptions(c);
}

void SaverWindow::userScroll(int request, int thumb)
{
    int target = m_position;
    switch (request) {
    case SB_LINELEFT: target -= ScrollLineStep; break;
    case SB_LINERIGHT: target += ScrollLineStep; break;
    case SB_PAGELEFT: target -= ScrollPageStep; break;
    case SB_PAGERIGHT: target += ScrollPageStep; break;
    case SB_LEFT: target = ScrollMin; break;
    case SB_RIGHT: target = ScrollMax; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: target = thumb; break;
    default: break;   // SB_ENDSCROLL: the action ends where it is
    }
    try {
        setPosition(target);
    } catch (const Error &e) {
        report(e.what());
    }
    m_state.userScrolled();
    Captions c = m_captions;
    scrollCaptionUpdate(m_position, m_settings.ShowLatin, m_settings.ShowEnglish,
                        CaptionTexts{texts::commentary(), texts::latin(), texts::english()}, c);
    setCaptions(c);
    syncTimers();
}

RECT SaverWindow::inWindow(const Rect &r) const { return offset(r, m_layout.Panel1.left, m_layout.Panel1.top); }

void SaverWindow::invalidatePanel(const Rect &r)
{
    if (!m_hwnd)
        return;
    const RECT w = inWindow(r);
    InvalidateRect(m_hwnd, &w, FALSE);
}

SaverScene SaverWindow::scene() const
{
    SaverScene s;
    s.notesOpen = m_state.notesOpen();
    s.linkShown = m_state.linkShown();
    s.link = fromRECT(m_linkBox);
    s.missingShown = m_missingShown;
    s.picture = pictureInViewport(m_layout.Panel4.width, m_imageLeft, m_sectionBitmap ? m_section.width : 0);
    return s;
}

SaverControl SaverWindow::controlAt(POINT p) const { return saverControlAt(m_layout, scene(), p.x, p.y); }

void SaverWindow::clicked(SaverControl control)
{
    if (m_options.mode == ModePreview)
        return;
    switch (saverClickAction(control)) {
    case SaverClick::Close:
        closeSaver();
        return;
    case SaverClick::PictureClick:
        m_state.pictureClicked();
        break;
    case SaverClick::OpenNotes:
        m_state.notesOpened();
        ShowWindow(m_settingsButton, SW_SHOW);
        BringWindowToTop(m_settingsButton);
        InvalidateRect(m_hwnd, nullptr, FALSE);
        break;
    case SaverClick::CloseNotes:
        m_state.notesClicked();
        SetFocus(m_hwnd);   // the next key goes to the window and ends it
        InvalidateRect(m_hwnd, nullptr, FALSE);
        ShowWindow(m_settingsButton, SW_HIDE);
        break;
    case SaverClick::ToggleLink:
        m_state.englishClicked();
        InvalidateRect(m_hwnd, nullptr, FALSE);
        break;
    case SaverClick::OpenSettings:
        openSettings();
        break;
    case SaverClick::None:
        return;
    }
    syncTimers();
}

void SaverWindow::openSettings()
{
    const bool ok = runSetupDialog(m_hwnd, m_options.programDir, m_options.settingsDir, true);
    if (ok)
        formCreate(false);   // the new settings, at once
    // The activation comes back to the saver.
    SetFocus(m_scrollBar);
    activate();
}

// --- Drawing -----------------------------------------------------------------------------------

void SaverWindow::paint(HDC dc, const RECT &clip)
{
    if (!m_back) {
        m_back = CreateCompatibleDC(dc);
        m_backBitmap = CreateCompatibleBitmap(dc, std::max(1, m_width), std::max(1, m_height));
        SelectObject(m_back, m_backBitmap);
    }
    const int saved = SaveDC(m_back);
    IntersectClipRect(m_back, clip.left, clip.top, clip.right, clip.bottom);
    const RECT all{0, 0, m_width, m_height};
    if (m_tile.isNull())
        fill(m_back, 0, 0, m_width, m_height, colorRef(ds::Window.background));
    else
        m_tile.tile(m_back, all);
    if (m_options.mode == ModePreview && !m_preview.isNull()) {
        // The still picture over the whole host, its bottom-left colour see-through.
        drawKeyed(m_back, all, m_preview);
    }
    paintFrame(m_back);
    if (m_state.linkShown())
        drawText(m_back, uitext::LinkLine, m_linkBox, m_arial16Bold, colorRef(ds::Label7.text),
                 DT_LEFT | DT_TOP | DT_SINGLELINE);
    if (m_state.notesOpen())
        paintNotes(m_back);
    RestoreDC(m_back, saved);
    BitBlt(dc, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top, m_back, clip.left, clip.top,
           SRCCOPY);
}

void SaverWindow::paintFrame(HDC dc)
{
    const Rect &p1 = m_layout.Panel1;
    const int ox = p1.left, oy = p1.top;
    drawPanel(dc, ox, oy, p1.width, p1.height, ds::Panel1, ds::Panel1Frame);

    // The position label lies under the caption strip's bottom row.
    const Rect &label4 = ds::Label4.place;
    const RECT l4 = inWindow(label4);
    fill(dc, l4.left, l4.top, label4.width, label4.height, colorRef(ds::Label4.background));
    drawText(dc, m_positionLabel, l4, m_msSerif8, colorRef(ds::Label4.text), DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    const Rect &s = m_layout.Image3;
    m_strip.drawScaled(dc, ox + s.left, oy + s.top, s.width, s.height);
    constexpr UINT captionFormat = DT_CENTER | DT_TOP | DT_WORDBREAK;
    drawText(dc, m_captions.Label2, inWindow(m_layout.Label2), m_arial11, colorRef(ds::Label2.text), captionFormat);
    drawText(dc, m_captions.Label5, inWindow(m_layout.Label5), m_bookAntiqua11, colorRef(ds::Label5.text),
             captionFormat);
    drawText(dc, m_captions.Label6, inWindow(m_layout.Label6), m_arial11, colorRef(ds::Label6.text), captionFormat);

    const Rect &panel2 = ds::Panel2.place, &title = ds::Image2.place;
    drawPanel(dc, ox + panel2.left, oy + panel2.top, panel2.width, panel2.height, ds::Panel2, ds::Panel2Frame);
    m_title.drawScaled(dc, ox + panel2.left + title.left, oy + panel2.top + title.top, title.width, title.height);

    for (const auto &[place, picture] : {std::pair<const Rect &, const ArtPicture &>{m_layout.BitBtn2, m_notes},
                                         std::pair<const Rect &, const ArtPicture &>{m_layout.BitBtn1, m_close}}) {
        RECT r = inWindow(place);
        DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH);
        picture.draw(dc, r.left + (place.width - picture.width()) / 2, r.top);
    }

    const Rect &p4 = m_layout.Panel4;
    const RECT panel4 = inWindow(p4);
    drawPanel(dc, panel4.left, panel4.top, p4.width, p4.height, ds::Panel4, ds::Panel4Frame);
    if (m_sectionBitmap) {
        const int saved = SaveDC(dc);
        IntersectClipRect(dc, panel4.left, panel4.top, panel4.right, panel4.bottom);
        // Only the stretch in view: the picture is some 20000 pixels wide.
        const int x0 = std::max<int>(panel4.left, panel4.left + m_imageLeft);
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
        drawText(dc, m_missingText, l3, m_arial11, colorRef(ds::Label3.text), DT_LEFT | DT_TOP | DT_WORDBREAK);
    }
}

void SaverWindow::paintNotes(HDC dc)
{
    const Rect &p3 = m_layout.Panel3;
    drawPanel(dc, p3.left, p3.top, p3.width, p3.height, ds::Panel3, ds::Panel3Frame);
    static const std::string text = notesText();
    const RECT r = offset(notesTextRect(p3), p3.left, p3.top);
    drawText(dc, text, r, m_arial11, colorRef(ds::Memo1.text), DT_LEFT | DT_TOP | DT_WORDBREAK);
}

// --- Messages ------------------------------------------------------------------------------------

LRESULT CALLBACK SaverWindow::windowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    auto *self = reinterpret_cast<SaverWindow *>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self)
        return DefWindowProcW(hwnd, msg, wp, lp);
    return self->handle(msg, wp, lp);
}

LRESULT SaverWindow::handle(UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_PAINT: {
        PaintDC dc(m_hwnd);
        if (!IsRectEmpty(&dc.clip()))
            paint(dc.get(), dc.clip());
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_CTLCOLORSCROLLBAR:
        break;
    case WM_TIMER:
        if (wp == Timer2Id) {
            tick();
        } else if (wp == Timer3Id) {
            m_state.resumeTimerFired();
            syncTimers();
        } else if (wp == HostTimerId && !IsWindow(m_options.host)) {
            closeSaver();
        }
        return 0;
    case WM_HSCROLL:
        if (reinterpret_cast<HWND>(lp) == m_scrollBar) {
            SCROLLINFO si{};
            si.cbSize = sizeof si;
            si.fMask = SIF_TRACKPOS;
            GetScrollInfo(m_scrollBar, SB_CTL, &si);
            userScroll(LOWORD(wp), si.nTrackPos);
        }
        return 0;
    case WM_COMMAND:
        if (LOWORD(wp) == SettingsButtonId && HIWORD(wp) == BN_CLICKED)
            clicked(SaverControl::SettingsButton);
        return 0;
    case WM_KEYDOWN:
        if (m_state.keyPressed(m_options.mode == ModePreview, GetFocus() == m_hwnd)) {
            InvalidateRect(m_hwnd, nullptr, FALSE);
            UpdateWindow(m_hwnd);
            closeSaver();
        }
        return 0;
    case WM_LBUTTONDOWN:
        m_pressed = true;
        m_pressedOn = controlAt(POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
        SetCapture(m_hwnd);
        return 0;
    case WM_LBUTTONUP: {
        ReleaseCapture();
        const SaverControl released = controlAt(POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
        const bool pressed = m_pressed;
        m_pressed = false;
        if (pressed && isClick(m_pressedOn, released))
            clicked(released);
        return 0;
    }
    case WM_SETCURSOR:
        if (LOWORD(lp) == HTCLIENT && reinterpret_cast<HWND>(wp) == m_hwnd) {
            POINT p;
            GetCursorPos(&p);
            ScreenToClient(m_hwnd, &p);
            SetCursor(LoadCursorW(nullptr, cursorId(saverCursor(controlAt(p), m_state.pictureCursor()))));
            return TRUE;
        }
        break;
    case ActivateMessage:
        if (!m_activated)
            activate();
        return 0;
    case CoverClickMessage:
        clicked(SaverControl::Cover);
        return 0;
    case WM_DISPLAYCHANGE:
        monitorsChanged();
        break;
    case WM_CLOSE:
        closeSaver();
        return 0;
    case WM_DESTROY:
        // The host destroying a preview, or the close: the position is kept either way.
        closeAction();
        KillTimer(m_hwnd, Timer2Id);
        KillTimer(m_hwnd, Timer3Id);
        KillTimer(m_hwnd, HostTimerId);
        m_covers.clear();   // owned windows: Windows destroys them with this one
        SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, 0);
        m_hwnd = nullptr;
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(m_hwnd, msg, wp, lp);
}

} // namespace tavrel::win
