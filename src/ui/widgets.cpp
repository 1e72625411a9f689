#include "ui/widgets.h"

#include "platform/rawpicture.h"

#include <QApplication>
#include <QGlyphRun>
#include <QKeyEvent>
#include <QTextLayout>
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
    // On a screen of twice the density the picture drawn at twice the size
    // ("tile@2x.px" beside "tile.px"), where the program has one.
    const bool dense = qApp && qApp->devicePixelRatio() >= 2;
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    for (const int ratio : {2, 1}) {
        if (ratio == 2 && (!dense || dot < 0))
            continue;
        const QString file = ratio == 2 ? name.left(dot) + QStringLiteral("@2x") + name.mid(dot) : name;
        // The build stores these resources uncompressed: their bytes are shown in place.
        const QResource resource(QStringLiteral(":/art/") + file);
        if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression)
            continue;
        QPixmap pixmap = QPixmap::fromImage(decodeRawPicture(resource.data(), resource.size()));
        pixmap.setDevicePixelRatio(ratio);
        return pixmap;
    }
    return QPixmap();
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

QFont designFont(const design::Font &font) {
    QFont f = designFont(font.family, font.pixels, font.bold);
    if (font.underline)
        f.setUnderline(true);
    return f;
}

QColor designColor(const design::Color &color) {
    return color.none ? QColor() : QColor(color.r, color.g, color.b);
}

QRect designRect(const Rect &r) { return QRect(r.left, r.top, r.width, r.height); }

Qt::CursorShape cursorShape(CursorShape shape) {
    switch (shape) {
    case CursorShape::Hand: return Qt::PointingHandCursor;
    case CursorShape::Forbidden: return Qt::ForbiddenCursor;
    case CursorShape::Arrow: break;
    }
    return Qt::ArrowCursor;
}

bool releasedInside(QWidget *w, QMouseEvent *event, bool &pressed) {
    const bool was = pressed;
    pressed = false;
    return was && event->button() == Qt::LeftButton && w->rect().contains(event->position().toPoint());
}


// --- TPanel -------------------------------------------------------------------

