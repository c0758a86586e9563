/*
 * Drives the dialog that adds and edits gateways with clicks and typed text, and checks what it
 * leaves behind in the settings, the shared state, the gateway window and the recorded dialogs.
 * Each dialog test builds a TestProgram of its own; where it needs gateways, it stores them before
 * it asks for a window. The editor is then opened in add or edit mode and closed with OK or
 * cancel, and its deferred deletion is carried out before the test asks whether it is still
 * loaded. The rules for acceptable input are also tested alone, without a window.
 */
#include "app/Program.h"
#include "core/EntryKeys.h"
#include "editors/GatewayEntryChecks.h"
#include "editors/frmNewgateWay.h"
#include "gateway/FrmGateWay.h"
#include "support/Children.h"
#include "support/FireTimer.h"
#include "support/TestProgram.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace tarvik;
using namespace tarvik::test;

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
    // The mode travels in the shared state, so the flag must be set before the editor is shown.
    // The add branch sets nothing and leaves the mode to the button's own click handler.
    if (editMode) {
        program->state().blnEditMode = true;
        ShowEditor(*program, EntryKind::Gateway);
    } else {
        QTest::mouseClick(Label(program->gateWayWindow(), QStringLiteral("Image1")),
                          Qt::LeftButton);
    }
    // The reference is good only while the editor stays open; after clickOk a test asks for the
    // editor anew.
    return program->gatewayEditor();
}

// Replaces the text of all three fields, so whatever the editor loaded before does not matter.
void fill(frmNewgateWay& editor, const QString& name, const QString& address, const QString& port) {
    Edit(editor, QStringLiteral("txtGateWayName"))->setText(name);
    Edit(editor, QStringLiteral("txtGateWayIP"))->setText(address);
    Edit(editor, QStringLiteral("txtGateWayPort"))->setText(port);
}

