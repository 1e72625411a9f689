#pragma once
// The saver window: the framed panorama on the tiled background, its captions,
// the notes panel, the timers and the position kept between runs.
#include "core/captiontables.h"
#include "core/controlhit.h"
#include "core/layout.h"
#include "core/mode.h"
#include "core/monitors.h"
#include "core/savercontroller.h"
#include "core/sectionmodel.h"
#include "core/startupplan.h"
#include "core/tileplan.h"
#include "platform/sectiontiles.h"
#include "ui/panoramaview.h"
#include "ui/savertimer.h"
#include "ui/widgets.h"

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QPushButton;
class QScreen;
class QWindow;

namespace tavrel {

class TSetupForm;
class ExposureWatch;

// How the saver window is started.
struct SaverOptions {
    SaverMode mode = ModeRun;
    // The window the saver draws into: the preview host, or the window a
    // screen-saver daemon gives. 0: a top-level window of its own.
    std::uint32_t hostWindow = 0;
    QSize hostSize;                 // pixels, as the X server gave it
    // Started by the screen-saver daemon: laid out for the host's size, scrolls
    // at once, takes no input.
    bool hosted = false;
    // From the start-up plan: keys and clicks reach the window, and where its
    // errors go.
    bool takesInput = true;
    ErrorOutlet errors = ErrorOutlet::Box;
    std::string programDir;         // folder of the executable, ending in "/"
    std::string positionStorePath;  // full path of the PositionStore file
    // Opens a section picture for its first view; throws LoadError. Start-up
    // passes the preloader's; without it, loadPicture's picture is cut into
    // tiles (tests pass their own).
    std::function<std::unique_ptr<SectionTiles>(const std::string &path, SectionView view)> loadSection;
    std::function<QImage(const std::string &path)> loadPicture;
    // Screen size for the layout; by default the size of the monitor the
    // monitor plan gives the panel (core/monitors.h), and then the other
    // monitors get covers.
    std::optional<QSize> screenSize;
};

class TSaverForm final : public QWidget, private SaverView {
    Q_OBJECT
public:
    explicit TSaverForm(SaverOptions options, QWidget *parent = nullptr);
    ~TSaverForm() override;

    // The handlers, named as on the form: each forwards its event to the
    // controller, which decides what the window shows.
    void FormCreate();     // the set-up pass again; a bad number is reported
    void FormActivate();   // the activation step itself
    void Timer2Timer();
    void Timer3Timer();
    // A click on one of the window's controls, as the saver's rules act on it.
    void controlClicked(SaverControl control);
    void Panel1Click();
    // Started by a screen-saver daemon: scrolls at once, the resume timer off.
    void scrollAtOnce();
    // Full screen where the monitor plan puts it: natively on Wayland on the
    // output the compositor chooses for a new window, not on Qt's first screen.
    void showFullScreenWhereItLands();
    void BitBtn1Click();   // close, then end the program
    void BitBtn2Click();
    void Memo1Click();
    void Button1Click();   // the settings dialog over the saver, owned by it
    void Label6Click();
    // The desktop's shield or locker came up (a saver started on idle only).
    void desktopLocked();

    // The settings dialog opened from the notes panel, while it is open.
    TSetupForm *setupDialog() const;

    // The close action: writes PositionStore (once the window has restored it)
    // and makes the cursor visible. Safe to call more than once.
    void closeAction();
    // The close action's first step alone, for a program ending without its
    // window system (the display connection lost): writes PositionStore unless
    // a close action did, and reports a failure on stderr, never in a box.
    void keepPositionAtExit();
    // The window drawn into changed size: lay the frame out for the new size.
    void hostResized(QSize size);

    // What the window's behaviour holds: settings, position, layout.
    SaverController &controller() { return *m_controller; }
    const SaverController &controller() const { return *m_controller; }
    const SaverLayout &layout() const { return m_controller->layout(); }
    // A section's file: the 2x picture on a screen of twice the density where
    // it is there, else the 1x one; and the view it is opened for when it is
    // loaded at `position`.
    std::string sectionPath(Section section) const;
    SectionView sectionView(Section section, int position, bool forward) const;

    // Controls, named as on the form.
    TTileImage *TileImage1;
    TPicture *Image4;
    TClickLabel *Label7;
    TPanel *Panel1;
    TPicture *Image3;
    TClickLabel *Label2, *Label5, *Label6;
    TValueLabel *Label4;
    TScrollBar *ScrollBar1;
    TPanel *Panel2;
    TPicture *Image2;
    TPictureButton *BitBtn2, *BitBtn1;
    TPanel *Panel4;
    TPanoramaView *Image1;
    TClickLabel *Label3;
    TPanel *Panel3;
    TMemo *Memo1 = nullptr;   // made when the notes are first shown (makeNotesText)
    QPushButton *Button1;
    SaverTimer *Timer2, *Timer3;

signals:
    // After each tick, with the position it left (for the benchmarks and tests).
    void ticked(int position);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // SaverView: what the controller has the window show.
    ScreenSize placeWindow() override;
    void layOut(const SaverLayout &layout) override;
    void setAutoScrollTimer(bool enabled, std::uint32_t intervalMs) override;
    void setResumeTimer(bool enabled) override;
    void showPosition(int position) override;
    void setPositionLabel(int position) override;
    void setImageLeft(int left) override;
    void setSectionFlag(int flag) override;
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
    void setPictureCursor(CursorShape shape) override;
    void showArrowCursor() override;
    void openSettingsDialog() override;
    WindowPlacement placement() const override;
    void releaseMouse() override;
    void closeWindow() override;
    void report(const std::string &message, ErrorOutlet outlet) override;

    void buildControls();
    // The notes text control. A text box registers a touch gesture with Qt;
    // from then on Qt asks its gesture manager about every event the program
    // receives, the ticks included (some 5 % of the scrolling's processor
    // time). Made only when the notes are first shown, so a saver whose notes
    // are never opened never pays it.
    TMemo *makeNotesText();
    QStringList m_notes;   // the notes' lines, for the text control
    Rect m_notesTextRect;  // where the text control goes in the notes panel
    QSize screenSize() const;
    // The monitor plan carried out (core/monitors.h): the window filling the
    // panel's monitor, laid out for its size, and a cover on each other
    // monitor once the window is shown. Asked again whenever a monitor comes,
    // goes or changes, or the window moves to another one.
    bool followsMonitors() const;
    MonitorPlan monitorPlan(const QList<QScreen *> &screens) const;
    void choosePanelMonitor();
    void monitorsChanged();
    void windowLanded();   // the compositor has shown the window on an output
    void placeCovers(const QList<QScreen *> &screens, const MonitorPlan &plan);
    void removeCovers();
    int sectionScale(Section section) const;

    SaverOptions m_options;
    std::optional<SaverController> m_controller;
    bool m_showingPosition = false;   // the controller is moving the scroll bar: no event of the user's
    QPointer<TSetupForm> m_setupDialog;
    bool m_focusWasInSetup = false;   // the program's last focus window was the settings dialog
    QPointer<QScreen> m_panelScreen;   // the monitor the window fills, when it follows the monitors
    QRect m_panelRect;                 // that monitor's rectangle when the layout was last made for it
    struct Cover {
        QPointer<QScreen> screen;
        QPointer<TTileImage> window;   // a top-level window of its own, deleted with the saver
    };
    std::vector<Cover> m_covers;
    bool m_coversOn = false;           // from the window's first show until its close
    bool m_windowLanded = false;       // the window's screen is the output it is shown on
    ExposureWatch *m_exposure;         // tells the controller whether anybody can see the window
};

} // namespace tavrel
