/*
 * The tests drive the gateway window as a user would, by clicking its labels and firing its
 * timers, and then read back label texts, colours and timer states. Gateways and time stamps are
 * put into the store first, and the window derives its panel from them, the selected slot and the
 * program's clock. The selection lives in the shared program state, so a click and the later
 * refreshes work on the same slot. Some tests also reach the main window, because resetting the
 * alarms acts on both windows.
 */
#include "GatewayTestKit.h"
#include "core/DateTimeText.h"
#include "editors/frmNewgateWay.h"
#include "support/LayoutChecks.h"
#include "ui/Twips.h"
#include "ui/WindowStyle.h"
#include "web/frmMain.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace tarvik;
using namespace tarvik::test;

namespace {

// Fills slots 0 to 2 and leaves 3 to 7 without a gateway. The names differ so that a test can tell
// from the panel which slot it shows.
QList<GatewaySetting> threeGateways() {
    return {{QStringLiteral("Alpha"), QStringLiteral("10.0.0.1"), QStringLiteral("9")},
            {QStringLiteral("Beta"), QStringLiteral("10.0.0.2"), QStringLiteral("9")},
            {QStringLiteral("Gamma"), QStringLiteral("10.0.0.3"), QStringLiteral("9")}};
}

// Searches the application's top-level widgets, so it finds editors whoever opened them. Hidden
// ones are left out, since a closed dialog may still exist as an object. The pointers stay owned
// by the program.
QList<frmNewgateWay*> openEditors() {
    QList<frmNewgateWay*> open;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* editor = qobject_cast<frmNewgateWay*>(widget); editor && editor->isVisible()) {
            open.append(editor);
        }
    }
    return open;
}

// Records the name of every label whose colours change, in order.
class PaletteChanges final : public QObject {
public:
    // Keeps a reference to the caller's list, which must therefore outlive this object.
    explicit PaletteChanges(QStringList& changed) : changed_(changed) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Qt sends this event to a widget after its palette has changed, so the order of the
        // entries is the order of the colour changes.
        if (event->type() == QEvent::PaletteChange) {
            changed_ << watched->objectName();
        }
        // Returning false passes the event on, so the label still reacts to it as usual.
        return false;
    }

private:
    QStringList& changed_;
};

} // namespace

class TestGatewayWindow final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void captionsAndTooltips_data();
    void captionsAndTooltips();
    void controlsSitWhereTheyBelong();
    void clickingALabelSelectsItsGateway();
    void refreshBeforeAnyClick();
    void nextScanCountsDownAfterAProbe();
    void firstSecondAfterLoad();
    void damagedOutageStartShowsUnknown();
    void addNewServerOpensOneEditor();
    void resetAlarmsSilencesBothAlarms();
    void resetAlarmsBlackensItsOwnWindowFirst_data();
    void resetAlarmsBlackensItsOwnWindowFirst();
    void hideKeepsTheMachineryRunning();
};

// Each row names a label and its expected text, which for the Image labels is the tooltip. The
// comparison is exact, so the leading blanks of the captions count too.
void TestGatewayWindow::captionsAndTooltips_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("banner") << "lblScroll"
                            << "Tarvik GateWay Service Monitor";
    QTest::newRow("address") << "Label2"
                             << "    IP Address";
    QTest::newRow("checked") << "Label4"
                             << "    Last Checked";
    QTest::newRow("failed") << "Label6"
                            << "    Last Failed";
    QTest::newRow("down") << "Label8"
                          << "    Down Time";
    QTest::newRow("current") << "Label10"
                             << "    Current Time";
    QTest::newRow("next") << "Label11"
                          << "    Next Scan";
    QTest::newRow("bytes sent") << "Label12"
                                << "  Bytes Sent";
    QTest::newRow("bytes received") << "Label7"
                                    << "  Bytes Recieved";
    QTest::newRow("round trip") << "Label9"
                                << "  Time in m/s";
    QTest::newRow("filler 1") << "Label1"
                              << "";
    QTest::newRow("add") << "Image1"
                         << "Add New Server";
    QTest::newRow("reset") << "Image2"
                           << "Reset Alarms";
    QTest::newRow("ping") << "Image3"
                          << "Manual Ping";
    QTest::newRow("hide") << "Image4"
                          << "Hide";
}

