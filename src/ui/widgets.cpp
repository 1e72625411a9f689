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
#include <climits>
#include <cmath>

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
    m_direct.setFiller([this](QImage &band, const QRect &r) { return fillNumber(band, r); });
}

void TValueLabel::setText(const QString &text) {
    if (text == m_text)
        return;
    // The new number's cells, the columns it differs in from the old one, then the drawing.
    // The new number's cells go into the second of two vectors kept from
    // tick to tick, which then change places: a tick allocates nothing.
    std::vector<Placed> &cells = m_nextCells;
    cells.clear();
    const bool number = isNumber(text);
    // A digit's place depends only on the digits before it: both numbers are
    // the same up to the first digit that differs, and what differs lies
    // within the columns of the digits from there on, in either.
    const bool wasNumber = isNumber(m_text) && m_textCells.size() == std::size_t(m_text.size());
    qsizetype first = 0;
    while (wasNumber && first < m_text.size() && first < text.size() && m_text[first] == text[first])
        ++first;
    if (number)
        cellsOf(text, cells, first);
    QRect area = rect();
    if (number && wasNumber && m_textCells.size() == std::size_t(m_text.size())) {
        int left = INT_MAX, right = INT_MIN;
        for (const auto *digits : {&m_textCells, &cells})
            for (std::size_t i = std::size_t(first); i < digits->size(); ++i)
                if (const Placed &c = (*digits)[i]; c.left() < c.right()) {
                    left = std::min(left, c.left());
                    right = std::max(right, c.right());
                }
        const int k = m_cellRatio;
        left = std::max(left, 0);
        area = left < right ? QRect(left / k, 0, (right + k - 1) / k - left / k, height()) & rect() : QRect();
    }
    m_text = text;
    m_textCells.swap(cells);
    m_textPieced = number;
    int reached = INT_MIN;
    for (const Placed &c : m_textCells)
        if (c.left() < c.right()) {
            m_textPieced = m_textPieced && c.left() >= reached;   // two digits' edges would mix
            reached = c.right();
        }
    if (!area.isEmpty() && !m_direct.draw(area))
        update(area);
}

void TValueLabel::changeEvent(QEvent *event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange)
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
    clearCells();
    m_textPieced = false;
    m_cellRatio = 0;   // cells and their margin made anew for the font
    // Every pair of digits once ("00", "01", ..., "99"), laid out as drawText
    // lays out a number: the step from each digit to the next, kerning included.
    QString pairs;
    for (int a = 0; a < 10; ++a)
        for (int b = 0; b < 10; ++b)
            pairs += QString::number(10 * a + b).rightJustified(2, QLatin1Char('0'));
    QTextLayout layout(pairs, font());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.size() != 1 || runs[0].glyphIndexes().size() != pairs.size())
        return;   // the digits need more than one font, or shaping joins them
    const QList<quint32> glyphs = runs[0].glyphIndexes();
    const QList<QPointF> places = runs[0].positions();
    m_digits.font = runs[0].rawFont();
    for (int a = 0; a < 10; ++a)
        for (int b = 0; b < 10; ++b) {
            const qsizetype i = 2 * (10 * a + b);
            m_digits.glyph[b] = glyphs[i + 1];
            m_digits.step[a][b] = places[i + 1].x() - places[i].x();
        }
    // Where drawText puts the line in the control, and its baseline.
    m_digits.origin = QFontMetricsF(font()).boundingRect(QRectF(rect()), Qt::AlignLeft | Qt::AlignVCenter, pairs).topLeft();
    m_digits.ascent = places[0].y() - line.y();
    m_digits.usable = true;
    m_background = palette().color(QPalette::Window).rgb();
}

