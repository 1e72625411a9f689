#pragma once
// The saver window's behaviour, once for every front end: the set-up pass,
// the kept position, activation, the ticks, manual scrolling, clicks, keys,
// the notes panel and the close. A front end forwards each event of its
// window here and implements SaverView by drawing; it decides nothing itself.
// Time and files come in through the calls and the view, so tests drive the
// controller with a fake view and never wait.
#include "core/captiontables.h"
#include "core/controlhit.h"
#include "core/layout.h"
#include "core/mode.h"
#include "core/positionstore.h"
#include "core/saverstate.h"
#include "core/sectionmodel.h"
#include "core/settings.h"
#include "core/startupplan.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tavrel {

enum class CaptionLabel { Commentary, Latin, English };   // Label2, Label5, Label6
enum class FocusTarget {
    FirstControl,   // ScrollBar1, unless a control holds the focus already (the window itself does not count)
    Window,         // the window itself: the next key ends the saver
};

// One line of the notes text. A line that pads its last word out to the right
// edge comes as the text before the padding and that word, which the panel
// sets flush right at whatever width it has (layout.h, flushRightWord).
struct NotesLine {
    std::string text;
    std::string flushRight;   // empty: none
};

struct ScreenSize {
    int width = 0, height = 0;   // pixels
};

// What the controller asks of the window. Every call is something to show or
// to do with the platform; the decisions are all made before the call.
class SaverView {
public:
    virtual ~SaverView() = default;

    // The set-up pass: the window placed (full screen on the panel's monitor,
    // where the program places it), and the screen size the layout is for.
    virtual ScreenSize placeWindow() = 0;
    virtual void layOut(const SaverLayout &layout) = 0;

    // Timer2 with its interval (milliseconds; an interval of 0 never ticks),
    // called only when one of the two changed. Enabling a stopped timer makes
    // its first tick come one interval later.
    virtual void setAutoScrollTimer(bool enabled, std::uint32_t intervalMs) = 0;
    // Timer3 (ResumeDelayMs), called only on a change.
    virtual void setResumeTimer(bool enabled) = 0;

    virtual void showPosition(int position) = 0;      // ScrollBar1's thumb, 0..31550
    virtual void setPositionLabel(int position) = 0;  // Label4
    virtual void setImageLeft(int left) = 0;          // Image1, pixels relative to Panel4
    virtual void setSectionFlag(int flag) = 0;        // Image1's Tag: 0 first section or none, 1 second
    virtual void showPicture(bool shown) = 0;         // Image1; hidden only until the first activation
    virtual bool sectionFileExists(Section section) const = 0;
    virtual void loadSection(Section section) = 0;    // throws LoadError; the shown picture stays
    virtual void showMissingFile(const std::string &caption) = 0;   // Label3
    virtual void showPreviewPicture() = 0;            // Image4 over the preview host

    // Called only when the label's text changed.
    virtual void setCaption(CaptionLabel label, const std::string &text) = 0;

    // The notes text, given once before the panel first opens.
    virtual void setNotes(const std::vector<NotesLine> &lines) = 0;
    virtual void showNotes(bool shown) = 0;           // Panel3 with Button1
    virtual void showLinkLine(bool shown) = 0;        // Label7
    virtual void focusTo(FocusTarget target) = 0;
    virtual void setPictureCursor(CursorShape shape) = 0;   // over Image1
    virtual void showArrowCursor() = 0;               // the window's own cursor back to the arrow
    virtual void openSettingsDialog() = 0;            // over the saver; its OK calls settingsSaved()

    // The window's placement as PositionStore keeps it beside the position.
    virtual WindowPlacement placement() const = 0;
    // The mouse cursor visible again and no mouse grab left behind.
    virtual void releaseMouse() = 0;
    virtual void closeWindow() = 0;
    // An error's message, without its full stop, where the outlet says.
    virtual void report(const std::string &message, ErrorOutlet outlet) = 0;
};

struct SaverControllerConfig {
    SaverMode mode = ModeRun;
    // Keys and clicks reach the window (the start-up plan's takesInput): not a
    // preview, not a window a screen-saver daemon gave.
    bool takesInput = true;
    ErrorOutlet errors = ErrorOutlet::Box;   // the start-up plan's
    std::string programDir;                  // named in the missing-file text
    std::string settingsDir;                 // where tavrelsvr.ini is read
    std::string positionStorePath;           // empty: the position is not kept
};

class SaverController final : private SectionHost {
public:
    SaverController(SaverView &view, SaverControllerConfig config, const CaptionTexts &captionTexts,
                    const std::vector<std::string> &notes);

