// The saver window's handlers on the offscreen platform: timers are fired
// through their seam, pictures come from a fake loader, reports are captured.
#include "core/design.h"
#include "core/errors.h"
#include "core/texts.h"
#include "ui/bkg.h"
#include "ui/errorreport.h"

#include <QFile>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QScreen>
#include <QSignalSpy>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <fstream>
#include <memory>

using namespace tavrel;

namespace {
// at() throws on an index past the list, so a wrong row number ends the test instead of reading
// beyond the texts.
QString line(const std::vector<std::string> &list, int i) { return QString::fromStdString(list.at(i)); }
} // namespace

// Qt Test runs init(), one test slot and cleanup() in turn, and again for each row that a matching
// _data slot supplies. A test writes its files first and calls make() afterwards, because the
// settings are already applied when the constructor returns.
class TestSaverWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Declared after m_dir, so it would be destroyed before the folder. The form's loader captures
    // this fixture and must not be called after the fixture is gone.
    std::unique_ptr<TSaverForm> m_form;
    QStringList m_reports;
    // File names without their folder, in call order. An attempt is recorded even when m_failLoads
    // makes it throw.
    QStringList m_loads;
    // Read at each load, not when the window is built, so a test can let section A load and then
    // make section B fail.
    bool m_failLoads = false;

    // The trailing '/' lets file names be appended by plain concatenation, here and for
    // programDir.
    std::string dir() const { return m_dir->path().toStdString() + "/"; }

    // The stream is a temporary: it closes, and so flushes, at the end of the statement, before a
    // window reads the file. Opening it truncates, so a second call replaces the earlier content.
    void writeFile(const std::string &name, const std::string &content) {
        std::ofstream(dir() + name, std::ios::binary) << content;
    }

    // Builds the window under test and keeps it in m_form until cleanup(). The two section files
    // may be empty because the fake loader does not open them; passing false leaves them out for
    // the tests of a missing section. The reference stays valid until m_form is reset or replaced.
    TSaverForm &make(bool withSectionFiles = true, QSize screen = QSize(1024, 768)) {
        if (withSectionFiles) {
            writeFile("tavrela.jpg", "");
            writeFile("tavrelb.jpg", "");
        }
        SaverOptions o;
        o.mode = ModeRun;
        o.programDir = dir();
        o.positionStorePath = dir() + "Tavrel.INI";
        o.screenSize = screen;
        // Stands in for the JPEG loader. The recorded name starts after the last '/'; without one,
        // npos + 1 wraps to 0 and the whole path is kept.
        o.loadPicture = [this](const std::string &path) {
            m_loads << QString::fromStdString(path.substr(path.rfind('/') + 1));
            if (m_failLoads)
                throw LoadError("Cannot load the picture " + path);
            // The two sections differ in width, 17700 against 21451, so pictureWidth() tells a
            // test which one is in place. Four rows are enough, as positions run along the width.
            const bool a = path.ends_with("tavrela.jpg");
            QImage img(a ? 17700 : 21451, 4, QImage::Format_RGB888);
            img.fill(a ? Qt::red : Qt::blue);
            return img;
        };
        m_form = std::make_unique<TSaverForm>(o);
        return *m_form;
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_reports.clear();
        m_loads.clear();
        m_failLoads = false;
        // Set before any window exists, since the constructor itself can report a bad settings
        // value.
        ErrorReport::setSink([this](const QString &m) { m_reports << m; });
    }
    // The form goes first, while its folder still exists and reports are still captured. Dropping
    // the sink afterwards leaves no callback pointing into this fixture.
    void cleanup() {
        m_form.reset();
        ErrorReport::setSink({});
    }

    void layoutFollowsTheSettings_data() {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QRect>("panel1");
        QTest::addColumn<QString>("report");
        // Centred on the 1024x768 screen of make(): (1024 - 790) / 2 = 117 and (768 - 455) / 2 =
        // 156.5, cut to 156.
        QTest::newRow("no file: centred fixed frame") << "" << QRect(117, 156, 790, 455) << "";
        // Here "fixed size=1" gives the fitted frame: a margin of 10 on each side leaves 1024 - 20
        // = 1004.
        QTest::newRow("fit to screen width") << "[settings]\nspeed=50\npixels=1\nfixed size=1\n" << QRect(10, 156, 1004, 455) << "";
        // The file also asks for the fitted frame, yet the width stays 790: a speed that does not
        // convert keeps the layout from being applied at all.
        QTest::newRow("bad speed keeps the design layout")
            << "[settings]\nspeed=abc\nfixed size=1\n" << QRect(24, 64, 790, 457)
            << "'abc' is not a valid integer value.";
        QTest::newRow("missing speed key is empty text")
            << "[settings]\npixels=3\n" << QRect(24, 64, 790, 457) << "'' is not a valid integer value.";
    }
    void layoutFollowsTheSettings() {
        QFETCH(QString, ini);
        QFETCH(QRect, panel1);
        QFETCH(QString, report);
        // An empty row means that no settings file exists, which is a different case from a file
        // without keys.
        if (!ini.isEmpty())
            writeFile("tavrelsvr.ini", ini.toStdString());
        TSaverForm &f = make();
        QCOMPARE(f.Panel1->geometry(), panel1);
        // Comparing whole lists also fails on a second report, or on a report where none is
        // expected.
        QCOMPARE(m_reports, report.isEmpty() ? QStringList() : QStringList{report});
    }

    // The panel paints the frame's edges (their geometry is the core's): the
    // line and both bevels, the same on every side.
    void theFrameIsDrawnAsDesigned() {
        TSaverForm &f = make();
        const QImage frame = f.Panel1->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QColor maroon(128, 0, 0), line(0, 0, 0), lit(203, 150, 150), shaded(53, 0, 0);
        const int w = frame.width(), h = frame.height(), x = w / 2, y = 30;   // clear of the controls on it
        // The index is the distance from the outer edge: one pixel of line, two of outer bevel,
        // one of maroon, two of inner bevel. The bottom and right edges swap lit and shaded, so
        // the outer bevel looks raised and the inner one sunk.
        const QColor fromOutside[] = {line, lit, lit, maroon, shaded, shaded};
        const QColor fromOutsideBottomRight[] = {line, shaded, shaded, maroon, lit, lit};
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(frame.pixelColor(x, i), fromOutside[i]);
            QCOMPARE(frame.pixelColor(i, y), fromOutside[i]);
            QCOMPARE(frame.pixelColor(x, h - 1 - i), fromOutsideBottomRight[i]);
            QCOMPARE(frame.pixelColor(w - 1 - i, y), fromOutsideBottomRight[i]);
        }
        // Pixels 0 to 5 are the edge, so 6 is the first one of the panel's own surface.
        QCOMPARE(frame.pixelColor(6, y), maroon);
    }

    void badPixelsAppliesTheDelayButNotTheStep() {
        // The number must fill the whole text: "1x" is reported rather than read as 1. The delay
        // of 10 takes effect all the same.
        writeFile("tavrelsvr.ini", "[settings]\nspeed=10\npixels=1x\nLatin=1\n");
        TSaverForm &f = make();
        QCOMPARE(f.Timer2->interval(), 10u);
        QCOMPARE(f.controller().settings().ScrollStep, 1);
        QVERIFY(f.controller().settings().ShowLatin);
        QCOMPARE(m_reports, QStringList{"'1x' is not a valid integer value."});
    }

    void firstTickAtZero() {
        writeFile("tavrelsvr.ini", "[settings]\nspeed=50\npixels=1\nLatin=1\nEnglish=1\n");
        TSaverForm &f = make();
        f.FormActivate();
        f.Timer2->fire();
        QCOMPARE(f.ScrollBar1->value(), 1);
        QCOMPARE(f.Label4->text(), QString("1"));
        QCOMPARE(f.Label2->text(), line(texts::commentary(), 0));
        QCOMPARE(f.Label5->text(), QString(" "));
        QCOMPARE(f.Label6->text(), QString(" "));
        // The bar stands at 1 after the tick, so the next topic is still 50 positions ahead.
        QCOMPARE(f.controller().NextTopicPosition(), 51);
    }

    void captionFlagNeverSetKeepsTheDesignCaption() {
        TSaverForm &f = make();
        f.FormActivate();
        // At one position a tick, sixty ticks carry the bar past 51, the next topic position that
        // firstTickAtZero finds, so the captions get their chance to change.
        for (int i = 0; i < 60; ++i)
            f.Timer2->fire();
        QCOMPARE(f.Label5->text(), QString("Literal Latin"));
        QCOMPARE(f.Label6->text(), QString("Literal English"));
    }

    void ticksSwitchSectionsAndWrap() {
        writeFile("tavrelsvr.ini", "[settings]\nspeed=50\npixels=1\nresume=1\n");
        // 13867 is the last position shown from section A; the next tick has to cross the split.
        writeFile("Tavrel.INI", "[TSaverForm]\nScrollBar1_Position=13867\n");
        TSaverForm &f = make();
        f.show();   // restores the position
        f.FormActivate();
        QCOMPARE(f.ScrollBar1->value(), 13867);
        QCOMPARE(f.Image1->left(), -13867);
        f.Timer2->fire();
        QCOMPARE(f.controller().sectionFlag(), 1);
        QCOMPARE(f.Image1->Tag, 1);
        // Section B has its own origin: position 13868 puts the picture at -12, so B's left edge
        // corresponds to 13868 - 12 = 13856. In section A the offset is simply minus the position.
        QCOMPARE(f.Image1->left(), -12);
        QCOMPARE(f.Image1->pictureWidth(), 21451);
        f.ScrollBar1->setValue(31500);
        // Forgets the loads made so far, so that the list checked below holds just what the wrap
        // from 31500 to 0 loads.
        m_loads.clear();
        f.Timer2->fire();
        QCOMPARE(f.ScrollBar1->value(), 0);
        QCOMPARE(f.Label4->text(), QString("0"));
        QCOMPARE(f.Image1->left(), 0);
        QCOMPARE(m_loads, QStringList{"tavrela.jpg"});
        QCOMPARE(f.Image1->Tag, 0);
        QCOMPARE(f.Label2->text(), line(texts::commentary(), 0));
    }

    void failedLoadIsReportedAndTheTimerStaysOn() {
        TSaverForm &f = make();
        f.FormActivate();
        f.Panel1Click();
        // One position before the split, so the very next tick needs section B. Failing is
        // switched on after this, which leaves the activation's own load of section A intact.
        f.ScrollBar1->setValue(13867);
        m_failLoads = true;
        QSignalSpy ticks(&f, &TSaverForm::ticked);
        QMetaObject::invokeMethod(f.Timer2, "timeout");   // the real tick path, through the report
        QCOMPARE(m_reports.size(), 1);
        QVERIFY(m_reports[0].contains("tavrelb.jpg"));
        QVERIFY(f.Timer2->enabled());
        QCOMPARE(ticks.size(), 0);   // the tick stopped at the error
    }

    void startTimerWaitsForTheNotesPanel() {
        TSaverForm &f = make();
        f.BitBtn2Click();
        QVERIFY(f.Memo1->toPlainText().startsWith("Click anywhere in this text panel to close it."));
        // Each note is one text block; a stray line break at the end of the text would add a block
        // and fail here.
        QCOMPARE(f.Memo1->document()->blockCount(), int(texts::notes().size()));
        // With the notes open, the start timer must neither begin the scroll nor switch itself
        // off, or nothing would start the scroll once the panel is closed.
        f.Timer3->fire();
        QVERIFY(!f.Timer2->enabled());
        QVERIFY(f.Timer3->enabled());
        f.Memo1Click();
        // The form is not shown in this test, so isVisible() would be false whatever the panel's
        // state. isVisibleTo() asks whether it would show along with the form.
        QVERIFY(!f.Panel3->isVisibleTo(&f));
        QCOMPARE(f.Image1->cursor().shape(), Qt::PointingHandCursor);
        f.Timer3->fire();
        QVERIFY(f.Timer2->enabled());
        QVERIFY(!f.Timer3->enabled());
    }

    void clickStartsAndManualScrollStops() {
        TSaverForm &f = make();
        f.FormActivate();
        f.Panel1Click();
        QVERIFY(f.Timer2->enabled());
        QCOMPARE(f.Image1->cursor().shape(), Qt::ForbiddenCursor);
        // The value cannot go below 0, so this action changes nothing. The stop therefore has to
        // come from the action itself, not from a change of value.
        f.ScrollBar1->triggerAction(QAbstractSlider::SliderSingleStepSub);   // left arrow at 0
        QVERIFY(!f.Timer2->enabled());
        QCOMPARE(f.ScrollBar1->value(), 0);
        QCOMPARE(f.Image1->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(f.Label2->text(), line(texts::commentary(), 0));
    }

    void dragShowsCaptionsOneStepBehind() {
        writeFile("tavrelsvr.ini", "[settings]\nspeed=50\npixels=1\nresume=1\n");
        TSaverForm &f = make();
        f.FormActivate();
        f.ScrollBar1->setValue(20000);
        const auto commentaryAt = [](int p) {
            // The row with the greatest lower bound below p.
            int row = 0;
            // The last match wins, which gives the greatest lower bound as long as the table is in
            // ascending order. A position equal to a bound still belongs to the row before it, and
            // row 0 remains when nothing matches.
            for (const auto &r : CommentaryTable)
                if (r.line > 0 && p > r.lower)
                    row = r.line;
            return line(texts::commentary(), row);
        };
        int previous = 20000;
        // Each step expects the text of the one before: at 17000 the caption for 20000, at 14000
        // the one for 17000. Between 14000 and 12000 the drag also crosses the split back into
        // section A.
        for (int p : {17000, 14000, 12000, 10000}) {
            f.ScrollBar1->setSliderPosition(p);   // one thumb-track event
            QCOMPARE(f.ScrollBar1->value(), p);
            QCOMPARE(f.Label2->text(), commentaryAt(previous));
            previous = p;
        }
        // The end of the scroll brings the caption level with the bar, although the position has
        // not changed since the last step.
        emit f.ScrollBar1->endScroll();
        QCOMPARE(f.Label2->text(), commentaryAt(10000));
        QCOMPARE(f.controller().sectionFlag(), 0);
    }

    void keysMoveTheScrollBar_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("end");
        // A single step is 2 and a page is 5, hence 0 to 2 here and 100 to 105 or 95 below.
        QTest::newRow("right arrow moves toward the end") << 0 << int(Qt::Key_Right) << 2;
        QTest::newRow("left arrow at 0 stays") << 0 << int(Qt::Key_Left) << 0;
        QTest::newRow("page down moves toward the end") << 100 << int(Qt::Key_PageDown) << 105;
        QTest::newRow("page up moves toward the start") << 100 << int(Qt::Key_PageUp) << 95;
        QTest::newRow("home goes to 0") << 5000 << int(Qt::Key_Home) << 0;
        // End takes the bar to its last position, which the window treats as the wrap, so the
        // result is the same as for Home.
        QTest::newRow("end wraps to 0") << 5000 << int(Qt::Key_End) << 0;
    }
    void keysMoveTheScrollBar() {
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(int, end);
        writeFile("tavrelsvr.ini", "[settings]\nspeed=50\npixels=1\nresume=1\nLatin=1\n");
        TSaverForm &f = make();
        f.FormActivate();
        f.ScrollBar1->setValue(start);
        // Starts the scroll, so that the check of Timer2 below shows the key stopping it.
        f.Panel1Click();
        QTest::keyClick(f.ScrollBar1, Qt::Key(key));
        QCOMPARE(f.ScrollBar1->value(), end);
        QVERIFY(!f.Timer2->enabled());
        if (end == 0)
            QCOMPARE(f.Label5->text(), QString(" "));   // the end-of-scroll call saw the final position
    }

    // The auto-scroll gives the bar only positions that move its handle. A
    // step, page, key or wheel on the bar still goes from where the picture
    // is, and a stop of the scroll leaves the bar at the exact position.
    void theBarActsFromThePositionTheAutoScrollReached_data() {
        QTest::addColumn<QString>("input");
        // Counted from start + 3, where three ticks of one position leave the picture. Steps
        // measured from the bar's stale value would end 3 too low.
        QTest::addColumn<int>("moved");   // positions from the one the ticks reached
        QTest::newRow("right arrow key steps from the true position") << "Right" << 2;
        QTest::newRow("left arrow key steps back from the true position") << "Left" << -2;
        QTest::newRow("page down key pages from the true position") << "PageDown" << 5;
        QTest::newRow("click on the right arrow steps from the true position") << "arrow" << 2;
        QTest::newRow("click in the groove pages from the true position") << "groove" << 5;
        QTest::newRow("wheel scrolls from the true position") << "wheel" << 5;
        QTest::newRow("notes button stops the scroll at the true position") << "notes" << 0;
        // Not an input: the bar set to the value it still holds (the start).
        QTest::newRow("setting the bar to the value it holds moves the picture back") << "setValue" << -3;
    }
    void theBarActsFromThePositionTheAutoScrollReached() {
        QFETCH(QString, input);
        QFETCH(int, moved);
        writeFile("tavrelsvr.ini", "[settings]\nspeed=50\npixels=1\nresume=1\n");
        TSaverForm &f = make();
        f.FormActivate();
        TScrollBar *bar = f.ScrollBar1;
        // A start whose next ticks leave the handle on the same pixels.
        int start = 5000;
        // Equal handle places at both ends mean the positions between them share that place too.
        // This covers the three ticks below with one position to spare.
        while (bar->handleAt(start) != bar->handleAt(start + 4))
            ++start;
        bar->setValue(start);
        f.Panel1Click();
        QSignalSpy ticks(&f, &TSaverForm::ticked);
        for (int n = 0; n < 3; ++n)
            f.Timer2->fire();
        const int reached = start + 3;
        QCOMPARE(f.controller().scrollPosition(), reached);
        QCOMPARE(ticks.last().at(0).toInt(), reached);
        // value() is left out here because the bar may still hold the start; trueValue() is the
        // position the ticks reached.
        QCOMPARE(bar->trueValue(), reached);

        // The style needs these values to work out where the arrows and the groove lie. The slider
        // position is set to the reached one by hand, since the bar's own may lag behind.
        QStyleOptionSlider opt;
        opt.initFrom(bar);
        opt.orientation = Qt::Horizontal;
        opt.minimum = bar->minimum();
        opt.maximum = bar->maximum();
        opt.sliderPosition = opt.sliderValue = reached;
        opt.pageStep = bar->pageStep();
        opt.singleStep = bar->singleStep();
        const auto part = [&](QStyle::SubControl sc) {
            return bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, sc, bar).center();
        };
        if (input == "arrow") {
            QTest::mouseClick(bar, Qt::LeftButton, {}, part(QStyle::SC_ScrollBarAddLine));
        } else if (input == "groove") {
            QTest::mouseClick(bar, Qt::LeftButton, {}, part(QStyle::SC_ScrollBarAddPage));
        } else if (input == "wheel") {
            const QPointF at = bar->rect().center();
            // An angle delta of 120 is one notch of a common wheel, and the negative sign means
            // turned toward the user.
            QWheelEvent wheel(at, bar->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(bar, &wheel);
        } else if (input == "notes") {
            f.BitBtn2Click();
        } else if (input == "setValue") {
            // A plain Qt slider ignores a value equal to the one it holds. Here the picture has
            // moved on by 3, so the call still has to take it back.
            bar->setValue(start);
        } else {
            QTest::keyClick(bar, input == "Right" ? Qt::Key_Right : input == "Left" ? Qt::Key_Left : Qt::Key_PageDown);
        }
        QCOMPARE(f.Timer2->enabled(), input == "setValue");   // a user's input stops the scroll
        QCOMPARE(bar->value(), reached + moved);   // the bar's own value, no longer kept from it
        QCOMPARE(f.controller().scrollPosition(), reached + moved);
    }

    void keysTheScrollBarLeavesDoNotClose() {
        TSaverForm &f = make();
        f.show();
        f.ScrollBar1->setFocus();
        QTest::keyClick(f.ScrollBar1, Qt::Key_A);
        QTest::keyClick(f.ScrollBar1, Qt::Key_Space);
        QVERIFY(f.Label7->isHidden());   // the window's own key handler shows it before closing
        QVERIFY(f.isVisible());
    }

    void closeWritesThePosition() {
        TSaverForm &f = make();
        f.show();
        f.FormActivate();
        f.ScrollBar1->setValue(1234);
        // The store is read while the form is still alive, so the write has to be finished when
        // closeAction() returns and cannot be left to the destructor.
        f.closeAction();
        QFile store(QString::fromStdString(dir() + "Tavrel.INI"));
        QVERIFY(store.open(QIODevice::ReadOnly));
        const QByteArray text = store.readAll();
        // On a failure this prints the whole stored text instead of just the condition.
        QVERIFY2(text.contains("ScrollBar1_Position=1234"), text.constData());
        QVERIFY(text.contains("[TSaverForm]"));
        QVERIFY(text.contains("NormPos(1024x768)="));
    }

    void theFirstFrameActivatesWithoutAWindowManager() {
        // No window manager needs to hand over the focus: the window activates
        // once it is on the screen (its frame drawn while the picture still
        // decodes); a later activation by the window system does not load the
        // picture again.
        TSaverForm &f = make();
        struct NoActivation : QObject {   // a window system that never activates the window
            // Returning true swallows the event before the form sees it, so a load can come only
            // from the window's own activation after its first frame.
            bool eventFilter(QObject *, QEvent *e) override { return e->type() == QEvent::WindowActivate; }
        } noActivation;
        f.installEventFilter(&noActivation);
        f.show();
        QVERIFY(m_loads.isEmpty());   // not while showing: the frame comes first
        QTRY_COMPARE(m_loads, QStringList{"tavrela.jpg"});
        QCOMPARE(f.Image1->pictureWidth(), 17700);
        f.removeEventFilter(&noActivation);
        QEvent activate(QEvent::WindowActivate);
        // The filter is gone, so this activation does reach the form. The unchanged list shows
        // that section A was not decoded a second time.
        QCoreApplication::sendEvent(&f, &activate);
        QCOMPARE(m_loads, QStringList{"tavrela.jpg"});
    }

    void activationWithoutTheFirstSection() {
        TSaverForm &f = make(false);
        f.FormActivate();
        QVERIFY(f.Label3->isVisibleTo(&f));
        // The message puts a space between the folder, which ends in '/', and the file name; the
        // expected text follows it exactly.
        QCOMPARE(f.Label3->text(), QString::fromStdString("cannot find file " + dir() + " tavrela.jpg"));
        // The missing file is noticed before the loader is called, so there is no attempt on
        // record.
        QVERIFY(m_loads.isEmpty());
    }

    void noFrameShowsAnotherStretchThanThePosition_data() {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("position");
        QTest::newRow("above the split, resume on") << "resume=1" << 20000 << 20000;
        QTest::newRow("at the wrap, resume on") << "resume=1" << 31500 << 31500;
        // With resume off the stored 20000 is ignored and the scroll begins at 0.
        QTest::newRow("above the split, resume off") << "resume=0" << 20000 << 0;
        QTest::newRow("below the split, resume on") << "resume=1" << 5000 << 5000;
    }
    void noFrameShowsAnotherStretchThanThePosition() {
        // Every frame that draws the picture draws it where the position puts it.
        QFETCH(QString, ini);
        QFETCH(int, stored);
        QFETCH(int, position);
        writeFile("tavrelsvr.ini", "[settings]\nspeed=50\npixels=1\n" + ini.toStdString() + "\n");
        writeFile("Tavrel.INI", "[TSaverForm]\nScrollBar1_Position=" + std::to_string(stored) + "\n");
        TSaverForm &f = make();
        struct PaintWatch : QObject {
            TSaverForm *form;
            // Mismatches are collected and compared at the end, because QCOMPARE returns without a
            // value and cannot be used inside a function returning bool.
            QStringList wrong;
            int paints = 0;
            bool eventFilter(QObject *, QEvent *e) override {
                if (e->type() == QEvent::Paint) {
                    ++paints;
                    const int p = form->ScrollBar1->trueValue();
                    // Tag tells which section's picture is loaded at this moment. A new position
                    // paired with the old picture, or the reverse, therefore shows up as a wrong
                    // offset.
                    const int expected = SectionModel::imageLeftFor(p, form->Image1->Tag);
                    if (form->Image1->left() != expected)
                        wrong << QStringLiteral("picture at %1 for position %2").arg(form->Image1->left()).arg(p);
                }
                return false;
            }
        } watch;
        // Must be set before the filter is installed, as the first paint event dereferences it.
        watch.form = &f;
        f.Image1->installEventFilter(&watch);
        f.show();
        // The window system may draw a frame at any moment once the window is
        // shown (on X11 the first exposure draws before the activation runs):
        // one drawn right away.
        QImage frame(f.size(), QImage::Format_RGB32);
        // Draws at once, without returning to the event loop, so it catches the state between
        // show() and the activation.
        f.render(&frame);
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QTRY_COMPARE(f.ScrollBar1->trueValue(), position);
        QTRY_VERIFY(watch.paints > 0);   // the picture has been drawn since the activation
        QCOMPARE(watch.wrong, QStringList());
        f.Image1->removeEventFilter(&watch);
    }

    void notesTextIsWhollyReadableAtEveryFrameWidth_data() {
        QTest::addColumn<int>("screenWidth");
        QTest::addColumn<bool>("fit");
        QTest::addColumn<int>("scrollBar");   // 1 shown, 0 hidden, -1 either
        QTest::newRow("790 frame (fixed size)") << 1024 << false << 0;
        QTest::newRow("790 frame on a wide screen") << 1920 << false << 0;
        QTest::newRow("fitted to 1920") << 1920 << true << 0;
        QTest::newRow("fitted to 1024") << 1024 << true << 0;
        // At this width the need for a scroll bar is left open, so -1 skips that check; whether
        // the text can be read is still tested.
        QTest::newRow("fitted to 800") << 800 << true << -1;
        QTest::newRow("fitted to 640") << 640 << true << 1;
        QTest::newRow("fitted to 320") << 320 << true << 1;
    }
    void notesTextIsWhollyReadableAtEveryFrameWidth() {
        // The first line keeps its closing mark beside it, and the last line
        // that is not blank lies inside the panel (scrolled to, when the
        // text is longer than the panel).
        QFETCH(int, screenWidth);
        QFETCH(bool, fit);
        QFETCH(int, scrollBar);
        writeFile("tavrelsvr.ini", std::string("[settings]\nspeed=50\npixels=1\nfixed size=") + (fit ? "1" : "0") + "\n");
        TSaverForm &f = make(true, QSize(screenWidth, 768));
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        f.BitBtn2Click();
        QApplication::processEvents();
        TMemo *memo = f.Memo1;
        QScrollBar *bar = memo->verticalScrollBar();
        if (scrollBar >= 0)
            QCOMPARE(bar->isVisible(), scrollBar == 1);
        const QRect inside = memo->viewport()->rect();

        QTextCursor first(memo->document()->firstBlock());
        const QRect start = memo->cursorRect(first);
        first.movePosition(QTextCursor::EndOfBlock);
        const QRect mark = memo->cursorRect(first);
        // Equal tops for the start and the end of the block mean that the first line did not wrap
        // and push its mark down.
        QCOMPARE(mark.top(), start.top());   // "X" on the first line
        QVERIFY(mark.right() <= inside.right());

        QTextBlock last = memo->document()->lastBlock();
        // Steps back over blank closing lines to the last one that a reader has to reach.
        while (last.text().trimmed().isEmpty())
            last = last.previous();
        QCOMPARE(last.text(), QString("Enjoy the tapestry."));
        bar->setValue(bar->maximum());
        QApplication::processEvents();
        QTextCursor end(last);
        end.movePosition(QTextCursor::EndOfBlock);
        // Cursor rectangles are relative to the viewport, so this one is taken after scrolling to
        // the end.
        const QRect lastLine = memo->cursorRect(end);
        QVERIFY2(lastLine.top() >= 0 && lastLine.bottom() <= inside.bottom(),
                 qPrintable(QStringLiteral("last line at %1..%2 in a %3 high panel")
                                .arg(lastLine.top()).arg(lastLine.bottom()).arg(inside.height())));
        QVERIFY(memo->geometry().right() < f.Panel3->width());
    }

    void viewportWithoutAPictureIsMaroon() {
        // What the screen shows (the window's backing store), not a fresh render.
        TSaverForm &f = make(false);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        // The label appears once the activation has looked for section A and not found it; a grab
        // before that could show an earlier state.
        QTRY_VERIFY(f.Label3->isVisibleTo(&f));
        QApplication::processEvents();
        const QImage shot = f.screen()->grabWindow(f.winId()).toImage();
        const QPoint viewport = f.Panel4->mapTo(&f, QPoint(0, 0));
        for (const QPoint p : {QPoint(20, 100), QPoint(400, 20), QPoint(760, 290)})
            QCOMPARE(QColor(shot.pixel(viewport + p)), QColor(128, 0, 0));
    }

    void englishCaptionTogglesTheAdvertisingLine() {
        TSaverForm &f = make();
        QVERIFY(!f.Label7->isVisibleTo(&f));
        f.Label6Click();
        QVERIFY(f.Label7->isVisibleTo(&f));
        f.Label6Click();
        QVERIFY(!f.Label7->isVisibleTo(&f));
    }

    void settingsAppliedAgainAtOnce() {
        TSaverForm &f = make();
        f.Panel1Click();
        writeFile("tavrelsvr.ini", "[settings]\nspeed=10\npixels=1\nfixed size=1\n");
        f.FormCreate();
        QCOMPARE(f.Timer2->interval(), 10u);
        // The click above had started the scroll; applying a new delay must leave it running.
        QVERIFY(f.Timer2->ticking());
        QCOMPARE(f.Panel1->width(), 1004);
        // Only the frame setting differs from the previous file, so the return from 1004 to 790
        // shows that the layout is worked out afresh each time.
        writeFile("tavrelsvr.ini", "[settings]\nspeed=10\npixels=1\nfixed size=0\n");
        f.FormCreate();
        QCOMPARE(f.Panel1->width(), 790);
    }

    // enabled() is what was asked for, ticking() whether the timer really runs; an interval that
    // cannot be used keeps the two apart.
    void timerSemantics() {
        SaverTimer t;
        t.setInterval(0);
        t.setEnabled(true);
        QVERIFY(!t.ticking());   // 0 never ticks
        QSignalSpy spy(&t, &SaverTimer::timeout);
        // A plain Qt timer with interval 0 fires on every pass of the event loop, so this wait
        // would collect many signals.
        QTest::qWait(50);
        QCOMPARE(spy.size(), 0);
        // This is -1 stored as unsigned: 4294967295 ms, or about 49.7 days. Turned into a signed
        // int it would be negative again.
        t.setInterval(0xFFFFFFFFu);   // a negative delay read as weeks, not as a short wrap
        QVERIFY(!t.ticking());
        // The timer is still enabled from above, so a usable interval starts it without another
        // setEnabled() call.
        t.setInterval(30);
        QVERIFY(t.ticking());
        t.setEnabled(false);
        QVERIFY(!t.ticking());
        QCOMPARE(t.interval(), 30u);
    }
};

// Supplies main() with the application object and runs the slots. The moc output is included below
// because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestSaverWindow)
#include "test_bkg.moc"