bool TValueLabel::isNumber(const QString &text) {
    if (!m_digits.ready)
        prepareDigits();
    if (!m_digits.usable || text.isEmpty())
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

void TValueLabel::placesOf(const QString &number, std::vector<qreal> &xs) const {
    xs.clear();
    qreal x = 0;
    for (qsizetype i = 0; i < number.size(); ++i) {
        if (i > 0)
            x += m_digits.step[number[i - 1].unicode() - '0'][number[i].unicode() - '0'];
        xs.push_back(x);
    }
}

void TValueLabel::clearCells() {
    m_cells.clear();
    m_cells.resize(CellCount);
    m_textCells.clear();
    m_nextCells.clear();
}

void TValueLabel::paintEvent(QPaintEvent *) {
    QPainter p(this);
    drawText(p);
}

void TValueLabel::drawRun(QPainter &p, const QList<quint32> &glyphs, const QList<QPointF> &places) {
    p.fillRect(rect(), palette().color(QPalette::Window));
    p.setPen(palette().color(QPalette::WindowText));
    p.setFont(font());
    QGlyphRun run;
    run.setRawFont(m_digits.font);
    run.setGlyphIndexes(glyphs);
    run.setPositions(places);
    p.drawGlyphRun(m_digits.origin, run);
}

void TValueLabel::drawText(QPainter &p) {
    if (!isNumber(m_text)) {
        p.fillRect(rect(), palette().color(QPalette::Window));
        p.setPen(palette().color(QPalette::WindowText));
        p.setFont(font());
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, m_text);
        return;
    }
    std::vector<qreal> xs;
    placesOf(m_text, xs);
    QList<quint32> glyphs;
    QList<QPointF> places;
    for (qsizetype i = 0; i < m_text.size(); ++i) {
        glyphs.append(m_digits.glyph[m_text[i].unicode() - '0']);
        places.append(QPointF(xs[i], m_digits.ascent));
    }
    drawRun(p, glyphs, places);
}

TValueLabel::Placed TValueLabel::place(int d, qreal x) {
    // The place in 64ths of a device pixel, as the painter takes it: the
    // whole pixels and the fraction.
    const int k = m_cellRatio;
    const qint64 at64 = std::llround((m_digits.origin.x() + x) * k * 64);
    const int whole = int(at64 >= 0 ? at64 / 64 : (at64 - 63) / 64);
    const int fraction = int(at64 - qint64(whole) * 64);
    std::unique_ptr<Cell> &kept = m_cells[std::size_t(fraction * 10 + d)];
    if (!kept) {
        // Drawn `m_cellMargin` device pixels in from the left of a picture
        // wide enough for the glyph and its overhang on either side: the
        // same fraction, moved by whole pixels only (an exact shift).
        const int width = 4 * m_cellMargin;
        QImage canvas(width, height() * k, QImage::Format_RGB32);
        canvas.setDevicePixelRatio(k);
        canvas.fill(m_background);
        QPainter p(&canvas);
        drawRun(p, {m_digits.glyph[d]}, {QPointF(x - qreal(whole - m_cellMargin) / k, m_digits.ascent)});
        p.end();
        Cell c;
        c.left = canvas.width();
        for (int row = 0; row < canvas.height(); ++row) {
            const auto *line = reinterpret_cast<const QRgb *>(canvas.constScanLine(row));
            for (int col = 0; col < canvas.width(); ++col)
                if (line[col] != m_background) {
                    c.left = std::min(c.left, col);
                    c.right = std::max(c.right, col + 1);
                }
        }
        c.right = std::max(c.left, c.right);
        c.pixels = canvas.copy(c.left, 0, c.right - c.left, canvas.height());
        c.left -= m_cellMargin;
        c.right -= m_cellMargin;
        kept = std::make_unique<Cell>(std::move(c));
    }
    return Placed{kept.get(), whole};
}

void TValueLabel::cellsOf(const QString &number, std::vector<Placed> &cells, qsizetype same) {
    // The ratio the last direct drawing found saves asking the screen on every tick.
    const int k = m_direct.ratio() > 0 ? m_direct.ratio() : qMax(1, qRound(devicePixelRatioF()));
    if (k != m_cellRatio) {
        clearCells();
        m_cellRatio = k;
        m_cellMargin = qMax(8, qCeil(QFontMetricsF(font()).height() * k));
    }
    // The shown number's first `same` digits, and so their places, are this one's.
    same = std::min<qsizetype>(same, qsizetype(m_textCells.size()));
    cells.assign(m_textCells.begin(), m_textCells.begin() + same);
    placesOf(number, m_places);   // where drawText puts each digit
    for (qsizetype i = same; i < number.size(); ++i)
        cells.push_back(place(number[i].unicode() - '0', m_places[std::size_t(i)]));
}

