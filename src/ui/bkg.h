#pragma once
// The saver window: the framed panorama on the tiled background, its captions,
// the notes panel, the timers and the position kept between runs.
#include "core/captiontables.h"
#include "core/controlhit.h"
#include "core/layout.h"
#include "core/mode.h"
#include "core/monitors.h"
#include "core/saverstate.h"
#include "core/sectionmodel.h"
#include "core/settings.h"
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

class TSaverForm final : public QWidget, private SectionHost {
    Q_OBJECT
public:
    explicit TSaverForm(SaverOptions options, QWidget *parent = nullptr);
    ~TSaverForm() override;

    // The set-up step: full-screen placement, NextTopicPosition, ProgramDir, the
    // settings read, the layout. Throws the settings' ConversionError, which
    // ends the pass before the layout.
    void FormCreate();
    void FormShow();
    void FormActivate();
    void Timer2Timer();
    void Timer3Timer();
    void ScrollBar1Change();
    void ScrollBar1Scroll();
    // A click on one of the window's controls, as the saver's rules act on it.
    void controlClicked(SaverControl control);
    void Panel1Click();
    // Started by a screen-saver daemon: scrolls at once, the resume timer off.
    void scrollAtOnce();
    void BitBtn1Click();   // close, then end the program
    void BitBtn2Click();
    void Memo1Click();
    void Button1Click();   // the settings dialog over the saver, owned by it
    void Label6Click();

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

    // Working values read by the set-up step.
    SaverSettings settings;
    int NextTopicPosition = 0;
    std::string ProgramDir;
    const SaverLayout &layout() const { return m_layout; }
    // A section's file: the 2x picture on a screen of twice the density where
    // it is there, else the 1x one; and the view it is opened for when it is
    // loaded at `position`.
    std::string sectionPath(Section section) const;
    SectionView sectionView(Section section, int position, bool forward) const;
    SectionModel &sections() { return m_sections; }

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
    TMemo *Memo1;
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
    // SectionHost: how the section model acts on the window.
    int position() const override;
    void setPosition(int position) override;
    void setPositionLabel(int position) override;
    void setImageLeft(int left) override;
    bool sectionFileExists(Section section) const override;
    void loadSection(Section section) override;
    void showMissingFile(const std::string &caption) override;

    void buildControls();
    void fillNotes();
    void applyLayout(const SaverLayout &layout);
    void showState();
    void showLinkLine();   // Label7 shown or hidden as the state says
    void restorePositionStore();
    void activate();   // an activation the saver acts on: focus, then FormActivate
    void savePositionStore();
    QSize screenSize() const;
    // The monitor plan carried out (core/monitors.h): the window filling the
    // panel's monitor, laid out for its size, and a cover on each other
    // monitor once the window is shown. Asked again whenever a monitor comes,
    // goes or changes, or the window moves to another one.
    bool followsMonitors() const;
    MonitorPlan monitorPlan(const QList<QScreen *> &screens) const;
    void choosePanelMonitor();
    void monitorsChanged();
    void placeCovers(const QList<QScreen *> &screens, const MonitorPlan &plan);
    void removeCovers();
    int sectionScale(Section section) const;
    CaptionTexts captionTexts() const;
    void setCaptions(const Captions &captions);
    Captions currentCaptions() const;

    SaverOptions m_options;
    SaverLayout m_layout;
    SectionModel m_sections{*this};
    bool m_restored = false;     // PositionStore read: the close may write it
    SaverState m_state;          // what the handlers decide: timers, notes, cursor, link line, close
    bool m_activatedOnce = false;
    bool m_closing = false;
    bool m_createdPass = true;   // the set-up pass that runs at window creation
    int m_inAssignment = 0;      // > 0 while code assigns the position (handler called directly)
    QPointer<TSetupForm> m_setupDialog;
    bool m_focusWasInSetup = false;   // the program's last focus window was the settings dialog
    Captions m_captions;         // what the three caption labels show
    QPointer<QScreen> m_panelScreen;   // the monitor the window fills, when it follows the monitors
    QRect m_panelRect;                 // that monitor's rectangle when the layout was last made for it
    struct Cover {
        QPointer<QScreen> screen;
        QPointer<TTileImage> window;   // a top-level window of its own, deleted with the saver
    };
    std::vector<Cover> m_covers;
    bool m_coversOn = false;           // from the window's first show until its close
};

} // namespace tavrel