void TestGatewayWindow::captionsAndTooltips() {
    QFETCH(QString, name);
    QFETCH(QString, text);
    TestProgram program;
    FrmGateWay& window = QuietGatewayWindow(program);
    auto* label = window.findChild<QLabel*>(name);
    QVERIFY(label);
    if (name.startsWith(QStringLiteral("Image"))) {
        QCOMPARE(label->toolTip(), text);
        // A picture that failed to load would leave a null pixmap behind a correct tooltip, so
        // both are checked.
        QVERIFY(!label->pixmap().isNull());
    } else {
        QCOMPARE(label->text(), text);
    }
}

// What a person sees of the layout: the window at its size, nothing reaching out of it or
// covering anything else, every text seen whole, the grid in two rows of four with each
// slot above its pair, each status caption beside its value, and the button bar in a row.
void TestGatewayWindow::controlsSitWhereTheyBelong() {
    TestProgram program;
    StoreGateways(program, threeGateways());
    FrmGateWay& window = QuietGatewayWindow(program);
    // Selecting slot 1 fills the panel first, so that the fit of the texts is measured with real
    // values in the labels.
    window.lblGateWay_Click(1);
    for (int slot = 3; slot < 8; ++slot) {
        GatewayLabel(window, slot)->setVisible(true); // as with eight gateways
    }
    // There are 1440 twips to an inch, so at 96 dots per inch one pixel is 15 twips and the window
    // measures 619 by 413.
    QCOMPARE(window.size(), TwipsRect(0, 0, 9285, 6195).size());
    QCOMPARE(Background(window), kWindowColour);
    // Comparing with an empty list, rather than testing a flag, makes a failure print the
    // offending entries.
    QCOMPARE(Outside(window), QStringList());
    QCOMPARE(Overlaps(window), QStringList());
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (label->objectName() != QStringLiteral("lblScroll")) {
            // The text is measured against the contents rectangle, since a frame or margin takes
            // room away from it.
            QVERIFY2(TextFits(label->font(), label->text(), label->contentsRect().size()),
                     qPrintable(label->objectName()));
        }
    }

    // Even slots form the upper row and odd ones the lower: column 1 holds slot 2 above slot 3.
    for (int column = 0; column < 4; ++column) {
        const QRect top = GatewayLabel(window, 2 * column)->geometry();
        const QRect below = GatewayLabel(window, 2 * column + 1)->geometry();
        QCOMPARE(below.left(), top.left());
        QVERIFY(below.top() > top.bottom());
        // The first column has no left neighbour; for it the index would be -2.
        if (column > 0) {
            QVERIFY(top.left() > GatewayLabel(window, 2 * column - 2)->geometry().right());
        }
    }

    const QList<std::pair<const char*, const char*>> rows = {
        {"    IP Address", "lblIP"},
        {"    Last Checked", "lblChecked"},
        {"    Last Failed", "lblLastFail"},
        {"    Down Time", "lblDownTime"},
        {"    Current Time", "lblCurrentTime"},
        {"    Next Scan", "lblNextCheck"},
        {"  Bytes Sent", "lblBytesSent"},
        {"  Bytes Recieved", "lblBytesRecieved"},
        {"  Time in m/s", "lblTimeMS"}};
    for (const auto& [caption, value] : rows) {
        // The caption is looked up by the text it shows, so the check ties what the user reads to
        // the value label beside it.
        const QLabel* shown = LabelShowing(window, QString::fromLatin1(caption));
        // Must come before the next check, which dereferences the pointer. The caption is passed
        // along to tell which row failed.
        QVERIFY2(shown != nullptr, caption);
        QVERIFY2(BesideOnTheRight(*shown, *Label(window, QString::fromLatin1(value))), caption);
    }
    // QRect counts its bottom row as part of the rectangle, so a value below the top of lblIP
    // means that the two do not share a row.
    QVERIFY(Label(window, QStringLiteral("lblMName"))->geometry().bottom() <=
            Label(window, QStringLiteral("lblIP"))->geometry().top());
    QCOMPARE(Label(window, QStringLiteral("lblMName"))->text(), QStringLiteral("Beta"));

    const QList<QWidget*> bar = {
        Label(window, QStringLiteral("Image1")), Label(window, QStringLiteral("Image2")),
        Edit(window, QStringLiteral("txtPingThis")), Label(window, QStringLiteral("Image3")),
        Label(window, QStringLiteral("Image4"))};
    for (int i = 1; i < bar.size(); ++i) {
        // Each control is compared with the one before it, so the four checks together fix the
        // order of all five.
        QVERIFY2(BesideOnTheRight(*bar[i - 1], *bar[i]), qPrintable(bar[i]->objectName()));
    }
    QCOMPARE(bar[3]->size(), bar[0]->size());
    QCOMPARE(Background(*Label(window, QStringLiteral("lblIP"))), kLabelBlack);
    QCOMPARE(Label(window, QStringLiteral("lblIP"))->palette().color(QPalette::WindowText),
             kLabelYellow);
}

