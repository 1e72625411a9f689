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
#include "core/saverstate.h"
#include "core/sectionmodel.h"
#include "core/settings.h"
#include "core/uitexts.h"
#include "platform/win32/winjpeg.h"
#include "win/art.h"

#include <windows.h>

#include <memory>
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
};

class SaverWindow final : private SectionHost {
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
    LRESULT handle(UINT msg, WPARAM wp, LPARAM lp);
    static LRESULT CALLBACK coverProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

    // The monitor plan (core/monitors.h) over the virtual screen: the window
    // fills the panel's monitor (the primary) and each other monitor gets a
    // cover, an owned window of the tiled background that never activates.
    MonitorPlan monitorPlan(std::vector<Monitor> &monitors) const;
    Rect panelMonitor() const;   // what the window fills: the panel's monitor, or the primary screen
    void monitorsChanged();      // WM_DISPLAYCHANGE: the window refitted, the covers made again
    void placeCovers(const std::vector<Monitor> &monitors, const MonitorPlan &plan);
    HWND makeCover(const Rect &monitor);

    // SectionHost
    int position() const override { return m_position; }
    void setPosition(int position) override;
    void setPositionLabel(int position) override;
    void setImageLeft(int left) override;
    bool sectionFileExists(Section section) const override;
    void loadSection(Section section) override;
    void showMissingFile(const std::string &caption) override;

    void addHints();
    void placeHints();
    void formCreate(bool atWindowCreation);
    void layOut(bool atWindowCreation);   // the layout pass for the panel's monitor, and the controls placed
    void activate();
    void tick();
    void userScroll(int request, int thumb);
    SaverScene scene() const;   // what is shown besides the layout, for finding the control at a point
    SaverControl controlAt(POINT p) const;
    void clicked(SaverControl control);
    void openSettings();
    void closeSaver();
    void closeAction();
    void syncTimers();
    void setCaptions(const Captions &c);
    void report(const std::string &message);
    void invalidatePanel(const Rect &r);
    RECT inWindow(const Rect &r) const;   // a rectangle of Panel1 in window coordinates

    void paint(HDC dc, const RECT &clip);
    void paintFrame(HDC dc);
    void paintNotes(HDC dc);

    SaverOptions m_options;
    HWND m_hwnd = nullptr;
    HWND m_scrollBar = nullptr;
    HWND m_settingsButton = nullptr;
    HWND m_hints = nullptr;   // the tooltips of the two picture buttons
    int m_width = 0, m_height = 0;
    Rect m_panelRect;              // the monitor the window fills, in virtual-screen coordinates
    std::vector<HWND> m_covers;    // one for each other monitor; owned by the window, gone with it

    SaverLayout m_layout;
    SaverSettings m_settings;
    SaverState m_state;
    SectionModel m_sections{*this};
    Captions m_captions;
    int m_nextTopic = 0;
    int m_position = 0;
    int m_imageLeft = design::saver::Image1.place.left;
    std::string m_positionLabel = uitext::PositionLabel;
    std::string m_missingText;
    bool m_missingShown = false;
    bool m_activated = false;
    bool m_closing = false;
    bool m_timer2On = false, m_timer3On = false;
    UINT m_timer2Interval = 0;
    bool m_pressed = false;
    SaverControl m_pressedOn = SaverControl::Background;
    RECT m_linkBox{};   // the link line as drawn, sized to its text

    Picture m_section;
    HBITMAP m_sectionBitmap = nullptr;
    ArtPicture m_tile{L"TILE"}, m_strip{L"STRIP"}, m_title{L"TITLE"}, m_close{L"CLOSE"}, m_notes{L"NOTES"},
        m_preview{L"PREVIEW"};
    HFONT m_arial11 = nullptr, m_bookAntiqua11 = nullptr, m_msSerif8 = nullptr, m_arial16Bold = nullptr,
          m_sansSerif10 = nullptr;
    HDC m_back = nullptr;
    HBITMAP m_backBitmap = nullptr;
};

} // namespace tavrel::win
