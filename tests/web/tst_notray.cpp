#include "app/Program.h"
#include "commands/frmPopups.h"
#include "gateway/FrmGateWay.h"
#include "support/Children.h"
#include "support/FireTimer.h"
#include "support/TestProgram.h"
#include "ui/Twips.h"
#include "ui/WindowDrag.h"
#include "web/frmMain.h"

#include <QAction>
#include <QTest>
#include <memory>

using namespace tarvik;
using namespace tarvik::test;

namespace {

// 60 twips from the top left corner: bare surface on both monitor windows.
QPoint barePoint() {
    return {TwipsToPixels(60), TwipsToPixels(60)};
}

enum class Gesture {
    RightClick,
    LeftClick,
    RightPressMovedAtTheGrabPoint,
    RightDrag,
    RightDragBackToTheStart,
    RightClickWithLeftPressedMeanwhile,
};

} // namespace

Q_DECLARE_METATYPE(Gesture)

// Life on a desktop without a notification area: the main window shows instead of the icon,
// and a right-click on the bare surface of either monitor window pops the tray menu.
class NoTrayTest final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { program = std::make_unique<TestProgram>(); }
    void cleanup() { program.reset(); }

    void startUpWaitsForATray_data() {
        QTest::addColumn<bool>("trayAtStart");
        QTest::addColumn<bool>("trayAtTheTick");
        QTest::addColumn<bool>("waits");
        QTest::addColumn<bool>("shown");
        QTest::newRow("no tray: the window shows") << false << false << true << true;
        QTest::newRow("a tray comes up during the wait") << false << true << true << false;
        QTest::newRow("a tray from the start") << true << true << false << false;
    }
    // The window stays hidden during the wait and shows at its end only when there is still
    // no tray; the icon is put in the tray all the same, for a tray that comes later.
    void startUpWaitsForATray() {
        QFETCH(bool, trayAtStart);
        QFETCH(bool, trayAtTheTick);
        QFETCH(bool, waits);
        QFETCH(bool, shown);
        program->tray->setAvailable(trayAtStart);
        QVERIFY(main().Load());
        QTimer& wait = Timer(main(), QStringLiteral("tmrTrayWait"));
        QCOMPARE(wait.isActive(), waits);
        QCOMPARE(wait.interval(), 5000);
        QVERIFY(!main().isVisible());
        QVERIFY(program->tray->intray());

        program->tray->setAvailable(trayAtTheTick);
        FireTimer(wait);
        QCOMPARE(main().isVisible(), shown);
        QVERIFY(!wait.isActive());
    }

    // A tray that goes away after start-up: after the same wait the main window shows, and
    // when a tray comes back it goes back to it, unless the operator had it shown already.
    // A tray back within the wait shows nothing.
    void aTrayThatGoesAwayLaterIsStoodInFor_data() {
        QTest::addColumn<bool>("shownBefore");
        QTest::addColumn<bool>("backDuringTheWait");
        QTest::addColumn<bool>("shownInTheMeantime");
        QTest::addColumn<bool>("shownAfter");
        QTest::newRow("hidden: shows, then back to the tray") << false << false << true << false;
        QTest::newRow("shown by the operator: stays") << true << false << true << true;
        QTest::newRow("back within the wait: nothing shows") << false << true << false << false;
    }
    void aTrayThatGoesAwayLaterIsStoodInFor() {
        QFETCH(bool, shownBefore);
        QFETCH(bool, backDuringTheWait);
        QFETCH(bool, shownInTheMeantime);
        QFETCH(bool, shownAfter);
        QVERIFY(main().Load());
        QTimer& wait = Timer(main(), QStringLiteral("tmrTrayWait"));
        QVERIFY(!wait.isActive());
        if (shownBefore) {
            main().cSysTray1_MouseDblClick(1);
        }

        program->tray->setAvailable(false);
        QVERIFY(wait.isActive());
        QCOMPARE(main().isVisible(), shownBefore);
        if (backDuringTheWait) {
            program->tray->setAvailable(true);
            QVERIFY(!wait.isActive());
        }
        FireTimer(wait);
        QCOMPARE(main().isVisible(), shownInTheMeantime);
        QVERIFY(!wait.isActive());

        program->tray->setAvailable(true);
        QCOMPARE(main().isVisible(), shownAfter);
        QVERIFY(program->tray->intray());

        // The next time round goes the same way.
        program->tray->setAvailable(false);
        FireTimer(wait);
        QVERIFY(main().isVisible());
        program->tray->setAvailable(true);
        QCOMPARE(main().isVisible(), shownAfter);
    }

    // A window the operator hid and showed again while there was no tray stays when the
    // tray comes back; after the exit nothing shows for want of a tray.
    void theOperatorsWindowStaysAndNothingShowsAfterTheExit() {
        QVERIFY(main().Load());
        program->tray->setAvailable(false);
        FireTimer(Timer(main(), QStringLiteral("tmrTrayWait")));
        QVERIFY(main().isVisible());
        main().hide();
        main().show();
        program->tray->setAvailable(true);
        QVERIFY(main().isVisible());

        main().Unload();
        program->tray->setAvailable(false);
        QVERIFY(!Timer(main(), QStringLiteral("tmrTrayWait")).isActive());
        QVERIFY(!main().isVisible());
    }

    void rightClickOnTheSurfacePopsTheTrayMenu_data() {
        QTest::addColumn<bool>("gateway");
        QTest::addColumn<Gesture>("gesture");
        QTest::addColumn<bool>("pops");
        QTest::addColumn<QPoint>("moved");
        QTest::newRow("main, right click") << false << Gesture::RightClick << true << QPoint();
        QTest::newRow("gateway, right click") << true << Gesture::RightClick << true << QPoint();
        QTest::newRow("left click") << false << Gesture::LeftClick << false << QPoint();
        QTest::newRow("a move at the grab point moves nothing")
            << false << Gesture::RightPressMovedAtTheGrabPoint << true << QPoint();
        QTest::newRow("main, right drag") << false << Gesture::RightDrag << false << QPoint(10, 5);
        QTest::newRow("gateway, right drag")
            << true << Gesture::RightDrag << false << QPoint(10, 5);
        QTest::newRow("right drag back to where it started")
            << false << Gesture::RightDragBackToTheStart << false << QPoint();
        QTest::newRow("left pressed during the click")
            << false << Gesture::RightClickWithLeftPressedMeanwhile << false << QPoint();
    }
    // Only a right-button press and release that moved nothing pops the menu, after the drag
    // it started has ended; a drag with the right button moves the window as before.
    void rightClickOnTheSurfacePopsTheTrayMenu() {
        QFETCH(bool, gateway);
        QFETCH(Gesture, gesture);
        QFETCH(bool, pops);
        QFETCH(QPoint, moved);
        program->tray->setAvailable(false);
        QVERIFY(main().Load());
        QWidget& window = gateway ? static_cast<QWidget&>((*program)->gateWayWindow())
                                  : static_cast<QWidget&>(main());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QPoint start = window.pos();
        const QPoint grab = barePoint();
        const Qt::MouseButton first =
            gesture == Gesture::LeftClick ? Qt::LeftButton : Qt::RightButton;

        QTest::mousePress(&window, first, {}, grab);
        switch (gesture) {
        case Gesture::RightClick:
        case Gesture::LeftClick:
            break;
        case Gesture::RightPressMovedAtTheGrabPoint:
            QTest::mouseMove(&window, grab);
            break;
        case Gesture::RightDrag:
            QTest::mouseMove(&window, grab + QPoint(10, 5));
            break;
        case Gesture::RightDragBackToTheStart:
            QTest::mouseMove(&window, grab + QPoint(10, 5));
            QTest::mouseMove(&window, grab - QPoint(10, 5));
            break;
        case Gesture::RightClickWithLeftPressedMeanwhile:
            QTest::mousePress(&window, Qt::LeftButton, {}, grab);
            QTest::mouseRelease(&window, Qt::LeftButton, {}, grab);
            break;
        }
        QVERIFY(program->menus->popped.isEmpty());
        QTest::mouseRelease(&window, first, {}, grab);

        QCOMPARE(window.pos(), start + moved);
        QCOMPARE(program->menus->popped.size(), pops ? 1 : 0);
        if (pops) {
            QCOMPARE(program->menus->popped.first(), &(*program)->popups().trayMenu());
            QCOMPARE(program->menus->positions.first(), window.mapToGlobal(grab));
        }
        QVERIFY(!window.findChild<WindowDrag*>()->blnDragging());
    }

    // Without a tray both monitor windows and the tray menu's commands stay in reach: Show
    // Gateway from the main window's menu, Show Web back from the gateway window's.
    void bothWindowsReachTheTrayCommands() {
        program->tray->setAvailable(false);
        QVERIFY(main().Load());
        FireTimer(Timer(main(), QStringLiteral("tmrTrayWait")));
        QVERIFY(QTest::qWaitForWindowExposed(&main()));
        frmPopups& popups = (*program)->popups();

        program->menus->choices.push_back(&Child<QAction>(popups, QStringLiteral("mnuShowGate")));
        QTest::mouseClick(&main(), Qt::RightButton, {}, barePoint());
        FrmGateWay& gateway = (*program)->gateWayWindow();
        QVERIFY(gateway.isVisible());
        QVERIFY(!main().isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(&gateway));

        program->menus->choices.push_back(&Child<QAction>(popups, QStringLiteral("mnuShowWeb")));
        QTest::mouseClick(&gateway, Qt::RightButton, {}, barePoint());
        QVERIFY(main().isVisible());
        QVERIFY(!gateway.isVisible());
        QCOMPARE(program->menus->popped.size(), 2);
    }

    void hideKeepsTheWindowWithoutATray_data() {
        QTest::addColumn<bool>("tray");
        QTest::newRow("no tray: the window stays") << false;
        QTest::newRow("a tray: the window hides") << true;
    }
    // Where no tray could bring it back, Hide leaves the window on the screen.
    void hideKeepsTheWindowWithoutATray() {
        QFETCH(bool, tray);
        QVERIFY(main().Load());
        main().show();
        program->tray->setAvailable(tray);
        main().Image4_Click();
        main().tmrHide_Timer();
        QCOMPARE(main().isVisible(), !tray);

        FrmGateWay& gateway = (*program)->gateWayWindow();
        gateway.show();
        gateway.Image4_Click();
        QCOMPARE(gateway.isVisible(), !tray);
    }

private:
    frmMain& main() { return (*program)->mainWindow(); }
    std::unique_ptr<TestProgram> program;
};

QTEST_MAIN(NoTrayTest)
#include "tst_notray.moc"