void TestGatewayWindow::clickingALabelSelectsItsGateway() {
    TestProgram program;
    StoreGateways(program, threeGateways());
    program.setMon(SlotKey(GatewayField::LGateSend, 1), QStringLiteral("14/03/2026 09:59:00"));
    program.setMon(SlotKey(GatewayField::LGateFail, 1), QStringLiteral("14/03/2026 09:58:00"));
    // The clock stands at 10:00:00, so this outage has lasted 125 seconds, which the panel shows
    // as 2:5, minutes and seconds without leading zeros.
    program.setMon(SlotKey(GatewayField::GateDownSince, 1), QStringLiteral("14/03/2026 09:57:55"));
    FrmGateWay& window = QuietGatewayWindow(program);
    // Asks for isHidden because isVisible would also be false while the window itself is not
    // shown.
    QVERIFY(!GatewayLabel(window, 1)->isHidden());

    QTest::mouseClick(GatewayLabel(window, 1), Qt::LeftButton);

    QCOMPARE(program->state().intGateClicked, qint16(1));
    QCOMPARE(Label(window, QStringLiteral("lblMName"))->text(), QStringLiteral("Beta"));
    QCOMPARE(Label(window, QStringLiteral("lblIP"))->text(), QStringLiteral("10.0.0.2"));
    QCOMPARE(Label(window, QStringLiteral("lblChecked"))->text(),
             QStringLiteral("14/03/2026 09:59:00"));
    QCOMPARE(Label(window, QStringLiteral("lblLastFail"))->text(),
             QStringLiteral("14/03/2026 09:58:00"));
    QCOMPARE(Label(window, QStringLiteral("lblDownTime"))->text(), QStringLiteral("2:5"));

    // The right button selects for the entry menu without filling the panel.
    QTest::mouseClick(GatewayLabel(window, 2), Qt::RightButton);
    // The selection has moved to slot 2 while the panel still shows Beta from slot 1, so the two
    // can differ until the next left click.
    QCOMPARE(program->state().intGateClicked, qint16(2));
    QCOMPARE(Label(window, QStringLiteral("lblMName"))->text(), QStringLiteral("Beta"));
    // Slot 0 has no outage start in the store, so the down time must change from 2:5 to None and
    // not keep the old value.
    QTest::mouseClick(GatewayLabel(window, 0), Qt::LeftButton);
    QCOMPARE(Label(window, QStringLiteral("lblDownTime"))->text(), QStringLiteral("None"));
    QCOMPARE(program->state().intGateClicked, qint16(0));
}

