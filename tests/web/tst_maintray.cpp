#include "app/Program.h"
#include "commands/frmPopups.h"
#include "gateway/FrmGateWay.h"
#include "support/Children.h"
#include "support/TestProgram.h"
#include "web/frmMain.h"

#include <QLabel>
#include <QTest>
#include <memory>

using namespace tarvik;
using namespace tarvik::test;

// The main window's side of the tray icon, driven through the tray seam's events, and the
// main window's Hide button.
class MainTrayTest final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        program = std::make_unique<TestProgram>();
        QVERIFY(main().Load());
    }
    void cleanup() { program.reset(); }

    // The icon is in the tray from load, without a tooltip, and trays that open menus
    // themselves have the tray menu.
    void loadPutsTheIconInTheTray() {
        QVERIFY(program->tray->intray());
        QCOMPARE(program->tray->traytip(), QString());
        QCOMPARE(program->tray->menu(), &(*program)->popups().trayMenu());
    }

    void doubleClickShowsTheCurrentWindow_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("gatewayCurrent");
        QTest::addColumn<bool>("mainShown");
        QTest::addColumn<bool>("gatewayShown");
        QTest::newRow("left: the main window") << 1 << false << true << false;
        QTest::newRow("right: nothing") << 2 << false << false << false;
        QTest::newRow("after Show Gateway: the gateway window") << 1 << true << false << true;
    }
    void doubleClickShowsTheCurrentWindow() {
        QFETCH(int, button);
        QFETCH(bool, gatewayCurrent);
        QFETCH(bool, mainShown);
        QFETCH(bool, gatewayShown);
        if (gatewayCurrent) {
            (*program)->setFrmCurrent(&(*program)->gateWayWindow());
        }
        Q_EMIT program->tray->MouseDblClick(button);
        QCOMPARE(main().isVisible(), mainShown);
        QCOMPARE((*program)->gateWayLoaded() && (*program)->gateWayWindow().isVisible(),
                 gatewayShown);
    }

    // A right-button press pops the tray menu; a left one pops nothing.
    void rightPressPopsTheTrayMenu() {
        Q_EMIT program->tray->MouseDown(1);
        QVERIFY(program->menus->popped.isEmpty());
        Q_EMIT program->tray->MouseDown(2);
        QCOMPARE(program->menus->popped.size(), 1);
        QCOMPARE(program->menus->popped.first(), &(*program)->popups().trayMenu());
    }

    // Hide puts the window away at the hide timer's next tick, not at the click; a later
    // double-click on the icon brings it back to stay.
    void hideThenDoubleClick() {
        Q_EMIT program->tray->MouseDblClick(1);
        QVERIFY(main().isVisible());

        QTest::mouseClick(Label(main(), QStringLiteral("Image4")), Qt::LeftButton);
        QVERIFY(main().isVisible());
        QVERIFY(Timer(main(), QStringLiteral("tmrHide")).isActive());
        QCOMPARE(Timer(main(), QStringLiteral("tmrHide")).interval(), 2);

        main().tmrHide_Timer();
        QVERIFY(!main().isVisible());
        QVERIFY(!Timer(main(), QStringLiteral("tmrHide")).isActive());

        Q_EMIT program->tray->MouseDblClick(1);
        QVERIFY(main().isVisible());
        QVERIFY(!Timer(main(), QStringLiteral("tmrHide")).isActive());
    }

private:
    frmMain& main() { return (*program)->mainWindow(); }
    std::unique_ptr<TestProgram> program;
};

QTEST_MAIN(MainTrayTest)
#include "tst_maintray.moc"
