// The panorama as the saver window puts it on the screen, its sections opened
// in tiles through the preloader as start-up wires it. ctest runs this at a
// device pixel ratio of 1 and of 2; at 2 the program folder holds the 2x
// pictures as well and the window must draw from them, pixel for pixel; and
// on an X server, where the panorama and the position under it are drawn
// straight onto their own windows, with the pixels read back from the server.
#include "core/errors.h"
#include "platform/jpegloader.h"
#include "platform/rawpicture.h"
#include "platform/sectionpreload.h"
#include "ui/bkg.h"
#include "ui/columncache.h"
#include "ui/errorreport.h"
#include "../platform/sectionfixture.h"

#include <QBackingStore>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QResource>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>

using namespace tavrel;

// What happens halfway through a traversal of theHeldColumnsAreTheTilesPixels.
enum class Then { Nothing, Jump, AnotherSection, TilesDecodedAgain };

class TestPanorama : public QObject {
    Q_OBJECT

    // Section A as shipped; section B narrower than shipped, so that its end
    // comes into the strip before the wrap (on a screen this narrow the
    // shipped one ends beyond the strip's right edge at the wrap).
    static constexpr int WidthA = 17700;
    static constexpr int WidthB = 18000;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SectionPreloader> m_preloader;
    std::unique_ptr<TSaverForm> m_form;
    QStringList m_reports;
    int m_scale = 1;
    QImage m_wholeA, m_wholeB;   // whole decodes of the files the window must draw from

    std::string dir() const { return m_dir->path().toStdString() + "/"; }
    static void writeBytes(const std::string &path, const test::Bytes &bytes)
    {
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
    }
    std::string fileOf(Section s) const { return dir() + sectionFileName(s, m_scale); }

    TSaverForm &make()
    {
        m_preloader = std::make_unique<SectionPreloader>([](const std::string &path, SectionView view) {
            return openSection(path, view);
        });
        SaverOptions o;
        o.mode = ModeRun;
        o.programDir = dir();
        o.positionStorePath = dir() + "Tavrel.INI";
        o.screenSize = QSize(1024, 768);
        o.loadSection = [p = m_preloader.get()](const std::string &path, SectionView view) {
            return p->take(path, view);
        };
        m_form = std::make_unique<TSaverForm>(o);
        TSaverForm *f = m_form.get();
        connect(f, &TSaverForm::ticked, f, [f, p = m_preloader.get()](int position) {
            if (const auto next = sectionToPrefetch(position, f->Image1->Tag, true))
                p->prefetch(f->sectionPath(*next), f->sectionView(*next, position, true));
        });
        // The test ticks by hand: no timer moves the picture between a frame
        // and its check.
        f->Timer3->setEnabled(false);
        f->Timer2->setEnabled(false);
        f->show();
        if (!QTest::qWaitForWindowExposed(f))
            qFatal("the window was never exposed");
        // On X11 the window acts on its first exposure once that is shown.
        QCoreApplication::processEvents();
        if (!f->Image1->section())
            f->FormActivate();
        return *f;
    }

    void tick()
    {
        m_form->Timer2->fire();
        QCoreApplication::processEvents();   // paints and flushes the frame
    }

    static bool onX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

    // What the screen shows of a control, in the screen's own pixels: on X11
    // read back from the X server; elsewhere the window's backing store,
    // which is what the window hands to the screen.
    QImage shown(const QWidget *w) const
    {
        // What is still to be painted; on X11 also what the X server says back
        // about the last requests (a scroll it could not fill), which comes
        // once the program has sent them and waits.
        if (onX11())
            QTest::qWait(30);
        else
            QCoreApplication::processEvents();
        QWidget *top = w->window();
        const QPoint at = w->mapTo(top, QPoint(0, 0));
        if (onX11())
            return top->screen()
                ->grabWindow(top->winId(), at.x(), at.y(), w->width(), w->height())
                .toImage()
                .convertToFormat(QImage::Format_RGB32);
        QPaintDevice *store = top->backingStore()->paintDevice();
        if (store->devType() != int(QInternal::Image))
            return QImage();
        const int k = m_scale;
        return static_cast<QImage *>(store)
            ->copy(at.x() * k, at.y() * k, w->width() * k, w->height() * k)
            .convertToFormat(QImage::Format_RGB32);
    }