// Nothing is stored and nothing was clicked, so the refresh has to cope with a slot that has
// neither a gateway nor time stamps.
void TestGatewayWindow::refreshBeforeAnyClick() {
    TestProgram program;
    FrmGateWay& window = QuietGatewayWindow(program);
    program.clock->set(QDateTime(QDate(2026, 3, 14), QTime(17, 5, 9)));
    window.tmrUpdater_Timer();
    QCOMPARE(Label(window, QStringLiteral("lblDownTime"))->text(), QStringLiteral("None"));
    // The time of day keeps its leading zeros, unlike the down time.
    QCOMPARE(Label(window, QStringLiteral("lblCurrentTime"))->text(), QStringLiteral("17:05:09"));
    // Without a stamp of the last probe there is nothing to count down from.
    QCOMPARE(Label(window, QStringLiteral("lblNextCheck"))->text(), QStringLiteral("Unknown"));
}

// The countdown is the timer's interval less the time since the selected slot was last probed, so
// a round has to be sent first to provide both.
void TestGatewayWindow::nextScanCountsDownAfterAProbe() {
    TestProgram program;
    UdpPeer peer;
    StoreGateways(program, {{QStringLiteral("A"), QStringLiteral("127.0.0.1"), peer.portText()},
                            {QStringLiteral("B"), QStringLiteral("127.0.0.1"), peer.portText()}});
    FrmGateWay& window = QuietGatewayWindow(program);
    // Sets the selection directly, which is enough for the refresh; no click on the label is
    // needed.
    program->state().intGateClicked = 1;
    window.monitor().sendRound();

    FireTimer(Timer(window, QStringLiteral("tmrUpdater")));
    // No time has passed since the round, so the full 60 seconds remain.
    QCOMPARE(Label(window, QStringLiteral("lblNextCheck"))->text(), QStringLiteral("60"));
    program.clock->advance(1);
    FireTimer(Timer(window, QStringLiteral("tmrUpdater")));
    QCOMPARE(Label(window, QStringLiteral("lblNextCheck"))->text(), QStringLiteral("59"));
    program.clock->advance(59);
    FireTimer(Timer(window, QStringLiteral("tmrUpdater")));
    // After 1 and 59 seconds the whole interval is used up, and zero still counts as a valid
    // value.
    QCOMPARE(Label(window, QStringLiteral("lblNextCheck"))->text(), QStringLiteral("0"));
    program.clock->advance(1);
    FireTimer(Timer(window, QStringLiteral("tmrUpdater")));
    // At 61 seconds the result would be -1. A probe that is overdue is shown as unknown and not as
    // a negative number.
    QCOMPARE(Label(window, QStringLiteral("lblNextCheck"))->text(), QStringLiteral("Unknown"));
}

void TestGatewayWindow::firstSecondAfterLoad() {
    TestProgram program;
    StoreGateways(program, threeGateways());
    // A probe of an earlier run, five seconds before this load.
    program.setMon(SlotKey(GatewayField::LGateSend, 0), QStringLiteral("14/03/2026 09:59:55"));
    FrmGateWay& window = QuietGatewayWindow(program);
    // After loading, the timer first runs with one second instead of sixty. The stored probe is
    // five seconds old, so the countdown would be 1 - 5 = -4 and the panel must say Unknown.
    QCOMPARE(Timer(window.monitor(), QStringLiteral("TmrCheckGateWays")).interval(), 1000);
    window.tmrUpdater_Timer();
    QCOMPARE(Label(window, QStringLiteral("lblNextCheck"))->text(), QStringLiteral("Unknown"));
}

