#pragma once
// What the saver window's handlers decide, apart from the scroll position and
// the captions (sectionmodel, autoscroll, captiontables): which timer runs,
// whether the notes are open, the cursor over the picture, the link line, and
// whether a key ends the saver. The saver window's controller
// (savercontroller.h) drives it; neither front end decides anything of this.
namespace tavrel {

enum class PictureCursor { Forbidden, Pointing };

// Timer3: the delay from the window's creation to the first auto-scroll.
inline constexpr unsigned ResumeDelayMs = 20000;

// Whether an enabled timer with this interval ticks: an interval of 0 never
// does (a zero interval means off, never a continuous tick).
inline constexpr bool timerTicks(bool enabled, unsigned intervalMs) { return enabled && intervalMs > 0; }

class SaverState final {
public:
    // Timer2: the auto-scroll tick. Off until the resume timer or a click turns it on.
    bool autoScroll() const { return m_autoScroll; }
    // Whether Timer2 runs with this interval: an interval of 0 never ticks.
    bool autoScrollTicks(unsigned intervalMs) const { return timerTicks(m_autoScroll, intervalMs); }
    // Timer3: counts from the window's creation; turns auto-scroll on once.
    bool resumeTimer() const { return m_resumeTimer; }
    bool notesOpen() const { return m_notesOpen; }
    bool linkShown() const { return m_linkShown; }   // Label7
    PictureCursor pictureCursor() const { return m_cursor; }

    // Timer3 fired: with the notes open it stays on and tries again at its next
    // tick; otherwise auto-scroll starts and the resume timer stops.
    void resumeTimerFired();
    // A click on the picture or the frame: auto-scroll runs again.
    void pictureClicked();
    // A window given by a screen-saver daemon takes no input: it scrolls at
    // once, and the resume timer has nothing left to do.
    void scrollAtOnce();
    // The user moved the scroll bar (mouse, keys or wheel): auto-scroll stops,
    // and the picture invites a click to resume. The captions then follow the
    // manual rule (scrollCaptionUpdate).
    void userScrolled();
    // The notes button: the notes open and auto-scroll stops.
    void notesOpened();
    // A click in the notes: they close.
    void notesClicked();
    // A click on the English caption shows or hides the link line.
    void englishClicked() { m_linkShown = !m_linkShown; }

    // A key pressed while the window itself holds the focus (no control has
    // it) ends a saver that owns its window: the link line is shown, then the
    // window closes. Keys in a preview or in a window given by a screen-saver
    // daemon, and keys a control received, do nothing.
    bool keyPressed(bool hostedOrPreview, bool windowHasFocus);

    // The position kept between runs: read once as the window is shown, then
    // written by the first close action only, and never when it was not read
    // (a window closed before it was shown must not overwrite the kept one).
    void positionRestored() { m_restored = true; }
    bool closeWritesPosition();

private:
    bool m_autoScroll = false;
    bool m_resumeTimer = true;
    bool m_notesOpen = false;
    bool m_linkShown = false;
    PictureCursor m_cursor = PictureCursor::Forbidden;
    bool m_restored = false;
    bool m_closed = false;
};

} // namespace tavrel
