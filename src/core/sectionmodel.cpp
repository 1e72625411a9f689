#include "core/sectionmodel.h"

namespace tavrel {

int SectionModel::imageLeftFor(int position, int sectionFlag)
{
    return sectionFlag == 0 ? -position : SectionBOrigin - position;
}

void SectionModel::positionChanged()
{
    // Every test reads the position and the flag anew: an earlier step may have
    // changed them, including through the nested run that setPosition(0) causes.
    const int flagAtStart = m_flag;
    m_host.setPositionLabel(m_host.position());
    m_host.setImageLeft(imageLeftFor(m_host.position(), flagAtStart));

    if (m_host.position() > SectionSplit && m_flag == 0) {
        if (m_host.sectionFileExists(Section::B)) {
            // The flag is set before the load: a failed load leaves it at 1.
            m_flag = 1;
            m_host.loadSection(Section::B);
            m_host.setImageLeft(EntryPlacement);
        } else {
            m_flag = 0;
            m_host.setImageLeft(0);
            m_host.setPosition(0);
        }
    }
    if (m_host.position() > WrapPosition && m_flag == 1) {
        m_flag = 0;
        try {
            m_host.loadSection(Section::A);
        } catch (...) {
            // The wrap still ends at 0: left above 31500 with the flag at 0, the
            // next change would load the second section and wrap into the same
            // failing load again, a report every other tick.
            m_host.setImageLeft(0);
            m_host.setPosition(0);
            throw;
        }
        m_host.setImageLeft(0);
        m_host.setPosition(0);
    }
    if (m_host.position() < SectionSplit && m_flag == 1) {
        m_flag = 0;
        m_host.loadSection(Section::A);
        m_host.setImageLeft(-m_host.position());
    }
}

void SectionModel::activate(bool resumeFromLast, const std::string &programDir)
{
    if (resumeFromLast) {
        const int p = m_host.position();
        m_host.setImageLeft(p <= SectionSplit ? -p : SectionBOrigin - p);
    } else {
        m_host.setImageLeft(0);
        m_host.setPosition(0);
    }
    if (!m_host.sectionFileExists(Section::A)) {
        m_host.showMissingFile("cannot find file " + programDir + " tavrela.jpg");
        return;
    }
    // Here the flag follows a successful load only.
    if (m_host.position() <= SectionSplit) {
        m_host.loadSection(Section::A);
        m_flag = 0;
    }
    if (m_host.position() > SectionSplit) {
        m_host.loadSection(Section::B);
        m_flag = 1;
    }
}

} // namespace tavrel