// A damaged outage start shows as an unknown down time; the rest of the panel goes on.
void TestGatewayWindow::damagedOutageStartShowsUnknown() {
    TestProgram program;
    StoreGateways(program, threeGateways());
    program.setMon(SlotKey(GatewayField::GateDownSince, 0), QStringLiteral("damaged"));
    // A valid probe stamp sits beside the damaged outage start, so the countdown can prove that
    // the refresh went on past the bad value.
    program.setMon(SlotKey(GatewayField::LGateSend, 0), DateTimeText(program.clock->now()));
    FrmGateWay& window = QuietGatewayWindow(program);
    // Sets the interval that a round would set, so that 60 seconds can be shown without sending
    // one.
    Timer(window.monitor(), QStringLiteral("TmrCheckGateWays")).setInterval(60000);

    window.tmrUpdater_Timer();
    QCOMPARE(Label(window, QStringLiteral("lblDownTime"))->text(), QStringLiteral("Unknown"));
    QCOMPARE(Label(window, QStringLiteral("lblCurrentTime"))->text(), QStringLiteral("10:00:00"));
    QCOMPARE(Label(window, QStringLiteral("lblNextCheck"))->text(), QStringLiteral("60"));

    // Visiting slot 1, which has no outage, replaces the old text first. The Unknown below must
    // then come from the click on slot 0 and cannot be left over from the refresh.
    QTest::mouseClick(GatewayLabel(window, 1), Qt::LeftButton);
    QTest::mouseClick(GatewayLabel(window, 0), Qt::LeftButton);
    QCOMPARE(Label(window, QStringLiteral("lblDownTime"))->text(), QStringLiteral("Unknown"));
}

void TestGatewayWindow::addNewServerOpensOneEditor() {
    TestProgram program;
    FrmGateWay& window = QuietGatewayWindow(program);
    // Starts in edit mode so that the click has something to clear; adding a gateway must not be
    // taken for editing one.
    program->state().blnEditMode = true;

    QTest::mouseClick(Label(window, QStringLiteral("Image1")), Qt::LeftButton);
    QVERIFY(!program->state().blnEditMode);
    QList<frmNewgateWay*> open = openEditors();
    QCOMPARE(open.size(), 1);
    QCOMPARE(Label(*open.first(), QStringLiteral("Label4"))->text(),
             QStringLiteral("Add New Server"));
    // The typed text serves as a marker: a dialog built or filled anew would lose it.
    Edit(*open.first(), QStringLiteral("txtGateWayName"))->setText(QStringLiteral("typed"));

    // A second opening raises the same dialog and leaves what was typed.
    QTest::mouseClick(Label(window, QStringLiteral("Image1")), Qt::LeftButton);
    // Compares pointers, so the second click must have led to the very same dialog and opened no
    // other.
    QCOMPARE(openEditors(), open);
    QCOMPARE(Edit(*open.first(), QStringLiteral("txtGateWayName"))->text(),
             QStringLiteral("typed"));
}

// Brings both windows into an alarm state, resets from the gateway window and checks that
// everything is quiet while the record of the outage remains.
void TestGatewayWindow::resetAlarmsSilencesBothAlarms() {
    TestProgram program;
    StoreGateways(program, threeGateways());
    FrmGateWay& window = QuietGatewayWindow(program);
    frmMain& main = program->mainWindow();
    // None of the three gateways has answered, so the evaluation turns slot 2 red and gives the
    // reset a real failure to clear.
    EvaluateRound(window);
    QCOMPARE(Background(*GatewayLabel(window, 2)), kFailedRed);
    // The server side is put into its alarm state by hand: a red label here, then a running alert
    // timer and the other tray icon.
    SetBackground(*ServerLabel(main, 0), kFailedRed);
    Timer(main.monitor(), QStringLiteral("tmrAlert1")).start();
    Timer(window.monitor(), QStringLiteral("tmrAlert22")).start();
    // The icon is set and later compared by address, so the reset must choose entry 0 of this same
    // list and not an equal picture from elsewhere.
    program.tray->setTrayicon(&main.imgIcon()[1]);
    // Remembered because a reset only silences the alarm: the outage goes on, and its start must
    // still be there for the down time.
    const QString downSince = program.mon(SlotKey(GatewayField::GateDownSince, 2));

    QTest::mouseClick(Label(window, QStringLiteral("Image2")), Qt::LeftButton);

    // Each monitor has its own alarm with timers 0 to 2, and the one button has to stop them in
    // both windows.
    for (int index = 0; index < 3; ++index) {
        QVERIFY(!window.monitor().alarm().timer(index).isActive());
        QVERIFY(!main.monitor().alarm().timer(index).isActive());
    }
    for (int slot = 0; slot < 8; ++slot) {
        QCOMPARE(Background(*GatewayLabel(window, slot)), kLabelBlack);
    }
    QCOMPARE(Background(*ServerLabel(main, 0)), kLabelBlack);
    QCOMPARE(program.tray->trayicon(), &main.imgIcon()[0]);
    QCOMPARE(program.mon(SlotKey(GatewayField::GateDownSince, 2)), downSince);
}

