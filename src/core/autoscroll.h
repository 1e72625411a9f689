#pragma once
// One auto-scroll tick in its fixed order: target, assignment (which runs the
// position-change handler before it returns), position label, captions.
#include "core/captiontables.h"
#include "core/sectionmodel.h"

namespace tavrel {

struct TickSettings {
    bool TopicJump = false;
    int ScrollStep = 1;   // pixels per tick, any signed value
    bool ShowLatin = false;
    bool ShowEnglish = false;
};

// The captions and NextTopicPosition describe the position after any wrap or
// reset that the assignment caused. A LoadError from the assignment propagates
// and ends the tick before the label and the captions.
void autoScrollTick(SectionHost &host, const TickSettings &settings, const CaptionTexts &texts,
                    Captions &captions, int &NextTopicPosition);

} // namespace tavrel