    // What the screen shows where the panorama is, against the whole decode of
    // the section in view; but for `hidden` (the view's coordinates), where
    // something covers it.
    void expectScreenShowsTheSection(const char *where, const QRect &hidden = QRect())
    {
        TSaverForm &f = *m_form;
        const TPanoramaView *view = f.Image1;
        QVERIFY2(view->section(), where);
        if (onX11())   // a tick draws straight into the window, not through Qt
            QVERIFY(view->drawsStraight());
        QCOMPARE(view->section()->scale(), m_scale);
        const int k = m_scale;
        // The picture part from the whole decode; the rest of the strip as
        // the panel paints itself.
        const QImage &whole = view->Tag == 0 ? m_wholeA : m_wholeB;
        const QRect picture(view->pictureRect().topLeft() * k, view->pictureRect().size() * k);
        QImage panel(view->size() * k, QImage::Format_RGB32);
        panel.setDevicePixelRatio(k);
        f.Panel4->render(&panel, QPoint(), QRegion(view->geometry()), {});
        const int offset = -view->left() * k;   // view column x shows section column x + offset
        const QRect skip(hidden.topLeft() * k, hidden.size() * k);
        // The first pixel that differs, if any.
        const auto differs = [&](const QImage &onScreen) -> std::optional<QPoint> {
            for (int y = 0; y < onScreen.height(); ++y)
                for (int x = 0; x < onScreen.width(); ++x)
                    if (onScreen.pixel(x, y) != (picture.contains(x, y) ? whole.pixel(x + offset, y) : panel.pixel(x, y)) &&
                        !skip.contains(x, y))
                        return QPoint(x, y);
            return std::nullopt;
        };
        // No tick comes while this waits: what the X server has still to say
        // (a stretch it could not fill, an exposure) may arrive late on a
        // busy machine, but a pixel left wrong stays wrong.
        QImage onScreen = shown(view);
        QCOMPARE(onScreen.size(), view->size() * k);   // the screen's own pixels
        std::optional<QPoint> bad = differs(onScreen);
        QDeadlineTimer deadline(10000);
        while (bad && !deadline.hasExpired()) {
            onScreen = shown(view);
            bad = differs(onScreen);
        }
        if (bad)
            QFAIL(qPrintable(QStringLiteral("%1 (position %2, section %3): pixel %4,%5 differs")
                                 .arg(where)
                                 .arg(f.ScrollBar1->trueValue())
                                 .arg(view->Tag ? "B" : "A")
                                 .arg(bad->x())
                                 .arg(bad->y())));
    }

    // The scroll bar on the screen is the one Qt paints for its value: its
    // handle, moved on the X server's side past Qt's repaint, is where it
    // belongs and nothing of its old place is left. Qt's painting is taken
    // from the screen as well, after a repaint of the bar.
    void expectScreenShowsTheScrollBar(const char *where)
    {
        TScrollBar *bar = m_form->ScrollBar1;
        const QImage onScreen = shown(bar);
        // Qt's own painting of the bar, in place of what the ticks left.
        bar->repaint();
        const QImage painted = shown(bar);
        QCOMPARE(onScreen.size(), painted.size());
        for (int y = 0; y < onScreen.height(); ++y)
            for (int x = 0; x < onScreen.width(); ++x)
                if (onScreen.pixel(x, y) != painted.pixel(x, y))
                    QFAIL(qPrintable(QStringLiteral("%1 (position %2): scroll bar pixel %3,%4 is %5, not %6")
                                         .arg(where)
                                         .arg(bar->value())
                                         .arg(x)
                                         .arg(y)
                                         .arg(onScreen.pixel(x, y), 6, 16)
                                         .arg(painted.pixel(x, y), 6, 16)));
    }

private slots:
    void initTestCase()
    {
        m_scale = qApp->devicePixelRatio() >= 2 ? 2 : 1;
        m_dir = std::make_unique<QTemporaryDir>();
        // The 1x sections are always there; at ratio 2 the 2x ones as well.
        writeBytes(dir() + "tavrela.jpg", test::encodeSection(WidthA, 297));
        writeBytes(dir() + "tavrelb.jpg", test::encodeSection(WidthB, 297));
        if (m_scale == 2) {
            writeBytes(dir() + "tavrela@2x.jpg", test::encodeSection(2 * WidthA, 594));
            writeBytes(dir() + "tavrelb@2x.jpg", test::encodeSection(2 * WidthB, 594));
        }
        m_wholeA = loadJpeg(fileOf(Section::A), QImage::Format_RGB32);
        m_wholeB = loadJpeg(fileOf(Section::B), QImage::Format_RGB32);
    }
    void init()
    {
        m_reports.clear();
        ErrorReport::setSink([this](const QString &m) { m_reports << m; });
    }
    void cleanup()
    {
        m_form.reset();
        m_preloader.reset();
        ErrorReport::setSink({});
    }