// Deferred deletions wait for an event loop, and the tests do not return to one between a click
// and their checks. Delivering them here, for all objects, makes editorLoaded tell the state after
// the close.
void settleClosedWindows() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// OK does not always close the editor: with a full grid it is still open when this returns.
void clickOk(TestProgram& program) {
    // This Image1 is the editor's OK; the gateway window has an Image1 of its own, which
    // openEditor clicks to add.
    QTest::mouseClick(Label(program->gatewayEditor(), QStringLiteral("Image1")), Qt::LeftButton);
    settleClosedWindows();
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

// Each row gives one input and the answers expected from the add check and the edit check. Both
// refuse an empty field; only the add check also wants a port that reads as a number and an
// address with a dot.
void TestGatewayEditor::addChecks_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("addable");
    QTest::addColumn<bool>("editable");
    const QString n = QStringLiteral("Gate");
    const QString a = QStringLiteral("10.0.0.7");
    QTest::newRow("plain") << n << a << "5000" << true << true;
    // There is no range check: negative, fractional and too large numbers pass, and so do blanks
    // around the digits.
    for (const char* port : {"80", "0", "-1", "70000", "1.5", " 80 "}) {
        QTest::addRow("port %s", port) << n << a << QString::fromLatin1(port) << true << true;
    }
    QTest::newRow("port 80a") << n << a << "80a" << false << true;
    QTest::newRow("port letters") << n << a << "port" << false << true;
    QTest::newRow("port empty") << n << a << "" << false << false;
    // A dot is enough, the address need not be numeric: gate.example passes where 10 does not.
    QTest::newRow("host name with a dot") << n << "gate.example"
                                          << "5" << true << true;
    QTest::newRow("no dot") << n << "10"
                            << "5" << false << true;
    QTest::newRow("address empty") << n << ""
                                   << "5" << false << false;
    QTest::newRow("name empty") << "" << a << "5" << false << false;
    // The name is tested as typed, without trimming, so two blanks are not empty.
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
    QCOMPARE(Label(editor, QStringLiteral("Label4"))->text(), QStringLiteral("Add New Server"));
    QCOMPARE(Label(editor, QStringLiteral("Label2"))->text(), QStringLiteral("Server Name"));
    QCOMPARE(Label(editor, QStringLiteral("Label1"))->text(), QStringLiteral("Server IP"));
    QCOMPARE(Label(editor, QStringLiteral("Label3"))->text(), QStringLiteral("UDP Port"));
    QVERIFY(Edit(editor, QStringLiteral("txtGateWayName"))->text().isEmpty());
    QVERIFY(editor.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(editor.isVisible());
    // The gateway window stays usable while the editor is open; editFollowsASelectionMadeMeanwhile
    // relies on this.
    QVERIFY(!editor.isModal());
    QVERIFY(Label(editor, QStringLiteral("Image1"))->x() >
            Label(editor, QStringLiteral("Image2"))->x()); // OK on the right
    // Opened with the button, the editor must find edit mode off, or OK would write over a slot
    // instead of adding one.
    QVERIFY(!program->state().blnEditMode);
}

// Slots count from 0, so with two gateways stored the new one goes to slot 2, the old count, and
// the count becomes 3. The stored count, the one in the state and the window's label must all
// follow. Unlike an edit, an add says nothing.
void TestGatewayEditor::addStoresTheNextSlot() {
    TestProgram program;
    storeGateways(program, 2);
    fill(openEditor(program, false), QStringLiteral("Edge"), QStringLiteral("192.0.2.9"),
         QStringLiteral("4000"));

    clickOk(program);

    QCOMPARE(program.mon(SlotKey(GatewayField::GateWayName, 2)), QStringLiteral("Edge"));
    QCOMPARE(program.mon(SlotKey(GatewayField::GateWayIP, 2)), QStringLiteral("192.0.2.9"));
    QCOMPARE(program.mon(SlotKey(GatewayField::GateWayPort, 2)), QStringLiteral("4000"));
    QCOMPARE(program.mon(MonKey::NoOfGateWays), QStringLiteral("3"));
    QCOMPARE(program->state().intGateCount, qint16(3));
    FrmGateWay& window = program->gateWayWindow();
    QVERIFY(!GatewayLabel(window, 2)->isHidden());
    QCOMPARE(GatewayLabel(window, 2)->text(), QStringLiteral("Edge"));
    QVERIFY(!program->editorLoaded(EntryKind::Gateway));
    QVERIFY(program.dialogs->shown.isEmpty());
    QCOMPARE(program.sayThis(), QString());
}

// The address would pass, but the port 80a is no number. The editor closes as if all were well,
// with no dialog, and both counts stay at 1.
void TestGatewayEditor::refusedAddClosesSilently() {
    TestProgram program;
    storeGateways(program, 1);
    FrmGateWay& window = program->gateWayWindow();
    // Ended beforehand so that alarms are allowed. A successful add would start the period again,
    // so alarms still allowed at the end show that the refused one left it alone.
    window.monitor().endGracePeriod();
    fill(openEditor(program, false), QStringLiteral("Edge"), QStringLiteral("10.0.0.9"),
         QStringLiteral("80a"));

    clickOk(program);

    QVERIFY(!program->editorLoaded(EntryKind::Gateway));
    QCOMPARE(program.mon(SlotKey(GatewayField::GateWayName, 1)), QString());
    QCOMPARE(program.mon(MonKey::NoOfGateWays), QStringLiteral("1"));
    QCOMPARE(program->state().intGateCount, qint16(1));
    QVERIFY(window.monitor().blnAllowAlarm());
    QVERIFY(program.dialogs->shown.isEmpty());
}

// The upper edge of the grid: with seven stored, the add takes slot 7, the last, and the count
// reaches 8.
void TestGatewayEditor::eighthGatewayLandsInSlotSeven() {
    TestProgram program;
    storeGateways(program, 7);
    fill(openEditor(program, false), QStringLiteral("Last"), QStringLiteral("10.0.0.8"),
         QStringLiteral("1"));
    clickOk(program);
    QCOMPARE(program.mon(SlotKey(GatewayField::GateWayName, 7)), QStringLiteral("Last"));
    QCOMPARE(program.mon(MonKey::NoOfGateWays), QStringLiteral("8"));
    QVERIFY(!GatewayLabel(program->gateWayWindow(), 7)->isHidden());
}

// With all eight slots taken, OK shows a message and keeps the editor open, whereas input that
// fails the check closes it silently.
void TestGatewayEditor::fullGridRefusesAndStaysOpen() {
    TestProgram program;
    storeGateways(program, 8);
    fill(openEditor(program, false), QStringLiteral("Ninth"), QStringLiteral("10.0.0.9"),
         QStringLiteral("1"));

    clickOk(program);

    QCOMPARE(program.dialogs->shown.size(), 1);
    const auto& shown = program.dialogs->shown.first();
    QCOMPARE(shown.text, QStringLiteral("No more servers"));
    QCOMPARE(shown.title, QStringLiteral("Too many Servers"));
    QCOMPARE(shown.buttons, DialogButtons::Ok);
    QCOMPARE(shown.icon, DialogIcon::None);
    QVERIFY(program->editorLoaded(EntryKind::Gateway));
    QVERIFY(program->gatewayEditor().isVisible());
    QCOMPARE(program.mon(MonKey::NoOfGateWays), QStringLiteral("8"));
    // Slot 8 is where a ninth gateway would have gone; it must stay unwritten.
    QCOMPARE(program.mon(SlotKey(GatewayField::GateWayName, 8)), QString());

    // Closed with cancel; editing one of eight works as with fewer.
    QTest::mouseClick(Label(program->gatewayEditor(), QStringLiteral("Image2")), Qt::LeftButton);
    settleClosedWindows();
    QVERIFY(!program->editorLoaded(EntryKind::Gateway));
    // Selects the last slot directly in the state, without a click on its label.
    program->state().intGateClicked = 7;
    Edit(openEditor(program, true), QStringLiteral("txtGateWayName"))
        ->setText(QStringLiteral("Renamed"));
    clickOk(program);
    QCOMPARE(program.mon(SlotKey(GatewayField::GateWayName, 7)), QStringLiteral("Renamed"));
}

// A new gateway gets time to answer before alarms count: each accepted add holds them back until
// tmrStarted fires. The test adds once while the period runs and once after it has ended.
void TestGatewayEditor::addRestartsTheGracePeriod() {
    TestProgram program;
    storeGateways(program, 1);
    FrmGateWay& window = program->gateWayWindow();
    auto add = [&program](const QString& name) {
        fill(openEditor(program, false), name, QStringLiteral("10.0.0.2"), QStringLiteral("5"));
        clickOk(program);
    };

    // Within the first grace period.
    add(QStringLiteral("Second"));
    QVERIFY(Timer(window.monitor(), QStringLiteral("tmrStarted")).isActive());
    QVERIFY(!window.monitor().blnAllowAlarm());

    // After it: the alarm waits again until the timer fires.
    FireTimer(Timer(window.monitor(), QStringLiteral("tmrStarted")));
    QVERIFY(window.monitor().blnAllowAlarm());
    QVERIFY(!Timer(window.monitor(), QStringLiteral("tmrStarted")).isActive());
    add(QStringLiteral("Third"));
    QVERIFY(!window.monitor().blnAllowAlarm());
    QVERIFY(Timer(window.monitor(), QStringLiteral("tmrStarted")).isActive());
    // The whole period runs again, 65000 ms, not a shorter rest.
    QCOMPARE(Timer(window.monitor(), QStringLiteral("tmrStarted")).interval(), 65000);
    FireTimer(Timer(window.monitor(), QStringLiteral("tmrStarted")));
    QVERIFY(window.monitor().blnAllowAlarm());
}

void TestGatewayEditor::editLoadsAndStoresTheSelectedSlot() {
    TestProgram program;
    storeGateways(program, 3);
    // The click on the label selects slot 1, which the editor then loads; the selection has to
    // come before the opening.
    QTest::mouseClick(GatewayLabel(program->gateWayWindow(), 1), Qt::LeftButton);
    frmNewgateWay& editor = openEditor(program, true);
    QCOMPARE(Label(editor, QStringLiteral("Label4"))->text(), QStringLiteral("Edit Server"));
    QCOMPARE(Edit(editor, QStringLiteral("txtGateWayName"))->text(), QStringLiteral("G1"));
    QCOMPARE(Edit(editor, QStringLiteral("txtGateWayIP"))->text(), QStringLiteral("10.0.0.1"));
    QCOMPARE(Edit(editor, QStringLiteral("txtGateWayPort"))->text(), QStringLiteral("7001"));

    // An edit tests neither the port nor the address.
    fill(editor, QStringLiteral("Core"), QStringLiteral("10"), QStringLiteral("80a"));
    clickOk(program);

    QCOMPARE(program.mon(SlotKey(GatewayField::GateWayName, 1)), QStringLiteral("Core"));
    QCOMPARE(program.mon(SlotKey(GatewayField::GateWayIP, 1)), QStringLiteral("10"));
    QCOMPARE(program.mon(SlotKey(GatewayField::GateWayPort, 1)), QStringLiteral("80a"));
    // An edit writes over its slot, so the count stays at 3.
    QCOMPARE(program.mon(MonKey::NoOfGateWays), QStringLiteral("3"));
    // The message carries the new name, not the G1 that was loaded.
    QCOMPARE(program.sayThis(), QStringLiteral("Server Core Updated"));
    QCOMPARE(GatewayLabel(program->gateWayWindow(), 1)->text(), QStringLiteral("Core"));
    QVERIFY(!program->editorLoaded(EntryKind::Gateway));
}

// The slot and the mode are read again at OK: a selection made while the dialog stands open
// is the one written, and a second opening only raises the dialog, as it stands.
void TestGatewayEditor::editFollowsASelectionMadeMeanwhile() {
    TestProgram program;
    storeGateways(program, 3);
    // No label has been clicked yet, so the editor loads slot 0.
    frmNewgateWay& editor = openEditor(program, true);
    QTest::mouseClick(GatewayLabel(program->gateWayWindow(), 2), Qt::LeftButton);
    Edit(editor, QStringLiteral("txtGateWayName"))->setText(QStringLiteral("Moved"));
    // The same address proves that no second editor was made; the text typed before must also
    // still be there.
    QCOMPARE(&openEditor(program, true), &editor);
    QCOMPARE(Edit(editor, QStringLiteral("txtGateWayName"))->text(), QStringLiteral("Moved"));
    clickOk(program);
    QCOMPARE(program.mon(SlotKey(GatewayField::GateWayName, 2)), QStringLiteral("Moved"));
    QCOMPARE(program.mon(SlotKey(GatewayField::GateWayName, 0)), QStringLiteral("G0"));
    QCOMPARE(program.mon(SlotKey(GatewayField::GateWayIP, 2)), QStringLiteral("10.0.0.0"));
}

// One empty field refuses the whole edit: the changed name is not stored either. The editor still
// closes, and no update is spoken.
void TestGatewayEditor::editWithAnEmptyFieldStoresNothing() {
    TestProgram program;
    storeGateways(program, 1);
    frmNewgateWay& editor = openEditor(program, true);
    Edit(editor, QStringLiteral("txtGateWayPort"))->clear();
    Edit(editor, QStringLiteral("txtGateWayName"))->setText(QStringLiteral("Changed"));
    clickOk(program);
    QCOMPARE(program.mon(SlotKey(GatewayField::GateWayName, 0)), QStringLiteral("G0"));
    QCOMPARE(program.sayThis(), QString());
    QVERIFY(!program->editorLoaded(EntryKind::Gateway));
}

// The input would pass the add check, so only the cancel button keeps it from being stored.
void TestGatewayEditor::cancelStoresNothing() {
    TestProgram program;
    storeGateways(program, 1);
    fill(openEditor(program, false), QStringLiteral("Edge"), QStringLiteral("10.0.0.9"),
         QStringLiteral("5"));
    QTest::mouseClick(Label(program->gatewayEditor(), QStringLiteral("Image2")), Qt::LeftButton);
    settleClosedWindows();
    QVERIFY(!program->editorLoaded(EntryKind::Gateway));
    QCOMPARE(program.mon(MonKey::NoOfGateWays), QStringLiteral("1"));
    // The next opening starts afresh.
    QVERIFY(Edit(openEditor(program, false), QStringLiteral("txtGateWayName"))->text().isEmpty());
}

// The windows under test live in this process, so a full application with widgets is needed.
QTEST_MAIN(TestGatewayEditor)
#include "tst_gatewayeditor.moc"