void TestGatewayWindow::resetAlarmsBlackensItsOwnWindowFirst_data() {
    QTest::addColumn<bool>("fromGateway");
    QTest::newRow("gateway window: gateways, then servers") << true;
    QTest::newRow("main window: servers, then gateways") << false;
}

// The labels turn black one window after the other, the window whose button was pressed
// first: the order in which their colour changes arrive.
void TestGatewayWindow::resetAlarmsBlackensItsOwnWindowFirst() {
    QFETCH(bool, fromGateway);
    TestProgram program;
    FrmGateWay& window = QuietGatewayWindow(program);
    frmMain& main = program->mainWindow();
    QStringList changed;
    // Declared after the list and the program, so it is destroyed before them and never writes
    // into a list that is gone. Qt drops an event filter when the filter object is destroyed.
    PaletteChanges changes(changed);
    for (int slot = 0; slot < 8; ++slot) {
        for (QLabel* label : {GatewayLabel(window, slot), ServerLabel(main, slot)}) {
            // The label turns red before the filter is installed, so this change is not recorded.
            // It also has to differ from black, since setting an equal palette would bring no
            // event.
            SetBackground(*label, kFailedRed);
            label->installEventFilter(&changes);
        }
    }

    // Both windows name their reset button Image2. The casts give the two branches a common type,
    // as the window classes differ.
    QTest::mouseClick(
        Label(fromGateway ? static_cast<QWidget&>(window) : static_cast<QWidget&>(main),
              QStringLiteral("Image2")),
        Qt::LeftButton);

    // Eight labels in each window, each changing once. A label painted twice would add an entry
    // and spoil the split at 8 below.
    QCOMPARE(changed.size(), 16);
    const QString first = fromGateway ? QStringLiteral("lblGateWay") : QStringLiteral("lblServer");
    for (int index = 0; index < 16; ++index) {
        // Works in both directions: entries 0 to 7 must carry the prefix of the window that was
        // clicked, and entries 8 to 15 must not.
        QCOMPARE(changed[index].startsWith(first), index < 8);
    }
}

void TestGatewayWindow::hideKeepsTheMachineryRunning() {
    TestProgram program;
    FrmGateWay& window = program->gateWayWindow();
    // The window has to be visible first, or finding it hidden after the click would prove
    // nothing.
    window.show();
    QTest::mouseClick(Label(window, QStringLiteral("Image4")), Qt::LeftButton);
    QVERIFY(window.isHidden());
    // These two timers belong to the monitor and not to the window's display, so probing has to go
    // on while nobody is looking.
    QVERIFY(Timer(window.monitor(), QStringLiteral("TmrCheckGateWays")).isActive());
    QVERIFY(Timer(window.monitor(), QStringLiteral("tmrStarted")).isActive());
    // Hiding must not unload the window, since its monitor would then be gone as well.
    QVERIFY(program->gateWayLoaded());
    // Only the status panel, which nobody sees now, rests.
    QVERIFY(!Timer(window, QStringLiteral("tmrUpdater")).isActive());
}

// The tests create widgets, which need a QApplication; this macro sets one up when Qt Widgets is
// in use and then runs the slots.
QTEST_MAIN(TestGatewayWindow)
#include "tst_gatewaywindow.moc"
