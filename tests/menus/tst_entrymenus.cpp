/*
 * Drives the popup menus of the server and gateway grids with simulated mouse presses and checks
 * the result in the labels, the stored settings and the shared state. Each test works on a fresh
 * TestProgram, which StartWith fills and starts before a window or menu item is used. By default
 * the menus are recorded and a choice queued beforehand is taken as the operator's; with none
 * queued the menu counts as dismissed. The last test puts real popups in their place, so the keys
 * must come from a timer while the menu is open.
 */
#include "MenuTestKit.h"
#include "editors/EntryEditor.h"
#include "gateway/FrmGateWay.h"
#include "ui/platform/ExecPopupMenus.h"
#include "web/frmMain.h"

#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <memory>

using namespace tarvik;
using namespace tarvik::test;

// The entry menus as the grids pop them: which press pops which menu, what it selects, how
// the reboot item is captioned and how the grid is laid anew after it.
class EntryMenusTest final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { program = std::make_unique<TestProgram>(); }
    void cleanup() { program.reset(); }

    // Three buttons on both grids make six rows, and only the two right-button rows expect a menu.
    void onlyTheRightButtonPopsTheMenuOfTheSlot_data() {
        QTest::addColumn<bool>("gateway");
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<bool>("pops");
        QTest::newRow("server, right") << false << Qt::RightButton << true;
        QTest::newRow("server, left") << false << Qt::LeftButton << false;
        QTest::newRow("server, middle") << false << Qt::MiddleButton << false;
        QTest::newRow("gateway, right") << true << Qt::RightButton << true;
        QTest::newRow("gateway, left") << true << Qt::LeftButton << false;
        QTest::newRow("gateway, middle") << true << Qt::MiddleButton << false;
    }
    void onlyTheRightButtonPopsTheMenuOfTheSlot() {
        QFETCH(bool, gateway);
        QFETCH(Qt::MouseButton, button);
        QFETCH(bool, pops);
        // Slot 2 is pressed because it differs from 0, the selection expected to remain when a
        // press selects nothing.
        StartWith(*program, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")},
                  {QStringLiteral("G0"), QStringLiteral("G1"), QStringLiteral("G2")});
        QWidget& window = gateway ? static_cast<QWidget&>((*program)->gateWayWindow())
                                  : static_cast<QWidget&>((*program)->mainWindow());
        QTest::mouseClick(gateway ? GatewayLabel(window, 2) : ServerLabel(window, 2), button);

        // The list holds one entry per menu popped, so a size of 1 also rules out a second menu
        // from the same press.
        QCOMPARE(program->menus->popped.size(), pops ? 1 : 0);
        if (pops) {
            QCOMPARE(program->menus->popped[0]->objectName(),
                     gateway ? QStringLiteral("mnuGateMain") : QStringLiteral("mnuMain"));
        }
        // A left click selects too, through the status panel; the middle button never does.
        const int expected = button == Qt::MiddleButton ? 0 : 2;
        // The gateway selection lives in the shared state and the server selection in the main
        // window. The casts give both branches the same type for the comparison.
        QCOMPARE(gateway ? int((*program)->state().intGateClicked)
                         : int((*program)->mainWindow().intServClicked()),
                 expected);
    }

    // Chosen or dismissed, the menu is followed by a new layout of the grid from the store:
    // a label whose entry is gone hides.
    void aDismissedMenuStillLaysTheGridAnew() {
        // The start lays out three servers and two gateways; the settings written next change the
        // store under the running program, and the labels have to catch up.
        StartWith(*program, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")},
                  {QStringLiteral("G0"), QStringLiteral("G1")});
        program->setMon(MonKey::NoOfServers, QStringLiteral("2"));
        program->setMon(SlotKey(ServerField::MName, 0), QStringLiteral("A2"));
        program->setMon(MonKey::NoOfGateWays, QStringLiteral("1"));
        frmMain& main = (*program)->mainWindow();
        FrmGateWay& gateWay = (*program)->gateWayWindow();

        // No item is queued, so the menu is dismissed. The press lands on slot 1 while slots 0 and
        // 2 change, which shows that the whole grid is laid and not just the pressed label.
        RightClick(*program, ServerLabel(main, 1));
        QVERIFY(ServerLabel(main, 2)->isHidden());
        QVERIFY(!ServerLabel(main, 1)->isHidden());
        QCOMPARE(ServerLabel(main, 0)->text(), QStringLiteral("A2"));

        // With one gateway left in the store, slot 1 is past the end and hides, while slot 0
        // stays.
        RightClick(*program, GatewayLabel(gateWay, 0));
        QVERIFY(GatewayLabel(gateWay, 1)->isHidden());
        QVERIFY(!GatewayLabel(gateWay, 0)->isHidden());
    }

    // The pending-reboot flags are shared by slot number: a web server's pending reboot
    // captions the gateway menu of the same slot too.
    void rebootItemsAreCaptionedFromTheSharedFlags() {
        StartWith(*program, {QStringLiteral("A"), QStringLiteral("B")},
                  {QStringLiteral("G0"), QStringLiteral("G1")});
        (*program)->state().blnRebootPending[1] = true;
        // The references stay valid across the presses: the same two actions get a new caption
        // each time a menu pops, so the text is read after each right-click.
        QAction& webReboot = MenuItem(*program, QStringLiteral("mnuReboot"));
        QAction& gateReboot = MenuItem(*program, QStringLiteral("mnuGateReBoot"));

        RightClick(*program, ServerLabel((*program)->mainWindow(), 1));
        QCOMPARE(webReboot.text(), QStringLiteral("Abort Reboot"));
        // Slot 0 has no pending reboot, so the caption must change back. A caption that was only
        // ever set to the abort text would fail here.
        RightClick(*program, ServerLabel((*program)->mainWindow(), 0));
        QCOMPARE(webReboot.text(), QStringLiteral("Reboot Server"));
        RightClick(*program, GatewayLabel((*program)->gateWayWindow(), 1));
        QCOMPARE(gateReboot.text(), QStringLiteral("Abort Reboot"));
        RightClick(*program, GatewayLabel((*program)->gateWayWindow(), 0));
        QCOMPARE(gateReboot.text(), QStringLiteral("Reboot Server"));
    }

    // Edit opens the editor of the kind on the entry the right-click selected.
    void editOpensTheEditorOnTheSelectedEntry() {
        StartWith(*program, {QStringLiteral("A"), QStringLiteral("B")},
                  {QStringLiteral("G0"), QStringLiteral("G1")});
        // Slot 1 is used so that the name B in the editor proves the clicked entry was loaded and
        // not the first one.
        RightClick(*program, ServerLabel((*program)->mainWindow(), 1), QStringLiteral("mnuEdit"));
        QVERIFY((*program)->state().blnEditMode);
        QVERIFY((*program)->editor(EntryKind::Server).isVisible());
        QCOMPARE(
            Edit((*program)->editor(EntryKind::Server), QStringLiteral("txtMachineName"))->text(),
            QStringLiteral("B"));

        RightClick(*program, GatewayLabel((*program)->gateWayWindow(), 1),
                   QStringLiteral("mnuEditGate"));
        QCOMPARE(
            Edit((*program)->editor(EntryKind::Gateway), QStringLiteral("txtGateWayName"))->text(),
            QStringLiteral("G1"));
    }

    // The real menu of the real window, chosen with the keyboard: Remove Server is the
    // second item.
    void theRealMenuIsChosenWithTheKeyboard() {
        // Replaces the program made by init, because the menus are handed over at construction.
        // The first argument, the fetcher, is left null.
        program = std::make_unique<TestProgram>(nullptr, std::make_unique<ExecPopupMenus>());
        StartWith(*program, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        frmMain& main = (*program)->mainWindow();
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));

        QTimer driver;
        QStringList seen;
        // The right-click further down returns only after the real menu has closed, so the keys
        // are sent from a timer that runs while the menu is open.
        connect(&driver, &QTimer::timeout, this, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // A tick that comes before the popup is visible does nothing; the timer stays active
            // and tries again 20 ms later.
            if (menu == nullptr || !menu->isVisible()) {
                return;
            }
            // Stopped before the keys are sent, so that no later tick can send them again to
            // another popup.
            driver.stop();
            seen.append(menu->objectName());
            // The first Down highlights the first item, the second Down the second, and Return
            // chooses it.
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        driver.start(20);
        QTest::mouseClick(ServerLabel(main, 1), Qt::RightButton);

        QCOMPARE(seen, QStringList{QStringLiteral("mnuMain")});
        // No answer is queued for this question, yet the removal goes ahead: an unqueued question
        // counts as accepted.
        QCOMPARE(program->dialogs->shown.size(), 1);
        QCOMPARE(program->dialogs->shown[0].title, QStringLiteral("Confirm Remove"));
        // Removing slot 1 of A, B, C takes the count from 3 to 2 and moves C from slot 2 to slot
        // 1, so the label of slot 2 has no entry left and hides.
        QCOMPARE(program->mon(MonKey::NoOfServers), QStringLiteral("2"));
        QCOMPARE(program->mon(SlotKey(ServerField::MName, 1)), QStringLiteral("C"));
        QVERIFY(ServerLabel(main, 2)->isHidden());
        QCOMPARE(ServerLabel(main, 1)->text(), QStringLiteral("C"));
    }

private:
    // Held by pointer so that a test can swap in a program built with other parts.
    std::unique_ptr<TestProgram> program;
};

// The moc include that follows is needed because the Q_OBJECT class is declared in this source and
// not in a header.
QTEST_MAIN(EntryMenusTest)
#include "tst_entrymenus.moc"