    // Auto-scroll across the whole panorama, through the switch into section B
    // and the wrap back to A: every frame checked shows the right pixels, and
    // the window holds one section's tiles near the view only.
    void theScreenShowsTheWholeDecodeAcrossThePanorama()
    {
        TSaverForm &f = make();
        f.controller().setScrollStep(97);
        expectScreenShowsTheSection("start");
        int lastFlag = 0, last = 0, wraps = 0;
        for (int n = 0; wraps == 0 && n < 1000; ++n) {
            tick();
            const int position = f.ScrollBar1->trueValue();
            if (position < last)
                ++wraps;
            const bool switched = f.Image1->Tag != lastFlag;
            // Every frame where the picture ends inside the strip, the panel
            // showing beyond it.
            const bool endInView = f.Image1->pictureRect().width() < f.Image1->width();
            if (switched || wraps || endInView || n % 9 == 0) {
                const char *where = switched ? "after the switch"
                                    : wraps  ? "after the wrap"
                                    : endInView ? "the picture's end in view"
                                                : "scrolling";
                expectScreenShowsTheSection(where);
                expectScreenShowsTheScrollBar(where);
            }
            const TileGrid &grid = f.Image1->section()->grid();
            const QRect picture = f.Image1->pictureRect();
            const int viewLeft = (picture.x() - f.Image1->left()) * m_scale;
            const TileSpan keep = grid.kept(viewLeft, picture.width() * m_scale);
            for (int t = 0; t < grid.tileCount(); ++t)
                if (f.Image1->section()->holds(t) && !keep.contains(t))
                    QFAIL(qPrintable(QStringLiteral("tile %1 left behind at position %2").arg(t).arg(position)));
            lastFlag = f.Image1->Tag;
            last = position;
        }
        QCOMPARE(wraps, 1);
        QCOMPARE(f.Image1->Tag, 0);
        // Back across the split with the scroll bar: section A again, its last columns.
        f.ScrollBar1->setValue(14500);
        QCOMPARE(f.Image1->Tag, 1);
        QCoreApplication::processEvents();
        expectScreenShowsTheSection("moved into B");
        f.ScrollBar1->setValue(13000);
        QCOMPARE(f.Image1->Tag, 0);
        QCoreApplication::processEvents();
        expectScreenShowsTheSection("moved back into A");
        QVERIFY(m_reports.isEmpty());
    }

    // The bar is told of the auto-scroll's position only when its handle
    // moves: at small steps, on every tick, the screen still shows the bar
    // Qt paints for the true position (its repaint takes that position first).
    // From either end, where the style draws each move, and from the middle,
    // where the moves are put together from pieces.
    void theScrollBarOnScreenIsTheTruePositionsAtSmallSteps()
    {
        TSaverForm &f = make();
        f.controller().setScrollStep(3);
        for (const int start : {0, 5000, f.ScrollBar1->maximum() - 72}) {
            f.ScrollBar1->setValue(start);
            QCoreApplication::processEvents();
            for (int n = 0; n < 24; ++n) {
                tick();
                expectScreenShowsTheScrollBar("small steps");
            }
            QCOMPARE(f.ScrollBar1->value(), f.controller().scrollPosition());   // after the repaints
        }
        QVERIFY(m_reports.isEmpty());
    }

