#include "core/EntryKeys.h"
#include "core/Program.h"
#include "editors/GatewayEntryChecks.h"
#include "editors/frmNewgateWay.h"
#include "gateway/FrmGateWay.h"
#include "support/TestProgram.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

using namespace tarvik;
using tarvik::test::TestProgram;

namespace {

void storeGateways(TestProgram& program, int count) {
    for (int slot = 0; slot < count; ++slot) {
        program.setMon(SlotKey(GatewayField::GateWayName, slot), QStringLiteral("G%1").arg(slot));
        program.setMon(SlotKey(GatewayField::GateWayIP, slot),
                       QStringLiteral("10.0.0.%1").arg(slot));
        program.setMon(SlotKey(GatewayField::GateWayPort, slot), QStringLiteral("700%1").arg(slot));
    }
    program.setMon(MonKey::NoOfGateWays, QString::number(count));
}

// Opens the editor as the Add New Server button or the Edit item would.
frmNewgateWay& openEditor(TestProgram& program, bool editMode) {
    program->blnEditMode = editMode;
    return program->gateWayWindow().showNewGateWay();
}

void fill(frmNewgateWay& editor, const QString& name, const QString& address, const QString& port) {
    editor.txtGateWayName->setText(name);
    editor.txtGateWayIP->setText(address);
    editor.txtGateWayPort->setText(port);
}

void settleClosedWindows() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestGatewayEditor final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void addChecks_data();
    void addChecks();
    void layout();
    void addStoresTheNextSlot();
    void refusedAddClosesSilently();
    void eighthGatewayLandsInSlotSeven();
    void fullGridRefusesAndStaysOpen();
    void addRestartsTheGracePeriod();
    void editLoadsAndStoresTheSelectedSlot();
    void editFollowsASelectionMadeMeanwhile();
    void editWithAnEmptyFieldStoresNothing();
    void cancelStoresNothing();
};

void TestGatewayEditor::addChecks_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("addable");
    QTest::addColumn<bool>("editable");
    const QString n = QStringLiteral("Gate");
    const QString a = QStringLiteral("10.0.0.7");
    QTest::newRow("plain") << n << a << "5000" << true << true;
    for (const char* port : {"80", "0", "-1", "70000", "1.5", " 80 "}) {
        QTest::addRow("port %s", port) << n << a << QString::fromLatin1(port) << true << true;
    }
    QTest::newRow("port 80a") << n << a << "80a" << false << true;
    QTest::newRow("port letters") << n << a << "port" << false << true;
    QTest::newRow("port empty") << n << a << "" << false << false;
    QTest::newRow("host name with a dot") << n << "gate.example"
                                          << "5" << true << true;
    QTest::newRow("no dot") << n << "10"
                            << "5" << false << true;
    QTest::newRow("address empty") << n << ""
                                   << "5" << false << false;
    QTest::newRow("name empty") << "" << a << "5" << false << false;
    QTest::newRow("blank name counts") << "  " << a << "5" << true << true;
}

void TestGatewayEditor::addChecks() {
    QFETCH(QString, name);
    QFETCH(QString, address);
    QFETCH(QString, port);
    QFETCH(bool, addable);
    QFETCH(bool, editable);
    QCOMPARE(GatewayAddAcceptable(name, address, port), addable);
    QCOMPARE(GatewayEditAcceptable(name, address, port), editable);
}

