/*
 * Keeps the saver window's flags; each handler changes only those its event affects, so the rest
 * carry over to the next event.
 */
#include "core/saverstate.h"

namespace tavrel {

void SaverState::resumeTimerFired()
{
    if (!m_resumeTimer || m_notesOpen)
        return;
    m_autoScroll = true;
    m_resumeTimer = false;
}

void SaverState::pictureClicked()
{
    m_autoScroll = true;
    m_cursor = PictureCursor::Forbidden;
}

void SaverState::scrollAtOnce()
{
    pictureClicked();
    m_resumeTimer = false;
}

void SaverState::userScrolled()
{
    m_autoScroll = false;
    m_cursor = PictureCursor::Pointing;
}

void SaverState::notesOpened()
{
    m_notesOpen = true;
    m_autoScroll = false;
}

void SaverState::notesClicked()
{
    // Auto-scroll stays off here; a picture click or the still pending resume timer restarts it.
    m_notesOpen = false;
    m_cursor = PictureCursor::Pointing;
}

bool SaverState::keyPressed(bool hostedOrPreview, bool windowHasFocus)
{
    if (hostedOrPreview || !windowHasFocus)
        return false;
    m_linkShown = true;
    return true;
}

bool SaverState::closeWritesPosition()
{
    // Even a close before the restore uses up the first call, so later ones return false too.
    const bool first = !m_closed;
    m_closed = true;
    return first && m_restored;
}

} // namespace tavrel