    // On X11 the picture moves on the X server's side: where another window
    // covers part of it there is nothing there to move, and the stretch the
    // server could not fill must be drawn. Every pixel in sight stays right
    // while the cover is there, and after it goes.
    void aWindowOverThePanoramaLeavesNothingStale()
    {
        if (!onX11())
            QSKIP("the picture moves on the X server's side only on X11");
        TSaverForm &f = make();
        f.controller().setScrollStep(7);
        const QRect over(200, 40, 150, 120);   // in the view
        QWidget cover;
        cover.setWindowFlag(Qt::FramelessWindowHint);
        cover.setWindowFlag(Qt::BypassWindowManagerHint);
        cover.setGeometry(QRect(f.Image1->mapToGlobal(over.topLeft()), over.size()));
        cover.show();
        QVERIFY(QTest::qWaitForWindowExposed(&cover));
        for (int n = 0; n < 6; ++n) {
            tick();
            expectScreenShowsTheSection("covered", over);
        }
        cover.hide();
        for (int n = 0; n < 3; ++n) {
            tick();
            expectScreenShowsTheSection("uncovered");
        }
        QVERIFY(m_reports.isEmpty());
    }

    // Where the picture ends inside the strip, the strip beyond it is the bare
    // panel: a click there starts nothing, and the cursor there is the panel's.
    void beyondThePicturesEndTheStripIsThePanel()
    {
        TSaverForm &f = make();
        f.ScrollBar1->setValue(31399);   // into section B (its start, as on entering it)
        f.ScrollBar1->setValue(31400);   // its end in the strip
        QCoreApplication::processEvents();
        TPanoramaView *view = f.Image1;
        QCOMPARE(view->Tag, 1);
        const QRect picture = view->pictureRect();
        QVERIFY(picture.width() > 0 && picture.right() < view->width() - 30);
        expectScreenShowsTheSection("the picture's end in view");
        const QPoint bare(picture.right() + 20, 100), onPicture(picture.right() - 20, 100);

        QTest::mouseClick(view, Qt::LeftButton, {}, bare);
        QVERIFY(!f.Timer2->enabled());
        QTest::mouseClick(view, Qt::LeftButton, {}, onPicture);
        QVERIFY(f.Timer2->enabled());   // the picture's click starts the scrolling
        f.Timer2->setEnabled(false);

        view->setPictureCursor(Qt::PointingHandCursor);
        QVERIFY(f.Panel4->cursor().shape() != Qt::PointingHandCursor);
        // The pointer moving over the strip (sent, so that no platform's own
        // pointer stands between).
        const auto moveTo = [view](QPoint at) {
            QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::NoButton, {});
            QCoreApplication::sendEvent(view, &move);
        };
        moveTo(bare);
        QCOMPARE(view->cursor().shape(), f.Panel4->cursor().shape());
        moveTo(onPicture);
        QCOMPARE(view->cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(m_reports.isEmpty());
    }

    // The frame's pictures too: at ratio 2 the title is drawn from its 2x
    // picture, pixel for pixel; at ratio 1 from the 1x one.
    void theFramesPicturesComeAtTheScreensRatio()
    {
        TSaverForm &f = make();
        const QString name = m_scale == 2 ? QStringLiteral(":/art/title@2x.px") : QStringLiteral(":/art/title.px");
        const QResource resource(name);
        QVERIFY2(resource.isValid(), qPrintable(name));
        const QImage title = decodeRawPicture(resource.data(), resource.size()).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(title.size(), f.Image2->size() * m_scale);
        QCoreApplication::processEvents();
        QPaintDevice *store = f.backingStore()->paintDevice();
        QCOMPARE(store->devType(), int(QInternal::Image));
        const QPoint at = f.Image2->mapTo(&f, QPoint(0, 0)) * m_scale;
        const QImage onScreen = static_cast<QImage *>(store)->copy(QRect(at, title.size())).convertToFormat(QImage::Format_RGB32);
        QVERIFY(onScreen == title);
    }