void TestGatewayEditor::layout() {
    TestProgram program;
    frmNewgateWay& editor = openEditor(program, false);
    QCOMPARE(editor.Label4->text(), QStringLiteral("Add New Server"));
    QCOMPARE(editor.Label2->text(), QStringLiteral("Server Name"));
    QCOMPARE(editor.Label1->text(), QStringLiteral("Server IP"));
    QCOMPARE(editor.Label3->text(), QStringLiteral("UDP Port"));
    QVERIFY(editor.txtGateWayName->text().isEmpty());
    QVERIFY(editor.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(editor.testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(!editor.isModal());
    QVERIFY(editor.Image1->x() > editor.Image2->x()); // OK on the right
}

void TestGatewayEditor::addStoresTheNextSlot() {
    TestProgram program;
    storeGateways(program, 2);
    frmNewgateWay& editor = openEditor(program, false);
    fill(editor, QStringLiteral("Edge"), QStringLiteral("192.0.2.9"), QStringLiteral("4000"));

    editor.Image1->click();

    QCOMPARE(program.mon(SlotKey(GatewayField::GateWayName, 2)), QStringLiteral("Edge"));
    QCOMPARE(program.mon(SlotKey(GatewayField::GateWayIP, 2)), QStringLiteral("192.0.2.9"));
    QCOMPARE(program.mon(SlotKey(GatewayField::GateWayPort, 2)), QStringLiteral("4000"));
    QCOMPARE(program.mon(MonKey::NoOfGateWays), QStringLiteral("3"));
    QCOMPARE(program->intGateCount, qint16(3));
    FrmGateWay& window = program->gateWayWindow();
    QVERIFY(!window.lblGateWay[2]->isHidden());
    QCOMPARE(window.lblGateWay[2]->text(), QStringLiteral("Edge"));
    QVERIFY(editor.isHidden());
    QVERIFY(program.dialogs->shown.isEmpty());
    QCOMPARE(program.sayThis(), QString());
}

void TestGatewayEditor::refusedAddClosesSilently() {
    TestProgram program;
    storeGateways(program, 1);
    frmNewgateWay& editor = openEditor(program, false);
    fill(editor, QStringLiteral("Edge"), QStringLiteral("10.0.0.9"), QStringLiteral("80a"));
    FrmGateWay& window = program->gateWayWindow();
    window.graceOver();

    editor.Image1->click();

    QVERIFY(editor.isHidden());
    QCOMPARE(program.mon(SlotKey(GatewayField::GateWayName, 1)), QString());
    QCOMPARE(program.mon(MonKey::NoOfGateWays), QStringLiteral("1"));
    QCOMPARE(program->intGateCount, qint16(1));
    QVERIFY(window.blnAllowAlarm);
    QVERIFY(program.dialogs->shown.isEmpty());
}

void TestGatewayEditor::eighthGatewayLandsInSlotSeven() {
    TestProgram program;
    storeGateways(program, 7);
    frmNewgateWay& editor = openEditor(program, false);
    fill(editor, QStringLiteral("Last"), QStringLiteral("10.0.0.8"), QStringLiteral("1"));
    editor.Image1->click();
    QCOMPARE(program.mon(SlotKey(GatewayField::GateWayName, 7)), QStringLiteral("Last"));
    QCOMPARE(program.mon(MonKey::NoOfGateWays), QStringLiteral("8"));
    QVERIFY(!program->gateWayWindow().lblGateWay[7]->isHidden());
}

void TestGatewayEditor::fullGridRefusesAndStaysOpen() {
    TestProgram program;
    storeGateways(program, 8);
    frmNewgateWay& editor = openEditor(program, false);
    fill(editor, QStringLiteral("Ninth"), QStringLiteral("10.0.0.9"), QStringLiteral("1"));

    editor.Image1->click();

    QCOMPARE(program.dialogs->shown.size(), 1);
    const auto& shown = program.dialogs->shown.first();
    QCOMPARE(shown.text, QStringLiteral("No more servers"));
    QCOMPARE(shown.title, QStringLiteral("Too many Servers"));
    QCOMPARE(shown.buttons, DialogButtons::Ok);
    QCOMPARE(shown.icon, DialogIcon::None);
    QVERIFY(editor.isVisible());
    QCOMPARE(program.mon(MonKey::NoOfGateWays), QStringLiteral("8"));
    QCOMPARE(program.mon(SlotKey(GatewayField::GateWayName, 8)), QString());

    // Editing one of eight works as with fewer.
    editor.close();
    settleClosedWindows();
    program->intGateClicked = 7;
    frmNewgateWay& edit = openEditor(program, true);
    edit.txtGateWayName->setText(QStringLiteral("Renamed"));
    edit.Image1->click();
    QCOMPARE(program.mon(SlotKey(GatewayField::GateWayName, 7)), QStringLiteral("Renamed"));
}

void TestGatewayEditor::addRestartsTheGracePeriod() {
    TestProgram program;
    storeGateways(program, 1);
    FrmGateWay& window = program->gateWayWindow();
    auto add = [&program](const QString& name) {
        frmNewgateWay& editor = openEditor(program, false);
        fill(editor, name, QStringLiteral("10.0.0.2"), QStringLiteral("5"));
        editor.Image1->click();
        settleClosedWindows();
    };

    // Within the first grace period.
    add(QStringLiteral("Second"));
    QVERIFY(window.tmrStarted.isActive());
    QVERIFY(!window.blnAllowAlarm);

    // After it: the alarm waits again until the timer fires.
    window.graceOver();
    QVERIFY(window.blnAllowAlarm);
    add(QStringLiteral("Third"));
    QVERIFY(!window.blnAllowAlarm);
    QVERIFY(window.tmrStarted.isActive());
    QCOMPARE(window.tmrStarted.interval(), 65000);
    window.graceOver();
    QVERIFY(window.blnAllowAlarm);
    QVERIFY(!window.tmrStarted.isActive());
}

void TestGatewayEditor::editLoadsAndStoresTheSelectedSlot() {
    TestProgram program;
    storeGateways(program, 3);
    program->intGateClicked = 1;
    frmNewgateWay& editor = openEditor(program, true);
    QCOMPARE(editor.Label4->text(), QStringLiteral("Edit Server"));
    QCOMPARE(editor.txtGateWayName->text(), QStringLiteral("G1"));
    QCOMPARE(editor.txtGateWayIP->text(), QStringLiteral("10.0.0.1"));
    QCOMPARE(editor.txtGateWayPort->text(), QStringLiteral("7001"));

    // An edit tests neither the port nor the address.
    fill(editor, QStringLiteral("Core"), QStringLiteral("10"), QStringLiteral("80a"));
    editor.Image1->click();

    QCOMPARE(program.mon(SlotKey(GatewayField::GateWayName, 1)), QStringLiteral("Core"));
    QCOMPARE(program.mon(SlotKey(GatewayField::GateWayIP, 1)), QStringLiteral("10"));
    QCOMPARE(program.mon(SlotKey(GatewayField::GateWayPort, 1)), QStringLiteral("80a"));
    QCOMPARE(program.mon(MonKey::NoOfGateWays), QStringLiteral("3"));
    QCOMPARE(program.sayThis(), QStringLiteral("Server Core Updated"));
    QCOMPARE(program->gateWayWindow().lblGateWay[1]->text(), QStringLiteral("Core"));
    QVERIFY(editor.isHidden());
}

void TestGatewayEditor::editFollowsASelectionMadeMeanwhile() {
    TestProgram program;
    storeGateways(program, 3);
    program->intGateClicked = 0;
    frmNewgateWay& editor = openEditor(program, true);
    program->intGateClicked = 2;
    editor.txtGateWayName->setText(QStringLiteral("Moved"));
    editor.Image1->click();
    QCOMPARE(program.mon(SlotKey(GatewayField::GateWayName, 2)), QStringLiteral("Moved"));
    QCOMPARE(program.mon(SlotKey(GatewayField::GateWayName, 0)), QStringLiteral("G0"));
    QCOMPARE(program.mon(SlotKey(GatewayField::GateWayIP, 2)), QStringLiteral("10.0.0.0"));
}

void TestGatewayEditor::editWithAnEmptyFieldStoresNothing() {
    TestProgram program;
    storeGateways(program, 1);
    frmNewgateWay& editor = openEditor(program, true);
    editor.txtGateWayPort->clear();
    editor.txtGateWayName->setText(QStringLiteral("Changed"));
    editor.Image1->click();
    QCOMPARE(program.mon(SlotKey(GatewayField::GateWayName, 0)), QStringLiteral("G0"));
    QCOMPARE(program.sayThis(), QString());
    QVERIFY(editor.isHidden());
}

void TestGatewayEditor::cancelStoresNothing() {
    TestProgram program;
    storeGateways(program, 1);
    frmNewgateWay& editor = openEditor(program, false);
    fill(editor, QStringLiteral("Edge"), QStringLiteral("10.0.0.9"), QStringLiteral("5"));
    QPointer<frmNewgateWay> watch(&editor);
    editor.Image2->click();
    settleClosedWindows();
    QVERIFY(watch.isNull());
    QCOMPARE(program.mon(MonKey::NoOfGateWays), QStringLiteral("1"));
    // The next opening starts afresh.
    frmNewgateWay& again = openEditor(program, false);
    QVERIFY(again.txtGateWayName->text().isEmpty());
}

QTEST_MAIN(TestGatewayEditor)
#include "tst_gatewayeditor.moc"