TPanel::TPanel(QWidget *parent) : QWidget(parent) {
    setAutoFillBackground(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPanel::setFrame(const design::PanelFrame &frame) {
    m_frame = frame;
    update();
}

void TPanel::setColor(const QColor &color) {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    setPalette(pal);
}

int TPanel::frameInset() const {
    using design::Bevel;
    const design::PanelFrame &f = m_frame;
    return (f.singleLine ? 1 : 0) + (f.outer != Bevel::None ? f.bevelWidth : 0) + f.borderWidth +
           (f.inner != Bevel::None ? f.bevelWidth : 0);
}

void TPanel::paintEvent(QPaintEvent *) {
    // Opaque rectangles: a translucent line through the clip of a panel with
    // controls on it costs milliseconds.
    QPainter p(this);
    const QColor color = palette().color(QPalette::Window);
    p.fillRect(rect(), color);
    const design::Color background{static_cast<std::uint8_t>(color.red()), static_cast<std::uint8_t>(color.green()),
                                   static_cast<std::uint8_t>(color.blue())};
    for (const design::FrameEdge &edge : design::frameEdges(m_frame, width(), height(), background))
        p.fillRect(designRect(edge.place), designColor(edge.color));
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

TValueLabel::TValueLabel(const QString &text, QWidget *parent)
    : QWidget(parent), m_text(text), m_direct(this, [this](QPainter &p, const QRect &) { drawText(p); }) {
    // Opaque: a repaint every tick then needs nothing painted under it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TValueLabel::setText(const QString &text) {
    if (text == m_text)
        return;
    m_text = text;
    if (!m_direct.draw(rect()))
        update();
}

void TValueLabel::changeEvent(QEvent *event) {
    if (event->type() == QEvent::FontChange)
        m_digits.ready = false;
    QWidget::changeEvent(event);
}

void TValueLabel::resizeEvent(QResizeEvent *event) {
    m_digits.ready = false;
    QWidget::resizeEvent(event);
}

void TValueLabel::prepareDigits() {
    m_digits = Digits();
    m_digits.ready = true;
    const QString all = QStringLiteral("0123456789");
    QTextLayout layout(all, font());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.size() != 1 || runs[0].glyphIndexes().size() != 10)
        return;   // the digits need more than one font, or shaping joins them
    const QList<quint32> glyphs = runs[0].glyphIndexes();
    const QList<QPointF> places = runs[0].positions();
    m_digits.font = runs[0].rawFont();
    const QList<QPointF> last = m_digits.font.advancesForGlyphIndexes({glyphs[9]}, QRawFont::SeparateAdvances);
    for (int d = 0; d < 10; ++d) {
        m_digits.glyph[d] = glyphs[d];
        m_digits.advance[d] = d < 9 ? places[d + 1].x() - places[d].x() : last.value(0).x();
    }
    // Where drawText puts the line in the control, and its baseline.
    m_digits.origin = QFontMetricsF(font()).boundingRect(QRectF(rect()), Qt::AlignLeft | Qt::AlignVCenter, all).topLeft();
    m_digits.ascent = places[0].y() - line.y();
    m_digits.usable = true;
}

void TValueLabel::paintEvent(QPaintEvent *) {
    QPainter p(this);
    drawText(p);
}

void TValueLabel::drawText(QPainter &p) {
    p.fillRect(rect(), palette().color(QPalette::Window));
    p.setPen(palette().color(QPalette::WindowText));
    p.setFont(font());
    if (!m_digits.ready)
        prepareDigits();
    bool digits = m_digits.usable && !m_text.isEmpty();
    for (const QChar c : m_text)
        digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (!digits) {
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, m_text);
        return;
    }
    QList<quint32> glyphs;
    QList<QPointF> places;
    qreal x = 0;
    for (const QChar c : m_text) {
        const int d = c.unicode() - '0';
        glyphs.append(m_digits.glyph[d]);
        places.append(QPointF(x, m_digits.ascent));
        x += m_digits.advance[d];
    }
    QGlyphRun run;
    run.setRawFont(m_digits.font);
    run.setGlyphIndexes(glyphs);
    run.setPositions(places);
    p.drawGlyphRun(m_digits.origin, run);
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
    // Scaled to the screen's pixels, so a 2x picture stays sharp on a dense screen.
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (m_scaled.size() != pixels || m_scaled.devicePixelRatio() != ratio) {
        m_scaled = m_pixmap.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        m_scaled.setDevicePixelRatio(ratio);
    }
    QPainter p(this);
    const QRect r = event->rect();
    p.drawPixmap(QRectF(r), m_scaled, QRectF(QPointF(r.topLeft()) * ratio, QSizeF(r.size()) * ratio));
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
        const int x = (width() - qRound(m_pixmap.deviceIndependentSize().width())) / 2 + shift;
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

TScrollBar::TScrollBar(QWidget *parent)
    : QScrollBar(Qt::Horizontal, parent), m_direct(this, [this](QPainter &p, const QRect &) { drawBar(p); }) {
    setFocusPolicy(Qt::StrongFocus);
}

// What QScrollBar's own paint event draws for a bar neither pressed nor under
// the mouse, over the plain panel it lies on (the style leaves parts of it
// to show through).
void TScrollBar::drawBar(QPainter &p) {
    if (const QWidget *panel = parentWidget())
        p.fillRect(rect(), panel->palette().color(QPalette::Window));
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    opt.subControls = QStyle::SC_All;
    opt.activeSubControls = QStyle::SC_None;
    style()->drawComplexControl(QStyle::CC_ScrollBar, &opt, &p, this);
}

QRect TScrollBar::styleHandle(int value) const {
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    opt.sliderPosition = opt.sliderValue = value;
    return style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, this);
}

QRect TScrollBar::handleAt(int value) {
    if (!m_mapped) {
        // The style's options are gathered once, not on every tick: making
        // them copies the palette and the font and asks for the active window.
        QStyleOptionSlider opt;
        initStyleOption(&opt);
        m_linear = !opt.upsideDown && orientation() == Qt::Horizontal;
        // Styles place the handle linearly between its places at the two ends.
        m_first = styleHandle(minimum());
        m_span = styleHandle(maximum()).x() - m_first.x();
        m_mapped = true;
    }
    if (!m_linear)
        return styleHandle(value);
    return m_first.translated(QStyle::sliderPositionFromValue(minimum(), maximum(), value, m_span), 0);
}

void TScrollBar::sliderChange(SliderChange change) {
    if (change != SliderValueChange)
        m_mapped = false;
    const QRect handle = handleAt(sliderPosition());
    // The style shows an arrow that can move no further as off: reaching an
    // end of the range, or leaving one, changes the arrows as well.
    const int ends = (sliderPosition() <= minimum() ? 1 : 0) | (sliderPosition() >= maximum() ? 2 : 0);
    const bool endsChanged = ends != m_paintedEnds;
    m_paintedEnds = ends;
    if (change == SliderValueChange && handle == m_paintedHandle && !endsChanged)
        return;   // the same pixels as before: nothing to repaint
    const QRect before = m_paintedHandle;
    m_paintedHandle = handle;
    if (change == SliderValueChange && !before.isNull()) {
        // Only the handle's old and new places change (a pixel round them for
        // a style that shades its edge), and the arrows at an end.
        const QRect changed = endsChanged ? rect() : before.united(handle).adjusted(-2, -2, 2, 2);
        // On a screen of a higher density the style's shading, drawn on a
        // scaled picture of its own, comes out a shade apart from Qt's
        // painting: there Qt paints it.
        if (isSliderDown() || underMouse() || devicePixelRatioF() != 1 || !m_direct.draw(changed))
            update(changed);
        return;
    }
    QScrollBar::sliderChange(change);
}

void TScrollBar::resizeEvent(QResizeEvent *event) {
    m_mapped = false;
    QScrollBar::resizeEvent(event);
}

void TScrollBar::changeEvent(QEvent *event) {
    m_mapped = false;
    QScrollBar::changeEvent(event);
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
