#include "ChromeWindows.h"
#include "support/Children.h"
#include "support/TestProgram.h"
#include "ui/MonitorWindow.h"
#include "ui/Twips.h"

#include <QImage>
#include <QLabel>
#include <QTest>
#include <memory>
#include <tuple>

using namespace tarvik;
using namespace tarvik::test;

class BannerTest final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        program = std::make_unique<TestProgram>();
        FillBothGrids(*program);
        QVERIFY((*program)->startUp());
    }
    void cleanup() { program.reset(); }

    // A hidden window's banner rests; it ticks while its window shows.
    void ticksOnlyWhileShown() {
        for (ChromeWindow which : {ChromeWindow::Main, ChromeWindow::Gateway}) {
            QWidget& window = Open(*program, which);
            const QTimer& timer = Timer(window, QStringLiteral("tmrScroll"));
            QCOMPARE(timer.interval(), 50);
            QVERIFY(window.isHidden());
            QVERIFY(!timer.isActive());
            window.show();
            QVERIFY(timer.isActive());
            window.hide();
            QVERIFY(!timer.isActive());
        }
    }

    void placedOnShowWhereItsTicksWouldHaveTakenIt_data() {
        QTest::addColumn<ChromeWindow>("which");
        QTest::addColumn<double>("designLeft");
        QTest::addColumn<qint64>("ticks");
        QTest::addColumn<double>("left");
        for (const auto& [name, which, designLeft] :
             {std::tuple{"main", ChromeWindow::Main, -6120.0},
              std::tuple{"gateway", ChromeWindow::Gateway, -5760.0}}) {
            const int round = which == ChromeWindow::Main ? 1009 : 985;
            for (const qint64 ticks : {0, 1, 984, 985, 1008, 1009, 50000}) {
                const double left = designLeft + 15.0 * static_cast<double>(ticks % round);
                QTest::addRow("%s after %lld", name, static_cast<long long>(ticks))
                    << which << designLeft << ticks << left;
            }
        }
    }
    // Hidden from its load, the window shows its banner where the ticks it would have made
    // since the load put it, the wrap included; a part of a tick counts towards the next.
    void placedOnShowWhereItsTicksWouldHaveTakenIt() {
        QFETCH(ChromeWindow, which);
        QFETCH(double, designLeft);
        QFETCH(qint64, ticks);
        QFETCH(double, left);
        QWidget& window = Open(*program, which);
        const QLabel& banner = *Label(window, QStringLiteral("lblScroll"));
        QCOMPARE(banner.x(), TwipsToPixels(designLeft));
        program->clock->advanceMs(ticks * 50 + 49);
        window.show();
        QCOMPARE(banner.x(), TwipsToPixels(left));
        window.hide();
        program->clock->advanceMs(1);
        window.show();
        QCOMPARE(banner.x(),
                 TwipsToPixels(designLeft +
                               15.0 * ((ticks + 1) % (which == ChromeWindow::Main ? 1009 : 985))));
    }

    // A wall-clock jump moves nothing: only time that passed counts.
    void wallClockJumpsMoveNothing() {
        QWidget& window = Open(*program, ChromeWindow::Main);
        const QLabel& banner = *Label(window, QStringLiteral("lblScroll"));
        program->clock->set(program->clock->now().addDays(-1));
        window.show();
        QCOMPARE(banner.x(), TwipsToPixels(-6120));
    }

    void wrapsBackToItsDesignLeft_data() { rows(); }
    // 15 twips a tick from the design left; the tick that takes the left edge past 9000
    // twips puts the banner back, also while the window is hidden.
    void wrapsBackToItsDesignLeft() {
        QFETCH(ChromeWindow, which);
        QFETCH(double, designLeft);
        QFETCH(int, wrapTick);
        MonitorWindow& window = ticking(which);
        const QLabel& banner = *Label(window, QStringLiteral("lblScroll"));
        QVERIFY(window.isHidden());
        QCOMPARE(banner.x(), TwipsToPixels(designLeft));

        for (int tick = 1; tick < wrapTick; ++tick) {
            window.tmrScroll_Timer();
            QCOMPARE(banner.x(), TwipsToPixels(designLeft + 15 * tick));
        }
        QCOMPARE(banner.x(), TwipsToPixels(9000));
        window.tmrScroll_Timer();
        QCOMPARE(banner.x(), TwipsToPixels(designLeft));
        window.tmrScroll_Timer();
        QCOMPARE(banner.x(), TwipsToPixels(designLeft + 15));
    }

    void textShowsFromTheFirstTick_data() { rows(); }
    // After one tick only 270 twips of the banner lie inside the window: the end of its
    // text shows there, yellow on the window's blue.
    void textShowsFromTheFirstTick() {
        QFETCH(ChromeWindow, which);
        MonitorWindow& window = ticking(which);
        window.show();
        const QLabel& banner = *Label(window, QStringLiteral("lblScroll"));
        window.tmrScroll_Timer();
        const QRect inside = banner.geometry().intersected(window.rect());
        QCOMPARE(inside.width(), TwipsToPixels(270));

        const QImage shot = window.grab(inside).toImage();
        int yellow = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                const QColor pixel = shot.pixelColor(x, y);
                yellow += pixel.red() > 200 && pixel.green() > 200 && pixel.blue() < 100 ? 1 : 0;
            }
        }
        QVERIFY2(yellow >= 10, qPrintable(QString::number(yellow)));
    }

    // The tick lets queued events run before it moves the banner.
    void tickYieldsFirst() {
        MonitorWindow& window = ticking(ChromeWindow::Gateway);
        const QLabel& banner = *Label(window, QStringLiteral("lblScroll"));
        const int before = banner.x();
        int seen = 0;
        QMetaObject::invokeMethod(
            &window, [&] { seen = banner.x(); }, Qt::QueuedConnection);
        window.tmrScroll_Timer();
        QCOMPARE(seen, before);
        QCOMPARE(banner.x(), TwipsToPixels(-5760 + 15));
    }

private:
    static void rows() {
        QTest::addColumn<ChromeWindow>("which");
        QTest::addColumn<double>("designLeft");
        QTest::addColumn<int>("wrapTick");
        QTest::newRow("main") << ChromeWindow::Main << -6120.0 << 1009;
        QTest::newRow("gateway") << ChromeWindow::Gateway << -5760.0 << 985;
    }

    // The window with its banner timer stopped: the test ticks it.
    MonitorWindow& ticking(ChromeWindow which) {
        auto& window = static_cast<MonitorWindow&>(Open(*program, which));
        Timer(window, QStringLiteral("tmrScroll")).stop();
        return window;
    }

    std::unique_ptr<TestProgram> program;
};

QTEST_MAIN(BannerTest)
#include "tst_banner.moc"