bool TValueLabel::fillNumber(QImage &band, const QRect &r) {
    const int k = m_cellRatio;
    // After a resize or a change of font or colours the cells are of the old
    // label until the text is laid out again: the painter draws it.
    if (!m_textPieced || !m_digits.ready || band.width() != r.width() * k || band.height() != r.height() * k)
        return false;
    for (const Placed &c : m_textCells)
        if (c.left() < c.right() && c.cell->pixels.height() < (r.bottom() + 1) * k)
            return false;
    band.fill(m_background);
    const int x0 = r.left() * k, y0 = r.top() * k;
    for (const Placed &c : m_textCells) {
        const int from = std::max(c.left(), x0), to = std::min(c.right(), x0 + band.width());
        for (int row = 0; from < to && row < band.height(); ++row) {
            const auto *src = reinterpret_cast<const QRgb *>(c.cell->pixels.constScanLine(y0 + row)) + (from - c.left());
            std::copy(src, src + (to - from), reinterpret_cast<QRgb *>(band.scanLine(row)) + (from - x0));
        }
    }
    return true;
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
    m_direct.setFiller(
        [this](QImage &band, const QRect &r) { return fillMove(band, r, sliderPosition()) || fillFromWhole(band, r); });
    m_direct.setRatioOneOnly();
}

// What QScrollBar's own paint event draws for a bar neither pressed nor under
// the mouse, over the plain panel it lies on (the style leaves parts of it
// to show through).
void TScrollBar::drawBar(QPainter &p, std::optional<int> value, QStyle::SubControls parts) {
    if (const QWidget *panel = parentWidget())
        p.fillRect(rect(), panel->palette().color(QPalette::Window));
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    if (value)
        opt.sliderPosition = opt.sliderValue = *value;
    opt.subControls = parts;
    opt.activeSubControls = QStyle::SC_None;
    style()->drawComplexControl(QStyle::CC_ScrollBar, &opt, &p, this);
}

void TScrollBar::composeAt(QImage &band, const QRect &r, const QRect &handle) const {
    // Columns [from, to) of the bar come from the handle's piece, the rest from the bar without it.
    const int from = handle.left() - HandleMargin, to = handle.right() + 1 + HandleMargin;
    const int left = r.left(), right = r.right() + 1;
    const int pieceFrom = std::clamp(from, left, right), pieceTo = std::clamp(to, left, right);
    for (int row = 0; row < r.height(); ++row) {
        const auto *groove = reinterpret_cast<const QRgb *>(m_groove.constScanLine(r.top() + row));
        const auto *piece = reinterpret_cast<const QRgb *>(m_handlePiece.constScanLine(r.top() + row)) - from;
        auto *out = reinterpret_cast<QRgb *>(band.scanLine(row)) - left;
        std::copy(groove + left, groove + pieceFrom, out + left);
        std::copy(piece + pieceFrom, piece + pieceTo, out + pieceFrom);
        std::copy(groove + pieceTo, groove + right, out + pieceTo);
    }
}

int TScrollBar::valueAt(int travelled) const {
    return QStyle::sliderValueFromPosition(minimum(), maximum(), travelled, m_span);
}

void TScrollBar::preparePieces() {
    m_pieces = Pieces::Unusable;
    const int range = maximum() - minimum();
    if (!m_linear || range < 8)
        return;
    const auto drawn = [this](int value, QStyle::SubControls parts) {
        QImage image(size(), QImage::Format_RGB32);
        QPainter p(&image);
        drawBar(p, value, parts);
        return image;
    };
    const int middle = minimum() + range / 2;
    const QRect handle = handleAt(middle);
    if (handle.left() - HandleMargin < 0 || handle.right() + 1 + HandleMargin > width())
        return;
    m_groove = drawn(middle, QStyle::SC_All & ~QStyle::SubControls(QStyle::SC_ScrollBarSlider));
    m_handlePiece = drawn(middle, QStyle::SC_All)
                        .copy(handle.left() - HandleMargin, 0, handle.width() + 2 * HandleMargin, height());
    // The pieces stand for the style only where they give its pixels: checked
    // from one end of the range to the other.
    for (const int value : {valueAt(EndClearance), minimum() + range / 5, minimum() + range / 3, middle + 1,
                            maximum() - range / 4, valueAt(m_span - EndClearance)}) {
        QImage composed(size(), QImage::Format_RGB32);
        composeAt(composed, rect(), handleAt(value));
        if (composed != styleBar(value))
            return;
    }
    m_pieces = Pieces::Usable;
}

QImage TScrollBar::styleBar(int value) {
    QImage image(size(), QImage::Format_RGB32);
    QPainter p(&image);
    drawBar(p, value);
    return image;
}

