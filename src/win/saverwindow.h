#pragma once
// The saver window: the framed panorama on the tiled background, its
// captions, the notes panel, drawn with GDI. Every decision comes from the
// core (layout, section model, auto-scroll tick, captions, handler state);
// this window creates the controls, draws, and forwards events.
#include "core/captiontables.h"
#include "core/controlhit.h"
#include "core/design.h"
#include "core/layout.h"
#include "core/mode.h"
#include "core/monitors.h"
#include "core/startupplan.h"
#include "core/savercontroller.h"
#include "core/sectionmodel.h"
#include "core/uitexts.h"
#include "platform/win32/winjpeg.h"
#include "win/art.h"

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavrel::win {

struct SaverOptions {
    SaverMode mode = ModeRun;
    HWND host = nullptr;               // the preview host; null: full screen
    std::string programDir;            // ending in a backslash
    std::string settingsDir;           // where tavrelsvr.ini is read
    std::string positionStorePath;     // empty: no position kept
    ErrorOutlet errors = ErrorOutlet::Box;
    bool takesInput = true;            // keys and clicks reach the window: not a preview
};

class SaverWindow final : private SaverView {
public:
    explicit SaverWindow(SaverOptions options);
    ~SaverWindow() override;

    // Creates and shows the window; false when Windows refused.
    bool create();
    HWND hwnd() const { return m_hwnd; }

    static constexpr UINT ActivateMessage = WM_APP + 1;
    static constexpr UINT CoverClickMessage = WM_APP + 2;   // posted by a cover: it was clicked

private:
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    // Each message to its handler; the handlers forward to the controller.
    LRESULT handle(UINT msg, WPARAM wp, LPARAM lp);
    void onPaint();
    void onTimer(UINT_PTR id);
    void onScroll(int request);
    void onKeyDown();
    void onMouseDown(POINT p);
    void onMouseUp(POINT p);
    bool onSetCursor();
    void onDestroy();
    static LRESULT CALLBACK coverProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

    // The monitor plan (core/monitors.h) over the virtual screen: the window
    // fills the panel's monitor (the primary) and each other monitor gets a
    // cover, an owned window of the tiled background that never activates.
    MonitorPlan monitorPlan(std::vector<Monitor> &monitors) const;
    Rect panelMonitor() const;   // what the window fills: the panel's monitor, or the primary screen
    void monitorsChanged();      // WM_DISPLAYCHANGE: the window refitted, the covers made again
    void placeCovers(const std::vector<Monitor> &monitors, const MonitorPlan &plan);
    HWND makeCover(const Rect &monitor);

    // SaverView: what the controller has the window show.
    ScreenSize placeWindow() override;
    void layOut(const SaverLayout &layout) override;
    void setAutoScrollTimer(bool enabled, std::uint32_t intervalMs) override;
    void setResumeTimer(bool enabled) override;
    void showPosition(int position) override;
    void setPositionLabel(int position) override;
    void setImageLeft(int left) override;
    void setSectionFlag(int) override {}   // nothing of this window follows the flag
    void showPicture(bool shown) override;
    bool sectionFileExists(Section section) const override;
    void loadSection(Section section) override;
    void showMissingFile(const std::string &caption) override;
    void showPreviewPicture() override;
    void setCaption(CaptionLabel label, const std::string &text) override;
    void setNotes(const std::vector<NotesLine> &lines) override;
    void showNotes(bool shown) override;
    void showLinkLine(bool shown) override;
    void focusTo(FocusTarget target) override;
    // The cursor is set at each WM_SETCURSOR from the control under it (onSetCursor).
    void setPictureCursor(CursorShape) override {}
    void showArrowCursor() override {}
    void openSettingsDialog() override;
    WindowPlacement placement() const override;
    void releaseMouse() override;
    void closeWindow() override;
    void report(const std::string &message, ErrorOutlet outlet) override;

    const SaverLayout &layout() const { return m_controller->layout(); }
    void addHints();
    SaverScene scene() const;   // what is shown besides the layout, for finding the control at a point
    SaverControl controlAt(POINT p) const;
    void invalidatePanel(const Rect &r);
    RECT inWindow(const Rect &r) const;   // a rectangle of Panel1 in window coordinates

    void paint(HDC dc, const RECT &clip);
    void paintFrame(HDC dc);
    void paintNotes(HDC dc);

    SaverOptions m_options;
    std::optional<SaverController> m_controller;
    HWND m_hwnd = nullptr;
    HWND m_scrollBar = nullptr;
    HWND m_settingsButton = nullptr;
    HWND m_hints = nullptr;   // the tooltips of the two picture buttons
    int m_width = 0, m_height = 0;
    Rect m_panelRect;              // the monitor the window fills, in virtual-screen coordinates
    std::vector<HWND> m_covers;    // one for each other monitor; owned by the window, gone with it

    // What the window shows, as the controller last told it.
    int m_imageLeft = design::saver::Image1.place.left;
    std::string m_positionLabel = uitext::PositionLabel;
    std::string m_commentary = uitext::FirstCommentary, m_latin = uitext::FirstLatin,
                m_english = uitext::FirstEnglish;
    std::vector<NotesLine> m_notesLines;
    std::string m_missingText;
    bool m_missingShown = false;
    bool m_pictureShown = true;
    bool m_previewShown = false;
    bool m_notesShown = false;
    bool m_linkShown = false;
    bool m_pressed = false;
    SaverControl m_pressedOn = SaverControl::Background;
    RECT m_linkBox{};   // the link line as drawn, sized to its text

    Picture m_section;
    HBITMAP m_sectionBitmap = nullptr;
    ArtPicture m_tile{L"TILE"}, m_strip{L"STRIP"}, m_title{L"TITLE"}, m_close{L"CLOSE"}, m_notes{L"NOTES"},
        m_preview{L"PREVIEW"};
    // The fonts, each for what it sets.
    HFONT m_textFont = nullptr;       // the commentary and English captions, the missing file, the notes
    HFONT m_latinFont = nullptr;      // the Latin caption
    HFONT m_positionFont = nullptr;   // the position label
    HFONT m_linkFont = nullptr;       // the link line
    HFONT m_buttonFont = nullptr;     // the notes panel's Settings button
    HDC m_back = nullptr;
    HBITMAP m_backBitmap = nullptr;
};

} // namespace tavrel::win
