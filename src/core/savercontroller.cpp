#include "core/savercontroller.h"

#include "core/autoscroll.h"
#include "core/uitexts.h"

#include <algorithm>
#include <exception>

namespace tavrel {

namespace {
// The view's Tag mirrors the section flag after every step of the model, also
// when a load failed half-way.
struct MirrorSectionFlag {
    SaverView &view;
    const SectionModel &model;
    ~MirrorSectionFlag() { view.setSectionFlag(model.SectionFlag()); }
};
} // namespace

SaverController::SaverController(SaverView &view, SaverControllerConfig config, const CaptionTexts &captionTexts,
                                 const std::vector<std::string> &notes)
    : m_view(view), m_config(std::move(config)), m_texts(captionTexts), m_notes(notes),
      m_captions{uitext::FirstCommentary, uitext::FirstLatin, uitext::FirstEnglish}, m_shown(m_captions),
      m_pictureCursor(saverCursor(SaverControl::Picture, PictureCursor::Forbidden))
{
}

// --- Set-up --------------------------------------------------------------------------------

void SaverController::created()
{
    // Timer3 counts from the window's creation.
    showState();
    setUp(true);
}

bool SaverController::settingsSaved() { return setUp(false); }

bool SaverController::setUp(bool atWindowCreation)
{
    m_screen = m_view.placeWindow();
    m_nextTopic = 0;
    try {
        readSaverSettings(m_config.settingsDir, m_settings);
    } catch (const std::exception &e) {
        // The pass ends here: the layout stays as it was, and what the read
        // stored before the bad number (the flags, maybe the delay) applies.
        showState();
        report(e);
        return false;
    }
    showState();
    m_layout = layoutFor(m_layout, m_screen.width, m_screen.height, m_settings.FitScreenWidth, atWindowCreation);
    m_view.layOut(m_layout);
    return true;
}

void SaverController::monitorChanged(ScreenSize screen)
{
    m_screen = screen;
    m_layout = layoutFor(m_layout, screen.width, screen.height, m_settings.FitScreenWidth, false);
    m_view.layOut(m_layout);
}

// --- Show, activation ----------------------------------------------------------------------

void SaverController::shown()
{
    if (m_restored)
        return;
    m_restored = true;
    // The restore may load a section and place it as the switch across the
    // split does, which is not where the activation puts it. Where an
    // activation follows, the picture is shown from that activation on: the
    // first frame shows the frame with no picture yet, never another stretch.
    if (activationFollows())
        m_view.showPicture(false);
    if (!m_config.positionStorePath.empty()) {
        // Errors here, a failed section load among them, are ignored; the state they leave stays.
        try {
            setPosition(PositionStore(m_config.positionStorePath).restorePosition(m_position));
        } catch (const std::exception &) {
        }
    }
    m_state.positionRestored();
    if (m_config.mode == ModePreview)
        m_view.showPreviewPicture();
}

void SaverController::firstFrame()
{
    if (activationFollows() && !m_activated)
        activate();
}

void SaverController::windowActivated()
{
    // Switching to another program and back, or closing an error box, does not count.
    if (activationFollows() && !m_activated)
        activate();
}

void SaverController::dialogClosed()
{
    if (activationFollows())
        activate();
}

void SaverController::startScrollingAtOnce()
{
    activate();
    m_state.scrollAtOnce();
    showState();
}

void SaverController::activate()
{
    m_activated = true;
    // A window that takes no input never takes the focus either.
    if (m_config.takesInput)
        m_view.focusTo(FocusTarget::FirstControl);
    if (m_config.mode == ModeRun)
        m_view.showArrowCursor();
    try {
        MirrorSectionFlag mirror{m_view, m_sections};
        m_sections.activate(m_settings.ResumeFromLast, m_config.programDir);
    } catch (const std::exception &e) {
        m_view.showPicture(true);   // the state the failure left stays
        report(e);
        return;
    }
    m_view.showPicture(true);
}

// --- Position, ticks, scrolling --------------------------------------------------------------

void SaverController::setPosition(int value)
{
    // The scroll bar's assignment: clamp; a different value is stored and the
    // change handler runs before this returns.
    const int clamped = std::clamp(value, ScrollMin, ScrollMax);
    if (clamped == m_position)
        return;
    m_position = clamped;
    m_view.showPosition(clamped);
    MirrorSectionFlag mirror{m_view, m_sections};
    m_sections.positionChanged();
}

bool SaverController::tick()
{
    const TickSettings tick{m_settings.TopicJump, m_settings.ScrollStep, m_settings.ShowLatin, m_settings.ShowEnglish};
    try {
        autoScrollTick(*this, tick, m_texts, m_captions, m_nextTopic);
    } catch (const std::exception &e) {
        report(e);
        return false;
    }
    showCaptions();
    return true;
}

void SaverController::exposureChanged(bool seen)
{
    m_seen = seen;
    showState();
}

void SaverController::resumeTimerFired()
{
    m_state.resumeTimerFired();
    showState();
}

void SaverController::userScroll(int proposed)
{
    // ScrollBar1Scroll, while the stored position is still the one from before the action.
    m_state.userScrolled();
    showState();
    scrollCaptionUpdate(m_position, m_settings.ShowLatin, m_settings.ShowEnglish, m_texts, m_captions);
    showCaptions();
    try {
        setPosition(proposed);
    } catch (const std::exception &e) {
        report(e);
    }
}

void SaverController::scrollBarMoved(int value)
{
    try {
        setPosition(value);
    } catch (const std::exception &e) {
        report(e);
    }
}

// --- Clicks, keys, notes -----------------------------------------------------------------------

void SaverController::clicked(SaverControl control)
{
    if (!m_config.takesInput)
        return;
    switch (saverClickAction(control)) {
    case SaverClick::Close:
        close();
        return;
    case SaverClick::PictureClick:
        m_state.pictureClicked();
        break;
    case SaverClick::OpenNotes:
        if (!m_notesGiven) {
            // Given when first opened: laying the text out is the costliest part
            // of building the window, and most runs never open the notes.
            std::vector<NotesLine> lines;
            lines.reserve(m_notes.size());
            for (const std::string &line : m_notes) {
                if (const auto split = flushRightWord(line))
                    lines.push_back(NotesLine{split->first, split->second});
                else
                    lines.push_back(NotesLine{line, {}});
            }
            m_view.setNotes(lines);
            m_notesGiven = true;
        }
        m_view.showNotes(true);
        m_state.notesOpened();
        m_view.showArrowCursor();
        break;
    case SaverClick::CloseNotes:
        m_view.showNotes(false);
        m_state.notesClicked();
        // The click gave the notes text the focus, and a hidden control's focus
        // goes to the window itself: the next key ends the saver.
        m_view.focusTo(FocusTarget::Window);
        break;
    case SaverClick::ToggleLink:
        m_state.englishClicked();
        m_view.showLinkLine(m_state.linkShown());
        return;
    case SaverClick::OpenSettings:
        m_view.openSettingsDialog();
        return;
    case SaverClick::None:
        return;
    }
    showState();
}

void SaverController::keyPressed(bool windowHasFocus)
{
    if (!m_state.keyPressed(!m_config.takesInput, windowHasFocus))
        return;
    m_view.showLinkLine(true);
    m_view.releaseMouse();
    close();
}

// --- Close -------------------------------------------------------------------------------------

void SaverController::close()
{
    if (m_closed)
        return;
    m_closed = true;
    closeAction();
    m_view.closeWindow();
}

void SaverController::closeAction()
{
    // 1. PositionStore, by the first close once the window has restored it.
    if (m_state.closeWritesPosition()) {
        try {
            savePosition();
        } catch (const std::exception &e) {
            report(e);
        }
    }
    // 2. The cursor visible again; no grab left behind.
    m_view.releaseMouse();
}

void SaverController::keepPositionAtExit()
{
    // Only where no close has written it already (the same rule as the close).
    if (!m_state.closeWritesPosition())
        return;
    try {
        savePosition();
    } catch (const std::exception &e) {
        m_view.report(e.what(), ErrorOutlet::StandardError);
    }
}

void SaverController::savePosition()
{
    if (m_config.positionStorePath.empty())
        return;
    PositionStore(m_config.positionStorePath).save(m_view.placement(), false, m_position);
}

// --- What the view is told -------------------------------------------------------------------

void SaverController::showState()
{
    // Nothing is drawn for nobody: the ticks wait, the auto-scroll stays on.
    const bool timer2 = m_state.autoScroll() && m_seen;
    if (timer2 != m_timer2Enabled || m_settings.interval != m_timer2Interval) {
        m_timer2Enabled = timer2;
        m_timer2Interval = m_settings.interval;
        m_view.setAutoScrollTimer(timer2, m_settings.interval);
    }
    // Timer3 is on from the window's creation until it has done its work.
    const bool timer3 = m_state.resumeTimer();
    if (timer3 != m_timer3Enabled || !m_stateTold) {
        m_timer3Enabled = timer3;
        m_view.setResumeTimer(timer3);
    }
    const CursorShape cursor = saverCursor(SaverControl::Picture, m_state.pictureCursor());
    if (cursor != m_pictureCursor) {
        m_pictureCursor = cursor;
        m_view.setPictureCursor(cursor);
    }
    m_stateTold = true;
}

void SaverController::showCaptions()
{
    // Compared, not copied: a tick allocates nothing unless a label's text changes.
    if (m_captions.Label2 != m_shown.Label2) {
        m_shown.Label2 = m_captions.Label2;
        m_view.setCaption(CaptionLabel::Commentary, m_shown.Label2);
    }
    if (m_captions.Label5 != m_shown.Label5) {
        m_shown.Label5 = m_captions.Label5;
        m_view.setCaption(CaptionLabel::Latin, m_shown.Label5);
    }
    if (m_captions.Label6 != m_shown.Label6) {
        m_shown.Label6 = m_captions.Label6;
        m_view.setCaption(CaptionLabel::English, m_shown.Label6);
    }
}

void SaverController::report(const std::exception &e) { m_view.report(e.what(), m_config.errors); }

} // namespace tavrel