QImage TScrollBar::piecedBar(int value) {
    QImage image(size(), QImage::Format_RGB32);
    return fillMove(image, rect(), value) ? image : QImage();
}

bool TScrollBar::fillMove(QImage &band, const QRect &r, int value) {
    // At an end of the range the style draws that end's arrow as off: the
    // pieces, drawn in the middle, do not have it.
    // A band of the size of `r` in device pixels: a control pixel is a device pixel.
    if (value <= minimum() || value >= maximum() || band.size() != r.size())
        return false;
    const QRect handle = handleAt(value);   // maps the bar again if it changed
    // Next to an end the handle's edge meets the arrow's: the style draws that.
    const int travelled = handle.left() - m_first.left();
    if (travelled < EndClearance || travelled > m_span - EndClearance)
        return false;
    if (m_pieces == Pieces::Unknown)
        preparePieces();
    if (m_pieces != Pieces::Usable)
        return false;
    composeAt(band, r, handle);
    return true;
}

bool TScrollBar::fillFromWhole(QImage &band, const QRect &r) {
    // A band of all of the bar's columns: the painter draws it straight, as
    // Qt paints it (a second picture and a copy cost a tick a millisecond).
    if (band.size() != r.size() || !rect().contains(r) || r.width() == width())
        return false;
    // Part of the bar: all of it drawn, then the band copied out. The style's
    // gradients come out a shade apart where a drawing starts at another
    // column than the bar's first, as a drawing clipped to the band would.
    if (m_whole.size() != size())
        m_whole = QImage(size(), QImage::Format_RGB32);
    {
        QPainter p(&m_whole);
        drawBar(p);
    }
    for (int row = 0; row < r.height(); ++row) {
        const auto *from = reinterpret_cast<const QRgb *>(m_whole.constScanLine(r.top() + row)) + r.left();
        std::copy(from, from + r.width(), reinterpret_cast<QRgb *>(band.scanLine(row)));
    }
    return true;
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
        m_pieces = Pieces::Unknown;
    }
    if (!m_linear)
        return styleHandle(value);
    return m_first.translated(QStyle::sliderPositionFromValue(minimum(), maximum(), value, m_span), 0);
}

void TScrollBar::setShownValue(int value) {
    value = std::clamp(value, minimum(), maximum());
    const int held = sliderPosition();
    if (!isSliderDown() && value != held && handleAt(value) == handleAt(held) && endsAt(value) == endsAt(held)) {
        m_pending = value;   // the same pixels: the bar need not know yet
        return;
    }
    m_pending.reset();
    QScrollBar::setValue(value);
}

void TScrollBar::setValue(int value) {
    flushValue();
    QScrollBar::setValue(value);
}

void TScrollBar::flushValue() {
    if (!m_pending)
        return;
    const int value = *m_pending;
    m_pending.reset();
    m_flushing = true;
    QScrollBar::setValue(value);
    m_flushing = false;
}

bool TScrollBar::event(QEvent *event) {
    // Nothing reaches the bar on a tick: any event is a user's, the window
    // system's or a layout's, and each acts on or shows the true value.
    flushValue();
    return QScrollBar::event(event);
}

void TScrollBar::sliderChange(SliderChange change) {
    if (change == SliderValueChange) {
        m_pending.reset();   // whoever set the value last knows it
    } else {
        m_mapped = false;
        // A new range or step maps the kept value to other pixels.
        flushValue();
    }
    const QRect handle = handleAt(sliderPosition());
    // The style shows an arrow that can move no further as off: reaching an
    // end of the range, or leaving one, changes the arrows as well.
    const int ends = endsAt(sliderPosition());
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
        // A flushed value has the pixels the bar shows, unless the bar has
        // been laid out again since (a resize's event flushes first, before
        // the bar maps its handle again): then Qt repaints the whole bar.
        // On a screen of a higher density the style's shading, drawn on a
        // scaled picture of its own, comes out a shade apart from Qt's
        // painting: there Qt paints it (setRatioOneOnly).
        if (m_flushing)
            update();
        else if (isSliderDown() || underMouse() || !m_direct.draw(changed))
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

// The style may show the focus: the pieces are drawn again.
void TScrollBar::focusInEvent(QFocusEvent *event) {
    m_mapped = false;
    QScrollBar::focusInEvent(event);
}

void TScrollBar::focusOutEvent(QFocusEvent *event) {
    m_mapped = false;
    QScrollBar::focusOutEvent(event);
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
