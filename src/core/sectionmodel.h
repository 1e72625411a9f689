#pragma once
// The panorama's two section pictures and the mapping from scroll position to
// the picture's left edge. The model owns no picture and no scroll bar: it acts
// on them through SectionHost, so tests drive it with a fake host.
#include <string>

namespace tavrel {

inline constexpr int ScrollMin = 0;
inline constexpr int ScrollMax = 31550;
inline constexpr int ScrollLineStep = 2;       // the scroll bar's arrows and arrow keys
inline constexpr int ScrollPageStep = 5;       // a click beside the handle, Page Up and Down
inline constexpr int SectionSplit = 13867;     // > : section B, < : section A
inline constexpr int SectionBOrigin = 13855;   // panorama position of section B's column 0
inline constexpr int WrapPosition = 31500;     // > while B is loaded: back to 0
inline constexpr int EntryPlacement = SectionBOrigin - SectionSplit;   // -12

enum class Section { A, B };

class SectionHost {
public:
    virtual ~SectionHost() = default;
    virtual int position() const = 0;
    // The scroll bar's assignment: clamps to 0..31550; a different value is stored
    // and SectionModel::positionChanged runs before this returns.
    virtual void setPosition(int position) = 0;
    virtual void setPositionLabel(int position) = 0;      // Label4
    virtual void setImageLeft(int left) = 0;              // Image1's left, relative to Panel4
    virtual bool sectionFileExists(Section section) const = 0;
    // Loads ProgramDir + tavrela.jpg / tavrelb.jpg into Image1; throws LoadError.
    virtual void loadSection(Section section) = 0;
    // Label3 made visible with this caption.
    virtual void showMissingFile(const std::string &caption) = 0;
};

class SectionModel final {
public:
    explicit SectionModel(SectionHost &host) : m_host(host) {}

    // ScrollBar1Change: runs after every change of the position.
    void positionChanged();
    // The activation steps. programDir names the folder in Label3's message.
    void activate(bool resumeFromLast, const std::string &programDir);

    int SectionFlag() const { return m_flag; }   // 0: section A or none, 1: section B
    static int imageLeftFor(int position, int sectionFlag);

private:
    SectionHost &m_host;
    int m_flag = 0;
};

} // namespace tavrel