    // The position label draws a number from glyphs placed once, or puts it
    // together from digits drawn once at each place, redrawing only from the
    // first digit that changed: after each text in turn the pixels must be
    // those of the text drawn plainly. The texts step as the ticks do, across
    // every change of length, at every place, and to and from a text that is
    // not a number. On X11 they are read back from the screen, where the
    // caption strip covers the label's top row.
    void thePositionLabelDrawsWhatPlainTextDraws()
    {
        TSaverForm &f = make();
        TValueLabel *label = f.Label4;
        const int covered = onX11() ? qMax(0, f.Image3->geometry().bottom() + 1 - label->y()) * m_scale : 0;
        QStringList texts = {QStringLiteral("0"), QStringLiteral("7"), QStringLiteral("13867"),
                             QStringLiteral("13871"), QStringLiteral("13875"), QStringLiteral("19999"),
                             QStringLiteral("20003"), QStringLiteral("31550"), QStringLiteral("9081726354"),
                             QStringLiteral("scroll position"), QStringLiteral("4"), QStringLiteral("1234567890"),
                             QStringLiteral("1234567891"), QStringLiteral("8234567891")};
        for (const QString &number : {QStringLiteral("9"), QStringLiteral("99"), QStringLiteral("999"),
                                      QStringLiteral("9999")})
            texts << number << QString::number(number.toInt() + 1) << number;
        for (int d = 0; d <= 9; ++d)   // each digit at each place of five
            texts << QString(5, QLatin1Char('0' + d)) << QStringLiteral("%1%1%1%1%1").arg((d + 3) % 10);
        for (const QString &text : texts) {
            label->setText(text);
            QImage drawn;
            if (onX11()) {
                drawn = shown(label);
                drawn.setDevicePixelRatio(m_scale);
            } else {
                drawn = label->grab().toImage().convertToFormat(QImage::Format_RGB32);
            }
            QImage plain(drawn.size(), QImage::Format_RGB32);
            plain.setDevicePixelRatio(drawn.devicePixelRatio());
            QPainter p(&plain);
            p.fillRect(label->rect(), label->palette().color(QPalette::Window));
            p.setPen(label->palette().color(QPalette::WindowText));
            p.setFont(label->font());
            p.drawText(label->rect(), Qt::AlignLeft | Qt::AlignVCenter, text);
            p.end();
            QCOMPARE(drawn.size(), label->size() * m_scale);
            for (int y = covered; y < drawn.height(); ++y)
                for (int x = 0; x < drawn.width(); ++x)
                    if (drawn.pixel(x, y) != plain.pixel(x, y))
                        QFAIL(qPrintable(QStringLiteral("%1: pixel %2,%3 differs").arg(text).arg(x).arg(y)));
        }
    }

    // The scroll bar decides whether a new value moves its handle without
    // asking the style each tick: its answer must be the style's, for every
    // value, in the window's layout and after a resize.
    void theScrollBarFindsItsHandleWhereTheStyleDraws()
    {
        TSaverForm &f = make();
        TScrollBar *bar = f.ScrollBar1;
        for (const int width : {bar->width(), 333}) {
            bar->resize(width, bar->height());
            for (int v = bar->minimum(); v <= bar->maximum(); ++v)
                if (bar->handleAt(v) != bar->styleHandle(v))
                    QFAIL(qPrintable(QStringLiteral("value %1, width %2").arg(v).arg(width)));
        }
    }