    // --- Events --------------------------------------------------------------------------
    // The window was made: the resume timer starts counting, then the set-up
    // pass at window creation.
    void created();
    // The set-up pass again (FormCreate): the settings dialog's OK, or the
    // window it draws into changed size. False when the settings held a bad
    // number: reported, and the pass ended before the layout.
    bool settingsSaved();
    // The monitor the window fills changed: the layout for its size, the settings as they are.
    void monitorChanged(ScreenSize screen);
    // The window is shown: the kept position restored (once), the still picture of a preview.
    void shown();
    // The first frame is on the screen; the window became active; the focus
    // came back from the settings dialog. Each may run the activation.
    void firstFrame();
    void windowActivated();
    void dialogClosed();
    // A window a screen-saver daemon gave: activated and scrolling at once.
    void startScrollingAtOnce();

    // Whether anybody can see the window (fully covered, the screen blanked,
    // the output off, a lock screen over it: not). While nobody can, the
    // ticks stop; seen again they go on from the position where they stopped,
    // the first one interval later: ticks missed meanwhile are not made up.
    // A window starts seen.
    void exposureChanged(bool seen);

    // Timer2 and Timer3. tick() is false when an error ended the tick.
    bool tick();
    void resumeTimerFired();
    // A user's scroll action with the position it proposes (the thumb's place,
    // or the stored position for the end of a scroll action): the scroll
    // handler runs first, while the stored position is still the old one, then
    // the proposed one is stored.
    void userScroll(int proposed);
    // The scroll bar's value was changed by the bar itself, outside a scroll action.
    void scrollBarMoved(int value);
    void clicked(SaverControl control);
    // A key. windowHasFocus: the window itself holds the focus, no control does.
    void keyPressed(bool windowHasFocus);
    // The close button, a key, a cover's click, a vanished preview host.
    void close();
    // The desktop's shield or locker came up over a saver that started on
    // idle: it closes as the close button closes it, keeping its position, so
    // that nothing scrolls unseen under the lock.
    void desktopLocked() { close(); }
    // The close action alone: the window is going (destroyed by its host, or
    // closed by the window system). Writes the position once; safe to repeat.
    void closeAction();
    // The program ends without its window system: the position written unless
    // a close action did, a failure reported on standard error only.
    void keepPositionAtExit();

    // The activation step itself (FormActivate).
    void activate();

    // --- What the window shows ----------------------------------------------------------------
    const SaverLayout &layout() const { return m_layout; }
    const SaverSettings &settings() const { return m_settings; }
    // The step of each tick in pixels, as a settings file's pixels= would set it
    // (benchmarks and tests choose their own).
    void setScrollStep(int pixels) { m_settings.ScrollStep = pixels; }
    int NextTopicPosition() const { return m_nextTopic; }
    int scrollPosition() const { return m_position; }
    int sectionFlag() const { return m_sections.SectionFlag(); }
    bool notesOpen() const { return m_state.notesOpen(); }
    bool linkShown() const { return m_state.linkShown(); }
    const Captions &captions() const { return m_captions; }
    CursorShape cursorOver(SaverControl control) const { return saverCursor(control, m_state.pictureCursor()); }

private:
    // SectionHost: the section model acts on the position here and on the view.
    int position() const override { return m_position; }
    void setPosition(int position) override;
    void setPositionLabel(int position) override { m_view.setPositionLabel(position); }
    void setImageLeft(int left) override { m_view.setImageLeft(left); }
    bool sectionFileExists(Section section) const override { return m_view.sectionFileExists(section); }
    void loadSection(Section section) override { m_view.loadSection(section); }
    void showMissingFile(const std::string &caption) override { m_view.showMissingFile(caption); }

    bool setUp(bool atWindowCreation);
    bool activationFollows() const { return m_config.mode == ModeRun && m_config.takesInput; }
    void showState();     // timers and the picture's cursor as the state has them
    void showCaptions();  // the labels whose text changed
    void report(const std::exception &e);
    void savePosition();

    SaverView &m_view;
    SaverControllerConfig m_config;
    CaptionTexts m_texts;
    const std::vector<std::string> &m_notes;

    SaverState m_state;
    SectionModel m_sections{*this};
    SaverSettings m_settings;
    SaverLayout m_layout = designLayout();
    ScreenSize m_screen;
    int m_position = 0;
    int m_nextTopic = 0;
    Captions m_captions;   // what the caption rules last gave
    Captions m_shown;      // what the labels show: a label is told only when these differ

    // What the view was last told, so that it is told only of changes.
    bool m_timer2Enabled = false;
    std::uint32_t m_timer2Interval = 0;
    bool m_timer3Enabled = false;
    CursorShape m_pictureCursor = CursorShape::Forbidden;
    bool m_stateTold = false;   // the view has been told the timers at least once

    bool m_restored = false;    // shown() ran: the position was restored
    bool m_activated = false;   // the first activation ran
    bool m_notesGiven = false;  // the view has the notes text
    bool m_closed = false;      // close() ran
    bool m_seen = true;         // exposureChanged: somebody can see the window
};

} // namespace tavrel
