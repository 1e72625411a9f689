/*
 * Moves the host by one auto-scroll step, then refreshes the position label and captions from
 * where it landed.
 */
#include "core/autoscroll.h"

namespace tavrel {

void autoScrollTick(SectionHost &host, const TickSettings &settings, const CaptionTexts &texts,
                    Captions &captions, int &NextTopicPosition)
{
    host.setPosition(tickTarget(host.position(), settings.TopicJump, settings.ScrollStep,
                                NextTopicPosition));
    // Read again because the assignment may land elsewhere than the target.
    const int p = host.position();
    host.setPositionLabel(p);
    tickCaptionUpdate(p, settings.ShowLatin, settings.ShowEnglish, texts, captions,
                      NextTopicPosition);
}

} // namespace tavrel