    // A move of the handle is put together from pieces drawn once: at every
    // place of the handle, in the window's layout and after a resize, the
    // bar must be the one the style draws. Only a few places next to the
    // ends, where the handle meets an arrow, are left to the style.
    void theScrollBarsMovesGiveTheStylesPixels()
    {
        TSaverForm &f = make();
        TScrollBar *bar = f.ScrollBar1;
        if (bar->devicePixelRatioF() != 1)
            QSKIP("on a denser screen Qt paints every move of the handle");
        for (const int width : {bar->width(), 333}) {
            bar->resize(width, bar->height());
            const int first = bar->handleAt(bar->minimum()).left(), last = bar->handleAt(bar->maximum()).left();
            QRect before;
            for (int v = bar->minimum(); v <= bar->maximum(); ++v) {
                const QRect handle = bar->handleAt(v);
                if (handle == before)
                    continue;   // the same pixels as the value before
                before = handle;
                const QImage pieced = bar->piecedBar(v);
                const bool nearAnEnd = handle.left() < first + 5 || handle.left() > last - 5;
                if (pieced.isNull() && !nearAnEnd)
                    QFAIL(qPrintable(QStringLiteral("value %1, width %2: left to the style").arg(v).arg(width)));
                if (!pieced.isNull() && pieced != bar->styleBar(v))
                    QFAIL(qPrintable(QStringLiteral("value %1, width %2: pixels differ").arg(v).arg(width)));
            }
        }
    }

