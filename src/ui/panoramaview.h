#pragma once
// The panorama's picture in its panel: a window onto the loaded section, as
// wide as the panel (less where the picture ends inside it), 297 pixels tall.
// The section's left edge moves relative to the panel; the shown pixels move
// (on X11 by the X server itself, see DirectDraw) and only the uncovered
// columns are drawn, from the section's decoded tiles. The tiles held follow
// what is shown.
#include "platform/sectiontiles.h"
#include "ui/directdraw.h"

#include <QWidget>
#include <memory>
#include <thread>

namespace tavrel {

class TPanoramaView final : public QWidget {
    Q_OBJECT
public:

    explicit TPanoramaView(QWidget *panel);
    ~TPanoramaView() override;
    // A new section picture (null: none); the left edge stays.
    void setSection(std::unique_ptr<SectionTiles> section);
    SectionTiles *section() const { return m_section.get(); }
    // The section's left edge, in the panel's coordinates (0 or less while it
    // scrolls).
    void setLeft(int left);
    int left() const { return m_left; }
    // The section's width in scroll positions (0: none).
    int pictureWidth() const;
    QPaintEngine *paintEngine() const override;
    int Tag = 0;   // SectionFlag: 0 section A or none, 1 section B
signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Where the view belongs in the panel for the current left edge.
    QRect placeInPanel() const;
    void follow();
    // Draws `r` of the view from the section's tiles.
    void drawSection(QPainter &p, const QRect &r);

    std::unique_ptr<SectionTiles> m_section;
    std::thread m_release;   // frees a section let go of
    int m_left = 0;
    bool m_pressed = false;
    DirectDraw m_direct;
};

} // namespace tavrel
