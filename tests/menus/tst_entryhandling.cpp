#include "MenuTestKit.h"
#include "core/DateTimeText.h"
#include "editors/frmNewServer.h"
#include "gateway/FrmGateWay.h"
#include "ui/ElidedLabel.h"
#include "ui/WindowStyle.h"
#include "web/frmMain.h"

#include <QLineEdit>
#include <QMenu>

using namespace tarvik;
using namespace tarvik::test;

// Acknowledge... and Pause Checks as the operator reaches them: from the entry menus, with
// what the labels, the status panel and the tray show.
class EntryHandlingTest final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        program = std::make_unique<TestProgram>();
        StartWith(*program, {QStringLiteral("A"), QStringLiteral("B")}, {QStringLiteral("G")});
    }
    void cleanup() { program.reset(); }

    // Acknowledge... is enabled only on a failing entry. With a reason, the failing
    // entry's label stays red with a mark, the panel says why, and with no other entry
    // keeping it going the alarm stops and the tray icon rests. A cancelled question or a
    // blank reason change nothing.
    void acknowledgeFromTheEntryMenu() {
        frmMain& main = (*program)->mainWindow();
        QAction& ack = MenuItem(*program, QStringLiteral("mnuServerAck"));
        RightClick(*program, ServerLabel(main, 0));
        QVERIFY(!ack.isEnabled());

        program->fakeHttp->results.insert(QStringLiteral("URL-B"),
                                          {true, QStringLiteral("ok"), {}});
        main.monitor().checkRound();
        QVERIFY(main.monitor().alarm().sounding());
        main.monitor().alarm().onTimer(Alarm::kPause);
        main.monitor().alarm().onTimer(Alarm::kFlash);
        QCOMPARE(program->tray->trayicon(), &main.imgIcon()[0]);
        main.monitor().alarm().onTimer(Alarm::kFlash);
        QCOMPARE(program->tray->trayicon(), &main.imgIcon()[1]);

        RightClick(*program, ServerLabel(main, 0), QStringLiteral("mnuServerAck"));
        QVERIFY(ack.isEnabled());
        QCOMPARE(program->dialogs->asked.size(), 1);
        QVERIFY(main.monitor().alarm().sounding());

        program->dialogs->texts.push_back(QStringLiteral(" \t "));
        RightClick(*program, ServerLabel(main, 0), QStringLiteral("mnuServerAck"));
        QCOMPARE(program->dialogs->shown.size(), 1);
        QVERIFY(main.monitor().alarm().sounding());

        program->dialogs->texts.push_back(QStringLiteral("power work in rack 2"));
        RightClick(*program, ServerLabel(main, 0), QStringLiteral("mnuServerAck"));
        QVERIFY(!main.monitor().alarm().sounding());
        QCOMPARE(program->tray->trayicon(), &main.imgIcon()[0]);
        auto* label = static_cast<ElidedLabel*>(ServerLabel(main, 0));
        QCOMPARE(Background(*label), kFailedRed);
        QCOMPARE(label->mark(), QStringLiteral("ACK"));
        QCOMPARE(static_cast<ElidedLabel*>(ServerLabel(main, 1))->mark(), QString());
        QVERIFY(program->logLines().last().endsWith(
            QStringLiteral("Acknowledged A: power work in rack 2")));

        main.lblServer_Click(0);
        main.tmrUpdater_Timer();
        const QString note = Child<QLabel>(main, QStringLiteral("Label1")).text();
        QCOMPARE(note, QStringLiteral("    Acknowledged %1: power work in rack 2")
                           .arg(DateTimeText(program->clock->now())));

        // Recovery ends it: the mark goes, the panel's note too.
        program->fakeHttp->results.insert(QStringLiteral("URL-A"),
                                          {true, QStringLiteral("ok"), {}});
        main.monitor().checkRound();
        QCOMPARE(label->mark(), QString());
        main.tmrUpdater_Timer();
        QCOMPARE(Child<QLabel>(main, QStringLiteral("Label1")).text(), QString());
    }

    // Editing an acknowledged entry ends its acknowledgement: the edited entry alarms afresh.
    void anEditedEntryLosesItsAcknowledgement() {
        frmMain& main = (*program)->mainWindow();
        main.monitor().checkRound();
        QVERIFY(main.monitor().handling().acknowledge(1, QStringLiteral("known")));
        RightClick(*program, ServerLabel(main, 1), QStringLiteral("mnuEdit"));
        Child<QLineEdit>((*program)->serverEditor(), QStringLiteral("txtMachineName"))
            .setText(QStringLiteral("B2"));
        (*program)->serverEditor().okClicked();
        QCOMPARE(program->mon(QStringLiteral("AckSince1")), QString());
        QCOMPARE(static_cast<ElidedLabel*>(ServerLabel(main, 1))->mark(), QString());
    }

    // Pause Checks greys the label, is captioned Resume Checks while paused, survives Reset
    // Alarms, and resuming brings the label back to black.
    void pauseAndResumeFromTheEntryMenu() {
        FrmGateWay& gateway = (*program)->gateWayWindow();
        QLabel* label = GatewayLabel(gateway, 0);
        RightClick(*program, label, QStringLiteral("mnuGatePause"));
        QCOMPARE(program->mon(QStringLiteral("GatePaused0")), QStringLiteral("1"));
        QCOMPARE(Background(*label), kPausedGrey);
        RightClick(*program, label);
        QCOMPARE(MenuItem(*program, QStringLiteral("mnuGatePause")).text(),
                 QStringLiteral("Resume Checks"));
        gateway.resetAlarmsClicked();
        QCOMPARE(Background(*label), kPausedGrey);
        gateway.lblGateWay_Click(0);
        gateway.tmrUpdater_Timer();
        QCOMPARE(Child<QLabel>(gateway, QStringLiteral("Label1")).text(),
                 QStringLiteral("    Checks paused"));

        RightClick(*program, label, QStringLiteral("mnuGatePause"));
        QCOMPARE(program->mon(QStringLiteral("GatePaused0")), QString());
        QCOMPARE(Background(*label), kLabelBlack);
        RightClick(*program, label);
        QCOMPARE(MenuItem(*program, QStringLiteral("mnuGatePause")).text(),
                 QStringLiteral("Pause Checks"));
        gateway.tmrUpdater_Timer();
        QCOMPARE(Child<QLabel>(gateway, QStringLiteral("Label1")).text(), QString());
    }

    // A paused entry is greyed from the start, as the file says.
    void pausedEntriesStartGrey() {
        program = std::make_unique<TestProgram>();
        program->setMon(SlotKey(ServerField::Paused, 1), QStringLiteral("1"));
        StartWith(*program, {QStringLiteral("A"), QStringLiteral("B")});
        frmMain& main = (*program)->mainWindow();
        QCOMPARE(Background(*ServerLabel(main, 1)), kPausedGrey);
        QCOMPARE(Background(*ServerLabel(main, 0)), kLabelBlack);
    }

private:
    std::unique_ptr<TestProgram> program;
};

QTEST_MAIN(EntryHandlingTest)
#include "tst_entryhandling.moc"
