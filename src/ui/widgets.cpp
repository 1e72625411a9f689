#include "ui/widgets.h"

#include "platform/rawpicture.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResource>
#include <QStyleOptionButton>
#include <QStyleOptionSlider>
#include <QScrollBar>
#include <QTextBlock>
#include <QtMath>
#include <algorithm>

namespace tavrel {

QPixmap artPicture(const QString &name) {
    // The build stores these resources uncompressed: their bytes are shown in place.
    const QResource resource(QStringLiteral(":/art/") + name);
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression)
        return QPixmap();
    return QPixmap::fromImage(decodeRawPicture(resource.data(), resource.size()));
}

QFont designFont(const char *family, int pixels, bool bold) {
    static const struct { const char *name; const char *standIn; } standIns[] = {
        {"MS Sans Serif", "Liberation Sans"},
        {"Arial", "Liberation Sans"},
        {"Book Antiqua", "P052"},
        {"MS Serif", "Liberation Serif"},
    };
    QString name = QString::fromLatin1(family);
    for (const auto &s : standIns)
        if (name == QLatin1String(s.name))
            name = QString::fromLatin1(s.standIn);
    QFont f(name);
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

namespace {
// A click is a press and a release inside the same control.
bool releasedInside(QWidget *w, QMouseEvent *event, bool &pressed) {
    const bool was = pressed;
    pressed = false;
    return was && event->button() == Qt::LeftButton && w->rect().contains(event->position().toPoint());
}

void drawBevel(QPainter &p, QRect r, bool raised, int width) {
    const QColor light(255, 255, 255, 150), dark(0, 0, 0, 150);
    for (int i = 0; i < width; ++i) {
        p.setPen(raised ? light : dark);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(raised ? dark : light);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
        r.adjust(1, 1, -1, -1);
    }
}
} // namespace

// --- TPanel -------------------------------------------------------------------

TPanel::TPanel(QWidget *parent) : QWidget(parent) {
    setAutoFillBackground(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPanel::setBevels(Bevel outer, Bevel inner, int bevelWidth, int borderWidth, bool singleBorder) {
    m_outer = outer;
    m_inner = inner;
    m_bevelWidth = bevelWidth;
    m_borderWidth = borderWidth;
    m_singleBorder = singleBorder;
    update();
}

void TPanel::setColor(const QColor &color) {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    setPalette(pal);
}

int TPanel::frameInset() const {
    return (m_singleBorder ? 1 : 0) + (m_outer != None ? m_bevelWidth : 0) + m_borderWidth +
           (m_inner != None ? m_bevelWidth : 0);
}

void TPanel::paintEvent(QPaintEvent *) {
    QPainter p(this);
    QRect r = rect().adjusted(0, 0, -1, -1);
    p.fillRect(rect(), palette().color(QPalette::Window));
    if (m_singleBorder) {
        p.setPen(QColor(0, 0, 0));
        p.drawRect(r);
        r.adjust(1, 1, -1, -1);
    }
    if (m_outer != None) {
        drawBevel(p, r, m_outer == Raised, m_bevelWidth);
        r.adjust(m_bevelWidth, m_bevelWidth, -m_bevelWidth, -m_bevelWidth);
    }
    r.adjust(m_borderWidth, m_borderWidth, -m_borderWidth, -m_borderWidth);
    if (m_inner != None)
        drawBevel(p, r, m_inner == Raised, m_bevelWidth);
}

void TPanel::mousePressEvent(QMouseEvent *event) {
    m_pressed = event->button() == Qt::LeftButton;
}

void TPanel::mouseReleaseEvent(QMouseEvent *event) {
    if (releasedInside(this, event, m_pressed))
        emit clicked();
}

// --- TClickLabel, TPicture -------------------------------------------------------

void TClickLabel::mousePressEvent(QMouseEvent *event) {
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void TClickLabel::mouseReleaseEvent(QMouseEvent *event) {
    event->accept();
    if (releasedInside(this, event, m_pressed))
        emit clicked();
}

TValueLabel::TValueLabel(const QString &text, QWidget *parent) : QWidget(parent), m_text(text) {
    // Opaque: a repaint every tick then needs nothing painted under it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TValueLabel::setText(const QString &text) {
    if (text == m_text)
        return;
    m_text = text;
    update();
}

void TValueLabel::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    p.setPen(palette().color(QPalette::WindowText));
    p.setFont(font());
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, m_text);
}

TPicture::TPicture(QWidget *parent) : TClickLabel(parent) {}

void TPicture::setTransparentFromBottomLeft() {
    if (m_pixmap.isNull())
        return;
    const QImage img = m_pixmap.toImage();
    const QRgb key = img.pixel(0, img.height() - 1);
    m_pixmap.setMask(m_pixmap.createMaskFromColor(QColor::fromRgb(key), Qt::MaskInColor));
    m_scaled = QPixmap();
    update();
}

void TPicture::paintEvent(QPaintEvent *event) {
    if (m_pixmap.isNull() || width() <= 0 || height() <= 0)
        return;
    if (m_scaled.size() != size())
        m_scaled = m_pixmap.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPainter p(this);
    p.drawPixmap(event->rect(), m_scaled, event->rect());
}

// --- TPanoramaImage ------------------------------------------------------------------

TPanoramaImage::TPanoramaImage(QWidget *parent) : QWidget(parent) {
    // The picture covers every pixel it owns: nothing under it needs painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPanoramaImage::setImage(QImage image) {
    m_image = std::move(image);
    resize(m_image.size());
    update();
}

void TPanoramaImage::paintEvent(QPaintEvent *event) {
    QPainter p(this);
    if (m_image.isNull()) {
        // No section yet: the viewport's own colour, never what lay there before.
        p.fillRect(event->rect(), parentWidget() ? parentWidget()->palette().color(QPalette::Window)
                                                 : palette().color(QPalette::Window));
        return;
    }
    // Only the exposed stretch is drawn: the picture is some 20000 pixels wide.
    const QRect r = event->rect() & m_image.rect();
    p.drawImage(r.topLeft(), m_image, r);
}

void TPanoramaImage::mousePressEvent(QMouseEvent *event) {
    m_pressed = event->button() == Qt::LeftButton;
}

void TPanoramaImage::mouseReleaseEvent(QMouseEvent *event) {
    if (releasedInside(this, event, m_pressed))
        emit clicked();
}

// --- TTileImage ---------------------------------------------------------------------

TTileImage::TTileImage(QWidget *parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TTileImage::setTile(const QPixmap &tile) {
    m_tile = tile;
    update();
}

void TTileImage::paintEvent(QPaintEvent *event) {
    QPainter p(this);
    if (m_tile.isNull()) {
        p.fillRect(event->rect(), QColor(128, 0, 0));
        return;
    }
    // Tiles start at the control's top-left corner; drawTiledPixmap cuts them at the edges.
    p.drawTiledPixmap(rect(), m_tile, QPoint(0, 0));
}

void TTileImage::mousePressEvent(QMouseEvent *event) {
    m_pressed = event->button() == Qt::LeftButton;
}

void TTileImage::mouseReleaseEvent(QMouseEvent *event) {
    if (releasedInside(this, event, m_pressed))
        emit clicked();
}

// --- TPictureButton -------------------------------------------------------------------

TPictureButton::TPictureButton(QWidget *parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
}

void TPictureButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    QStyleOptionButton opt;
    opt.initFrom(this);
    opt.state |= isDown() ? QStyle::State_Sunken : QStyle::State_Raised;
    style()->drawControl(QStyle::CE_PushButtonBevel, &opt, &p, this);
    if (!m_pixmap.isNull()) {
        // Centred horizontally, at the top edge with no margin; pressed: one pixel down-right.
        const int shift = isDown() ? 1 : 0;
        const int x = (width() - m_pixmap.width()) / 2 + shift;
        p.drawPixmap(x, shift, m_pixmap);
    }
}

// --- TMemo ----------------------------------------------------------------------------------

TMemo::TMemo(QWidget *parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setFrameStyle(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);   // fitToWidth turns it on where needed
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setFocusPolicy(Qt::ClickFocus);
    viewport()->setCursor(Qt::ArrowCursor);
}

void TMemo::setLines(const QStringList &lines) {
    setPlainText(lines.join(QLatin1Char('\n')));
    fitToWidth();
}

int TMemo::textHeight() const {
    // Blocks are laid out for the current width; blank lines at the end need no room.
    QTextBlock last = document()->lastBlock();
    while (last.isValid() && last.text().trimmed().isEmpty())
        last = last.previous();
    qreal height = 2 * document()->documentMargin();
    for (QTextBlock b = document()->firstBlock(); b.isValid() && last.isValid(); b = b.next()) {
        height += blockBoundingRect(b).height();
        if (b == last)
            break;
    }
    return qCeil(height);
}

void TMemo::fitToWidth() {
    // The flush-right tab stop sits at the right edge of the text's width.
    const qreal right = viewport()->width() - 2 * document()->documentMargin() - 1;
    QTextOption option = document()->defaultTextOption();
    if (option.tabs().isEmpty() || option.tabs().first().position != right) {
        option.setTabs({QTextOption::Tab(std::max<qreal>(right, 0), QTextOption::RightTab)});
        document()->setDefaultTextOption(option);
    }
    // A frame narrower than the text was written for wraps more lines than the
    // panel holds: the scroll bar then shows that there is more, and reaches
    // it. Turning it on narrows the text, which only wraps more; turning it
    // off widens it, which only wraps less: the choice is stable.
    // The viewport's new width comes back here through resizeEvent.
    const auto policy = textHeight() > viewport()->height() ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    if (verticalScrollBarPolicy() != policy)
        setVerticalScrollBarPolicy(policy);
}

void TMemo::resizeEvent(QResizeEvent *event) {
    QPlainTextEdit::resizeEvent(event);
    fitToWidth();
}

void TMemo::mousePressEvent(QMouseEvent *event) {
    setFocus(Qt::MouseFocusReason);
    event->accept();
    if (event->button() == Qt::LeftButton)
        emit clicked();
}

// --- TScrollBar ------------------------------------------------------------------------------

TScrollBar::TScrollBar(QWidget *parent) : QScrollBar(Qt::Horizontal, parent) {
    setFocusPolicy(Qt::StrongFocus);
}

void TScrollBar::sliderChange(SliderChange change) {
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    const QRect handle = style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, this);
    if (change == SliderValueChange && handle == m_paintedHandle)
        return;   // the same pixels as before: nothing to repaint
    m_paintedHandle = handle;
    QScrollBar::sliderChange(change);
}

void TScrollBar::keyPressEvent(QKeyEvent *event) {
    SliderAction action = SliderNoAction;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up: action = SliderSingleStepSub; break;
    case Qt::Key_Right:
    case Qt::Key_Down: action = SliderSingleStepAdd; break;
    case Qt::Key_PageUp: action = SliderPageStepSub; break;
    case Qt::Key_PageDown: action = SliderPageStepAdd; break;
    case Qt::Key_Home: action = SliderToMinimum; break;
    case Qt::Key_End: action = SliderToMaximum; break;
    default: event->ignore(); return;
    }
    event->accept();
    triggerAction(action);
}

void TScrollBar::keyReleaseEvent(QKeyEvent *event) {
    switch (event->key()) {
    case Qt::Key_Left: case Qt::Key_Up: case Qt::Key_Right: case Qt::Key_Down:
    case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_Home: case Qt::Key_End:
        event->accept();
        // A held key repeats press/release pairs; the action ends at the real release.
        if (!event->isAutoRepeat())
            emit endScroll();
        return;
    default:
        event->ignore();
    }
}

void TScrollBar::mouseReleaseEvent(QMouseEvent *event) {
    QScrollBar::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        emit endScroll();
}

void TScrollBar::wheelEvent(QWheelEvent *event) {
    QScrollBar::wheelEvent(event);
    emit endScroll();
}

} // namespace tavrel
