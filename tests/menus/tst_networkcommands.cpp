#include "MenuTestKit.h"
#include "commands/RemoteShutdown.h"
#include "core/platform/ProcessLauncher.h"
#include "gateway/FrmGateWay.h"
#include "web/frmMain.h"

#include <QFile>
#include <QLineEdit>
#include <memory>

using namespace tarvik;
using namespace tarvik::test;

namespace {

const QString kMessage = QStringLiteral("This server shutdown was bought to you curtosy of Tarvik");

QStringList RebootArguments(const QString& host) {
    return {QStringLiteral("\\\\") + host, QStringLiteral("/R"), QStringLiteral("/T:10"), kMessage,
            QStringLiteral("/C"),          QStringLiteral("/Y")};
}
QStringList HaltArguments(const QString& host) {
    return {QStringLiteral("\\\\") + host, QStringLiteral("/T:10"), kMessage, QStringLiteral("/C"),
            QStringLiteral("/Y")};
}
QStringList AbortArguments(const QString& host) {
    return {QStringLiteral("\\\\") + host, QStringLiteral("/A"), QStringLiteral("/Y")};
}

} // namespace

// Manual ping from both windows and both entry menus, and the Critical items.
class NetworkCommandsTest final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        program = std::make_unique<TestProgram>();
        StartWith(*program, {QStringLiteral("A"), QStringLiteral("B")},
                  {QStringLiteral("G0"), QStringLiteral("G1")});
        program->setMon(SlotKey(ServerField::IP, 1), QStringLiteral("10.0.0.2"));
        program->setMon(SlotKey(GatewayField::GateWayIP, 1), QStringLiteral("10.0.1.2"));
    }
    void cleanup() { program.reset(); }

    // The panel of the window pinged from, its summary and its sentence, worded by where the
    // address came from.
    void pingFillsItsWindowsPanel_data() {
        QTest::addColumn<bool>("gateway");
        QTest::addColumn<bool>("fromMenu");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("statusText");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("main window, typed, answered")
            << false << false << 0 << "127.0.0.1"
            << "0 [ ip success ]"
            << "Successful ping to 127.0.0.1"
            << "Pinged the server 127.0.0.1. The ping was successful";
        QTest::newRow("gateway window, typed, timed out")
            << true << false << 11010 << "10.9.9.9"
            << "11010 [ ip req timed out ]"
            << "Unable to ping 10.9.9.9"
            << "Couldnt Ping the server 10.9.9.9. The ping was UnSuccessful";
        QTest::newRow("web server menu, answered")
            << false << true << 0 << "10.0.0.2"
            << "0 [ ip success ]"
            << "Successful ping to 10.0.0.2"
            << "Pinged the server 10.0.0.2. The ping was Successful";
        QTest::newRow("gateway menu, unreachable")
            << true << true << 11003 << "10.0.1.2"
            << "11003 [ ip dest host unreachable ]"
            << "Unable to ping 10.0.1.2"
            << "Couldn't Ping the server 10.0.1.2. The ping was UnSuccessful";
    }
    void pingFillsItsWindowsPanel() {
        QFETCH(bool, gateway);
        QFETCH(bool, fromMenu);
        QFETCH(int, status);
        QFETCH(QString, address);
        QFETCH(QString, statusText);
        QFETCH(QString, summary);
        QFETCH(QString, sentence);
        program->echo->answer.Status = status;
        program->echo->answer.RoundTripTime = 3;
        QWidget& window = gateway ? static_cast<QWidget&>((*program)->gateWayWindow())
                                  : static_cast<QWidget&>((*program)->mainWindow());
        QWidget& other = gateway ? static_cast<QWidget&>((*program)->mainWindow())
                                 : static_cast<QWidget&>((*program)->gateWayWindow());
        if (fromMenu) {
            RightClick(*program, gateway ? GatewayLabel(window, 1) : ServerLabel(window, 1),
                       gateway ? QStringLiteral("mnuGatePing") : QStringLiteral("mnuPing"));
        } else {
            Edit(window, QStringLiteral("txtPingThis"))->setText(address);
            QTest::mouseClick(Label(window, QStringLiteral("Image3")), Qt::LeftButton);
        }

        QCOMPARE(program->echo->addresses.size(), 1);
        QCOMPARE(Label(window, QStringLiteral("lblPingStatus"))->text(), statusText);
        QCOMPARE(Label(window, QStringLiteral("lblBytesSent"))->text(), QStringLiteral("9"));
        QCOMPARE(Label(window, QStringLiteral("lblBytesRecieved"))->text(),
                 status == 0 ? QStringLiteral("9") : QStringLiteral("0"));
        QCOMPARE(Label(window, QStringLiteral("lblTimeMS"))->text(),
                 status == 0 ? QStringLiteral("3") : QStringLiteral("0"));
        QCOMPARE(Label(window, QStringLiteral("lblPStats2"))->text(), summary);
        QCOMPARE(program->sayThis(), sentence);
        QCOMPARE(Label(other, QStringLiteral("lblPStats2"))->text(), QString());
    }

    void typedTextMustLookLikeAnAddress_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("pinged");
        QTest::newRow("0.0.0.0") << "0.0.0.0" << false;
        QTest::newRow(".1.2.3") << ".1.2.3" << false;
        QTest::newRow("10") << "10" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("1.2 passes the test") << "1.2" << true;
    }
    void typedTextMustLookLikeAnAddress() {
        QFETCH(QString, typed);
        QFETCH(bool, pinged);
        frmMain& main = (*program)->mainWindow();
        Label(main, QStringLiteral("lblPStats2"))->setText(QStringLiteral("earlier outcome"));
        Edit(main, QStringLiteral("txtPingThis"))->setText(typed);
        QTest::mouseClick(Label(main, QStringLiteral("Image3")), Qt::LeftButton);

        if (pinged) {
            QVERIFY(program->dialogs->shown.isEmpty());
            QVERIFY(!Label(main, QStringLiteral("lblPingStatus"))->text().isEmpty());
            return;
        }
        QCOMPARE(program->dialogs->shown.size(), 1);
        QCOMPARE(program->dialogs->shown[0].text, QStringLiteral("Can't ping that!"));
        QCOMPARE(program->dialogs->shown[0].icon, DialogIcon::None);
        QVERIFY(program->echo->addresses.isEmpty());
        QCOMPARE(Label(main, QStringLiteral("lblPStats2"))->text(), QString());
        QCOMPARE(program->sayThis(), QString());
    }

    // Reboot, halt and abort of a web server: the tool's arguments, the flag, what is spoken
    // and logged. A pending reboot turns either item into an abort, asked for by nobody.
    void webServerRebootHaltAndAbort() {
        frmMain& main = (*program)->mainWindow();
        RightClick(*program, ServerLabel(main, 1), QStringLiteral("mnuReboot"));
        QCOMPARE(program->dialogs->shown.value(0).text,
                 QStringLiteral("Are you sure you want to reboot this server"));
        QCOMPARE(started(0), RebootArguments(QStringLiteral("10.0.0.2")));
        QCOMPARE(program->launcher->started[0].program, program->logFolder() + "/shutdown.exe");
        QCOMPARE(program->launcher->started[0].text,
                 program->logFolder() + QStringLiteral("/shutdown.exe \\\\10.0.0.2 /R /T:10 \"") +
                     kMessage + QStringLiteral("\" /C /Y"));
        QVERIFY((*program)->state().blnRebootPending[1]);
        QCOMPARE(program->sayThis(), QStringLiteral("Warning! Rebooting server B"));

        // The halt item of a slot whose reboot is pending aborts it, without a question and
        // without a log line; only the reboot item logs its abort.
        RightClick(*program, ServerLabel(main, 1), QStringLiteral("mnuDead"));
        QCOMPARE(program->dialogs->shown.size(), 1);
        QCOMPARE(started(1), AbortArguments(QStringLiteral("10.0.0.2")));
        QVERIFY(!(*program)->state().blnRebootPending[1]);

        RightClick(*program, ServerLabel(main, 1), QStringLiteral("mnuDead"));
        QCOMPARE(program->dialogs->shown.size(), 3);
        QCOMPARE(program->dialogs->shown[1].text,
                 QStringLiteral("Are you sure you want to Die this server"));
        QVERIFY(program->dialogs->shown[2].text.startsWith(
            QStringLiteral("WARNING!!! This server will not restart and will have to be cycled "
                           "manually\r\nAre you sure you wish to Die this server?")));
        QCOMPARE(started(2), HaltArguments(QStringLiteral("10.0.0.2")));
        QCOMPARE(program->sayThis(),
                 QStringLiteral("Warning! Killing server B This server will not restart"));

        RightClick(*program, ServerLabel(main, 1), QStringLiteral("mnuReboot"));
        QCOMPARE(started(3), AbortArguments(QStringLiteral("10.0.0.2")));
        QCOMPARE(program->logLines().size(), 3);
        QVERIFY(program->logLines()[0].endsWith(QStringLiteral("]Rebooting B")));
        QVERIFY(program->logLines()[1].endsWith(
            QStringLiteral("]Dead Server B This server will not restart")));
        QVERIFY(program->logLines()[2].endsWith(QStringLiteral("]Abort Reboot B")));
    }

    // The gateway items log nothing; the gateway halt asks one question; the flags are shared
    // by slot number with the web servers.
    void gatewayItemsShareTheFlags() {
        FrmGateWay& gateWay = (*program)->gateWayWindow();
        RightClick(*program, GatewayLabel(gateWay, 1), QStringLiteral("mnuGateDie"));
        QCOMPARE(program->dialogs->shown.size(), 1);
        QVERIFY(program->dialogs->shown[0].text.startsWith(QStringLiteral("WARNING!!!")));
        QCOMPARE(started(0), HaltArguments(QStringLiteral("10.0.1.2")));
        QCOMPARE(program->sayThis(),
                 QStringLiteral("Warning! Killing server G1 This server will not restart"));

        RightClick(*program, ServerLabel((*program)->mainWindow(), 1));
        QCOMPARE(MenuItem(*program, QStringLiteral("mnuReboot")).text(),
                 QStringLiteral("Abort Reboot"));
        RightClick(*program, GatewayLabel(gateWay, 1), QStringLiteral("mnuGateReBoot"));
        QCOMPARE(started(1), AbortArguments(QStringLiteral("10.0.1.2")));
        QVERIFY(!(*program)->state().blnRebootPending[1]);
        QCOMPARE(program->logLines(), QStringList{});
    }

    // Cancel at either question sends nothing and leaves the flag.
    void cancelSendsNothing_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("okAnswers");
        QTest::addColumn<int>("questions");
        QTest::newRow("reboot") << "mnuReboot" << 0 << 1;
        QTest::newRow("halt, first question") << "mnuDead" << 0 << 1;
        QTest::newRow("halt, second question") << "mnuDead" << 1 << 2;
    }
    void cancelSendsNothing() {
        QFETCH(QString, item);
        QFETCH(int, okAnswers);
        QFETCH(int, questions);
        for (int i = 0; i < okAnswers; ++i) {
            program->dialogs->answers.push_back(DialogAnswer::Ok);
        }
        program->dialogs->answers.push_back(DialogAnswer::Cancel);
        RightClick(*program, ServerLabel((*program)->mainWindow(), 0), item);
        QCOMPARE(program->dialogs->shown.size(), questions);
        QVERIFY(program->launcher->started.isEmpty());
        QVERIFY(!(*program)->state().blnRebootPending[0]);
        QCOMPARE(program->sayThis(), QString());
    }

    // A tool that cannot start is told; the reboot still counts as sent.
    void aMissingToolIsToldAndTheRebootStillCounts() {
        program->launcher->failure = QStringLiteral("no tool");
        RightClick(*program, ServerLabel((*program)->mainWindow(), 1), QStringLiteral("mnuReboot"));
        QCOMPARE(program->dialogs->shown.size(), 2);
        QCOMPARE(program->dialogs->shown[1].text, QStringLiteral("Error sending reboot to server"));
        QCOMPARE(program->dialogs->shown[1].buttons, DialogButtons::Ok);
        QVERIFY((*program)->state().blnRebootPending[1]);
        QCOMPARE(program->sayThis(), QStringLiteral("Warning! Rebooting server B"));
        QCOMPARE(program->logLines().size(), 1);
    }

    // The real launcher with a recording tool in the program's folder: every argument
    // arrives whole, a host with blanks included; without the tool the operator is told.
    void theToolOfTheProgramsFolderGetsTheArguments() {
        ProcessLauncher real;
        const Services& s = (*program)->services();
        const Services withRealLauncher{s.clock,   s.store,    s.log,   s.beeper,
                                        s.http,    s.dialogs,  real,    s.echo,
                                        s.sockets, s.notifier, s.state, s.programFolder};
        SendShutdown(withRealLauncher, QStringLiteral("web 1 -U x"), true, false);
        QCOMPARE(program->dialogs->shown.size(), 1);
        QCOMPARE(program->dialogs->shown[0].text, QStringLiteral("Error sending reboot to server"));

        const QString tool = s.programFolder + QStringLiteral("/shutdown.exe");
        const QString out = s.programFolder + QStringLiteral("/arguments");
        QFile script(tool);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.tmp\"\n"
                     "mv \"$0.tmp\" \"" +
                     out.toUtf8() + "\"\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        SendShutdown(withRealLauncher, QStringLiteral("web 1 -U x"), true, false);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(out), 20000);
        QFile recorded(out);
        QVERIFY(recorded.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(recorded.readAll()).split(u'\n', Qt::SkipEmptyParts),
                 RebootArguments(QStringLiteral("web 1 -U x")));
        QCOMPARE(program->dialogs->shown.size(), 1);
    }

private:
    QStringList started(int index) const {
        return program->launcher->started.value(index).arguments;
    }

    std::unique_ptr<TestProgram> program;
};

QTEST_MAIN(NetworkCommandsTest)
#include "tst_networkcommands.moc"