    // A section file damaged or removed before the switch is reported at the
    // switch, with the message a whole decode gives, and not before.
    void damagedOrVanishedSectionAtTheSwitch_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("afterPrefetch");
        QTest::newRow("damaged before the prefetch") << "damaged" << false;
        QTest::newRow("damaged after the prefetch") << "damaged" << true;
        QTest::newRow("removed after the prefetch") << "removed" << true;
    }
    void damagedOrVanishedSectionAtTheSwitch()
    {
        QFETCH(QString, fault);
        QFETCH(bool, afterPrefetch);
        const std::string b = fileOf(Section::B);
        std::ifstream in(b, std::ios::binary);
        const test::Bytes good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto spoil = [&] {
            if (fault == "removed") {
                // (At ratio 2 the 1x file would stand in for a missing 2x one.)
                std::remove(b.c_str());
                std::remove((dir() + "tavrelb.jpg").c_str());
            } else {
                writeBytes(b, test::Bytes(good.begin(), good.end() - 2000));   // the last rows cut off
            }
        };
        if (!afterPrefetch)
            spoil();
        QString expected;
        if (fault == "damaged") {
            try {
                loadJpeg(b, QImage::Format_RGB32);
            } catch (const LoadError &e) {
                expected = QString::fromUtf8(e.what());
            }
        }
        TSaverForm &f = make();
        f.controller().setScrollStep(1);
        f.ScrollBar1->setValue(SectionSplit - 3);
        tick();   // prefetches B
        if (afterPrefetch) {
            QVERIFY(m_preloader->holds(b));
            QTRY_VERIFY_WITH_TIMEOUT(!m_preloader->busy(), 60000);   // the good file decoded
            spoil();
        }
        tick();
        QVERIFY(m_reports.isEmpty());
        tick();   // SectionSplit: still A
        QVERIFY(m_reports.isEmpty());
        tick();   // past the split
        if (fault == "removed") {
            // As with no file at all: back to the start, no report.
            QVERIFY(m_reports.isEmpty());
            QCOMPARE(f.ScrollBar1->trueValue(), 0);
            QCOMPARE(f.Image1->Tag, 0);
        } else {
            // Reported once, with the whole decode's message.
            QCOMPARE(m_reports.size(), 1);
            QVERIFY2(m_reports[0].startsWith(expected), qPrintable(m_reports[0]));
        }
        writeBytes(b, good);
        if (m_scale == 2)
            writeBytes(dir() + "tavrelb.jpg", test::encodeSection(WidthB, 297));
    }

    // A tick's columns copied through the columns held ahead of the view are
    // the tiles' pixels, byte for byte, as the straight copy gives them: as
    // the view moves either way, a few columns a tick or over part of the
    // strip's rows, jumps, finds another section where the last one was, or
    // finds its tiles dropped and decoded again from a rewritten file.
    void theHeldColumnsAreTheTilesPixels_data()
    {
        QTest::addColumn<int>("start");   // the view's left, in scroll positions
        QTest::addColumn<int>("step");    // positions a tick, negative: leftwards
        QTest::addColumn<int>("top");     // the band's rows, in view pixels
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("then");    // what happens halfway through
        QTest::addColumn<int>("jump");
        const int Nothing = int(Then::Nothing), Jump = int(Then::Jump);
        QTest::newRow("one column a tick, across fills and tile edges") << 100 << 1 << 0 << 297 << Nothing << 0;
        QTest::newRow("four columns a tick") << 100 << 4 << 0 << 297 << Nothing << 0;
        QTest::newRow("leftwards, one column a tick") << 1300 << -1 << 0 << 297 << Nothing << 0;
        QTest::newRow("leftwards, four columns a tick") << 1300 << -4 << 0 << 297 << Nothing << 0;
        QTest::newRow("a control over part of the strip's rows") << 100 << 3 << 40 << 120 << Nothing << 0;
        QTest::newRow("a jump far ahead") << 100 << 1 << 0 << 297 << Jump << 900;
        QTest::newRow("a jump back into the columns behind") << 400 << 2 << 0 << 297 << Jump << -70;
        QTest::newRow("another section where the last one was")
            << 100 << 1 << 0 << 297 << int(Then::AnotherSection) << 0;
        QTest::newRow("tiles dropped and decoded again from a rewritten file")
            << 100 << 1 << 0 << 297 << int(Then::TilesDecodedAgain) << 0;
    }
    void theHeldColumnsAreTheTilesPixels()
    {
        QFETCH(int, start);
        QFETCH(int, step);
        QFETCH(int, top);
        QFETCH(int, rows);
        QFETCH(int, then);
        QFETCH(int, jump);
        const int k = m_scale, viewWidth = 500, ticks = 300;
        const std::string path = dir() + "columns.jpg";
        writeBytes(path, test::encodeSection(2000 * k, 297 * k));
        auto open = [&](int left) { return SectionTiles::open(path, k, left, viewWidth, SectionTiles::Bytes::Streamed); };
        std::unique_ptr<SectionTiles> section = open(start);
        ColumnCache held;
        QImage band(std::abs(step) * k, rows * k, QImage::Format_RGB32), plain = band;
        int left = start;
        for (int n = 0; n < ticks && left >= 0 && left + viewWidth <= 2000; ++n, left += step) {
            if (n == ticks / 2 && then == int(Then::Jump)) {
                left += jump;
            } else if (n == ticks / 2 && then == int(Then::AnotherSection)) {
                section.reset();   // its place in memory may well go to the next
                writeBytes(path, test::encodeSection(2000 * k, 297 * k, false, 1));
                section = open(left);
            } else if (n == ticks / 2 && then == int(Then::TilesDecodedAgain)) {
                writeBytes(path, test::encodeSection(2000 * k, 297 * k, false, 2));
                section->follow(left < 1000 ? 1400 : 0, viewWidth);   // the tiles in view dropped
                section->wait();
            }
            section->follow(left, viewWidth);
            // The columns the tick uncovers: at the right edge, or the left.
            const int first = (step > 0 ? left + viewWidth - step : left) * k;
            const bool fromHeld = held.copy(*section, band, first, top * k);
            const bool fromTiles = ColumnCache::copyPlain(*section, plain, first, top * k);
            QVERIFY(fromTiles);
            QCOMPARE(fromHeld, fromTiles);
            for (int y = 0; y < band.height(); ++y)
                if (std::memcmp(band.constScanLine(y), plain.constScanLine(y), std::size_t(band.width()) * 4) != 0)
                    QFAIL(qPrintable(QStringLiteral("tick %1 (column %2), row %3 differs").arg(n).arg(first).arg(y)));
        }
    }
};

QTEST_MAIN(TestPanorama)
#include "test_panorama.moc"
