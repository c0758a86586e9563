/*
 * Checks manual pings and the remote reboot, halt and abort commands from both windows and their
 * menus. A ping starts from a typed or stored address, returns at once and reports later, so the
 * tests wait for the panel and use hold and release to keep an echo pending. A shutdown command
 * passes its questions, reaches the launcher as an argument list and sets or clears
 * blnRebootPending, which both grids share by slot. Two tests rebuild Services with one member
 * replaced, the store to record the order of writes or the launcher to run a real script.
 */
#include "MenuTestKit.h"
#include "commands/ExitSequence.h"
#include "commands/RemoteShutdown.h"
#include "core/platform/ProcessLauncher.h"
#include "gateway/FrmGateWay.h"
#include "ui/ManualPing.h"
#include "web/frmMain.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSignalSpy>
#include <functional>
#include <memory>

using namespace tarvik;
using namespace tarvik::test;

namespace {

// Compared letter for letter with what the tool is given. It contains blanks, so it also shows
// that the message travels as a single argument.
const QString kMessage = QStringLiteral("This server shutdown was bought to you curtosy of Tarvik");

QStringList RebootArguments(const QString& host) {
    return {QStringLiteral("\\\\") + host, QStringLiteral("/R"), QStringLiteral("/T:10"), kMessage,
            QStringLiteral("/C"),          QStringLiteral("/Y")};
}
// The same list as for a reboot but without /R; that switch alone tells the two commands apart.
QStringList HaltArguments(const QString& host) {
    return {QStringLiteral("\\\\") + host, QStringLiteral("/T:10"), kMessage, QStringLiteral("/C"),
            QStringLiteral("/Y")};
}
// An abort carries neither a delay nor a message, just the host and two switches.
QStringList AbortArguments(const QString& host) {
    return {QStringLiteral("\\\\") + host, QStringLiteral("/A"), QStringLiteral("/Y")};
}

// Counts the events of one type a widget receives.
class EventCounter final : public QObject {
public:
    // Qt drops the filter when the counter is destroyed, so a counter on the stack may go before
    // the widget it watches.
    EventCounter(QObject& watched, QEvent::Type type) : type_(type) {
        watched.installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        count += event->type() == type_ ? 1 : 0;
        // False lets the event go on to the widget. Returning true would swallow it, and the label
        // would never be painted.
        return false;
    }
    int count = 0;

private:
    QEvent::Type type_;
};

// A settings store that passes everything on and calls back when a sentence is spoken.
class SpeechRecorder final : public SettingsStore {
public:
    // Keeps a reference to the store, which must outlive the recorder.
    SpeechRecorder(SettingsStore& store, std::function<void()> spoken)
        : store_(store), spoken_(std::move(spoken)) {}
    QString value(const QString& application, const QString& section, const QString& key) override {
        return store_.value(application, section, key);
    }
    // Single writes are passed on without a call back; only a group write to the speech section
    // counts as a sentence.
    bool setValue(const QString& application, const QString& section, const QString& key,
                  const QString& value) override {
        return store_.setValue(application, section, key, value);
    }
    bool setValues(const QString& application, const QString& section,
                   const SettingValues& values) override {
        // The callback runs before the write is passed on, so it sees the panel exactly as it was
        // when the sentence was spoken.
        if (section == kSpeechSection) {
            spoken_();
        }
        return store_.setValues(application, section, values);
    }

private:
    SettingsStore& store_;
    std::function<void()> spoken_;
};

} // namespace

// Manual ping from both windows and both entry menus, and the Critical items.
class NetworkCommandsTest final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        program = std::make_unique<TestProgram>();
        StartWith(*program, {QStringLiteral("A"), QStringLiteral("B")},
                  {QStringLiteral("G0"), QStringLiteral("G1")});
        // StartWith filled the address keys with derived text, so slot 1 gets a numeric address
        // for the menu commands. It is written after the start, and the commands are still
        // expected to use it. Slot 0 keeps the derived text.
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
        // Typed and stored pings word their sentences differently even for the same outcome, so
        // each row spells out its own text in full.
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
        // The answer is fixed before the ping starts: the status of the row and a time of 3 ms.
        program->echo->answer(status, 3);
        QWidget& window = gateway ? static_cast<QWidget&>((*program)->gateWayWindow())
                                  : static_cast<QWidget&>((*program)->mainWindow());
        QWidget& other = gateway ? static_cast<QWidget&>((*program)->mainWindow())
                                 : static_cast<QWidget&>((*program)->gateWayWindow());
        if (fromMenu) {
            // The menu route pings the address stored for slot 1 and ignores the text box; the
            // typed route goes through the box and the image that serves as its button.
            RightClick(*program, gateway ? GatewayLabel(window, 1) : ServerLabel(window, 1),
                       gateway ? QStringLiteral("mnuGatePing") : QStringLiteral("mnuPing"));
        } else {
            Edit(window, QStringLiteral("txtPingThis"))->setText(address);
            QTest::mouseClick(Label(window, QStringLiteral("Image3")), Qt::LeftButton);
        }

        // The outcome arrives after the press has returned, hence the wait. The figures and the
        // status are written before the summary, so once the summary shows they can be compared
        // without waiting.
        QTRY_COMPARE(Label(window, QStringLiteral("lblPStats2"))->text(), summary);
        QCOMPARE(program->echo->addresses().size(), 1);
        QCOMPARE(Label(window, QStringLiteral("lblPingStatus"))->text(), statusText);
        // Nine bytes are sent whatever the outcome. Received bytes and time are shown only for
        // status 0: with status 11010 the panel shows 0 and 0, although the echo was told to
        // report 3 ms.
        QCOMPARE(Label(window, QStringLiteral("lblBytesSent"))->text(), QStringLiteral("9"));
        QCOMPARE(Label(window, QStringLiteral("lblBytesRecieved"))->text(),
                 status == 0 ? QStringLiteral("9") : QStringLiteral("0"));
        QCOMPARE(Label(window, QStringLiteral("lblTimeMS"))->text(),
                 status == 0 ? QStringLiteral("3") : QStringLiteral("0"));
        QCOMPARE(Label(window, QStringLiteral("lblPStats2"))->text(), summary);
        QCOMPARE(program->sayThis(), sentence);
        // The ping belongs to one window, so the panel of the other must stay blank.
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
        // Old text is put in first so that the clearing can be seen; on a label that was already
        // empty the check at the end would prove nothing.
        Label(main, QStringLiteral("lblPStats2"))->setText(QStringLiteral("earlier outcome"));
        Edit(main, QStringLiteral("txtPingThis"))->setText(typed);
        QTest::mouseClick(Label(main, QStringLiteral("Image3")), Qt::LeftButton);

        if (pinged) {
            QVERIFY(program->dialogs->shown.isEmpty());
            // Read straight after the press without waiting, so the status line has to be written
            // before the outcome is known.
            QVERIFY(!Label(main, QStringLiteral("lblPingStatus"))->text().isEmpty());
            return;
        }
        QCOMPARE(program->dialogs->shown.size(), 1);
        QCOMPARE(program->dialogs->shown[0].text, QStringLiteral("Can't ping that!"));
        QCOMPARE(program->dialogs->shown[0].icon, DialogIcon::None);
        // The text is refused before the echo is reached: no address is asked for and nothing is
        // spoken.
        QVERIFY(program->echo->addresses().isEmpty());
        QCOMPARE(Label(main, QStringLiteral("lblPStats2"))->text(), QString());
        QCOMPARE(program->sayThis(), QString());
    }

    // While the echo waits the window goes on: the "Pinging " line is painted, the banner
    // scrolls, and another press of the button or of the menu item starts no second ping of
    // the same panel. The panel of the other window pings on its own meanwhile.
    void pingLeavesTheWindowWorking_data() {
        QTest::addColumn<bool>("gateway");
        QTest::addColumn<bool>("fromMenu");
        QTest::newRow("main window, typed") << false << false;
        QTest::newRow("gateway window, from the menu") << true << true;
    }
    void pingLeavesTheWindowWorking() {
        QFETCH(bool, gateway);
        QFETCH(bool, fromMenu);
        MonitorWindow& window = gateway ? static_cast<MonitorWindow&>((*program)->gateWayWindow())
                                        : static_cast<MonitorWindow&>((*program)->mainWindow());
        MonitorWindow& other = gateway ? static_cast<MonitorWindow&>((*program)->mainWindow())
                                       : static_cast<MonitorWindow&>((*program)->gateWayWindow());
        // Paint events reach only a window that is really shown, so the test waits for its
        // exposure before it counts them.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QString address = fromMenu ? QStringLiteral("10.0.1.2") : QStringLiteral("10.0.0.9");
        // The box is filled for the menu row too, because the button is pressed later in both
        // rows; with an empty box that press would end in the refusal dialog and not at the
        // running ping.
        Edit(window, QStringLiteral("txtPingThis"))->setText(address);
        // Kept in a lambda so that the second press repeats the first one exactly.
        auto ping = [&] {
            if (fromMenu) {
                RightClick(*program, GatewayLabel(window, 1), QStringLiteral("mnuGatePing"));
            } else {
                QTest::mouseClick(Label(window, QStringLiteral("Image3")), Qt::LeftButton);
            }
        };
        QLabel* status = Label(window, QStringLiteral("lblPingStatus"));
        EventCounter paints(*status, QEvent::Paint);
        QLabel* banner = Label(window, QStringLiteral("lblScroll"));
        // Keeps every echo unanswered until release, so all that follows happens while the ping is
        // certainly pending.
        program->echo->hold();

        ping();
        QTRY_COMPARE(program->echo->waiting(), 1);
        QCOMPARE(status->text(), QStringLiteral("Pinging ") + address +
                                     QStringLiteral("with 9 bytes of Data................."));
        // The wait runs the event loop, which is what lets the paint through. Had the ping blocked
        // the window's thread, neither this nor the banner would move on.
        QTRY_VERIFY(paints.count > 0);
        // The banner is moved by a timer, so a changed position shows that timers still fire
        // during the ping.
        const int bannerLeft = banner->x();
        QTRY_VERIFY(banner->x() != bannerLeft);

        // Two more presses, one by the same route and one by the button. Both must be ignored, and
        // the status line must stay as it was.
        ping();
        QTest::mouseClick(Label(window, QStringLiteral("Image3")), Qt::LeftButton);
        QCOMPARE(status->text(), QStringLiteral("Pinging ") + address +
                                     QStringLiteral("with 9 bytes of Data................."));
        Edit(other, QStringLiteral("txtPingThis"))->setText(QStringLiteral("10.0.0.7"));
        QTest::mouseClick(Label(other, QStringLiteral("Image3")), Qt::LeftButton);
        // Two echoes wait, one for each panel. If a repeated press had started its own, there
        // would be more.
        QTRY_COMPARE(program->echo->waiting(), 2);

        program->echo->release();
        // Both echoes are let go together and may finish in either order, so each panel is waited
        // for on its own.
        QTRY_COMPARE(Label(window, QStringLiteral("lblPStats2"))->text(),
                     QStringLiteral("Successful ping to ") + address);
        QTRY_COMPARE(Label(other, QStringLiteral("lblPStats2"))->text(),
                     QStringLiteral("Successful ping to 10.0.0.7"));
        // Counted again at the end to show that the ignored presses were not merely put off until
        // the first ping was over.
        QCOMPARE(program->echo->addresses().size(), 2);
    }

    // The outcome is written in the same order as ever: the figures and the status, then the
    // summary and the sentence, the one before the other by source and outcome.
    void outcomeInItsOrder_data() {
        // The sentence comes first when a typed address answers or a stored one does not; in the
        // other two cases the summary comes first.
        QTest::addColumn<bool>("typed");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("spokenFirst");
        QTest::newRow("typed, answered") << true << 0 << true;
        QTest::newRow("typed, unanswered") << true << 11010 << false;
        QTest::newRow("stored, answered") << false << 0 << false;
        QTest::newRow("stored, unanswered") << false << 11010 << true;
    }
    void outcomeInItsOrder() {
        QFETCH(bool, typed);
        QFETCH(int, status);
        QFETCH(bool, spokenFirst);
        program->echo->answer(status, 3);
        // The labels are children of this bare widget, which is declared before the ping and so is
        // destroyed after it. No window takes part.
        QWidget panelHost;
        const PingPanel panel{new QLabel(&panelHost), new QLabel(&panelHost),
                              new QLabel(&panelHost), new QLabel(&panelHost),
                              new QLabel(&panelHost)};
        // Each sentence spoken, with what the panel showed at that moment.
        QStringList written;
        // The snapshot joins the five texts with bars. Its last field is the summary, which is
        // empty if the sentence was spoken before the summary was written.
        SpeechRecorder store((*program)->store(), [&] {
            written << panel.lblBytesSent->text() + u'|' + panel.lblBytesRecieved->text() + u'|' +
                           panel.lblTimeMS->text() + u'|' + panel.lblPingStatus->text() + u'|' +
                           panel.lblPStats2->text();
        });
        const Services& s = (*program)->services();
        // Takes over every member from the program's services except the store. The members are
        // initialised by position, so the list must keep the order in which Services declares
        // them.
        const Services recorded{s.clock,   store,      s.log,      s.beeper,
                                s.http,    s.dialogs,  s.launcher, s.echo,
                                s.sockets, s.notifier, s.state,    s.programFolder};
        ManualPing ping(recorded);
        ping.setPanel(panel);
        // Attached before the start so that the signal cannot be missed.
        QSignalSpy finished(&ping, &ManualPing::finished);

        ping.start(typed ? PingSource::Typed : PingSource::Stored, QStringLiteral("10.0.0.5"));
        // Nothing may be spoken by the time start returns; the outcome comes later through the
        // event loop.
        QVERIFY(written.isEmpty());
        QTRY_COMPARE(finished.size(), 1);

        // For an answer this reads 9 sent, 9 received, 3 ms and the status. The closing bar leads
        // to the summary, which is added below or left empty.
        const QString figures = status == 0 ? QStringLiteral("9|9|3|0 [ ip success ]|")
                                            : QStringLiteral("9|0|0|11010 [ ip req timed out ]|");
        const QString summary = status == 0 ? QStringLiteral("Successful ping to 10.0.0.5")
                                            : QStringLiteral("Unable to ping 10.0.0.5");
        // Exactly one sentence is expected. For a typed address that answers, the snapshot ends at
        // the last bar; for a stored one it goes on with the summary.
        QCOMPARE(written, QStringList{figures + (spokenFirst ? QString() : summary)});
        QCOMPARE(panel.lblPStats2->text(), summary);
    }

    // Quit while an echo waits: the windows unload at once and the outcome, when it comes,
    // is neither shown nor spoken.
    void quitWhileAnEchoWaits() {
        frmMain& main = (*program)->mainWindow();
        program->echo->hold();
        Edit(main, QStringLiteral("txtPingThis"))->setText(QStringLiteral("10.0.0.9"));
        QTest::mouseClick(Label(main, QStringLiteral("Image3")), Qt::LeftButton);
        // The echo must have been reached before the exit begins, or the test would quit with no
        // ping pending.
        QTRY_COMPARE(program->echo->waiting(), 1);
        // The signal tells when the late outcome has arrived. Without waiting for it, the empty
        // label below could simply mean that the outcome was still on its way.
        QSignalSpy finished(main.findChild<ManualPing*>(QStringLiteral("manualPing")),
                            &ManualPing::finished);
        // The exit is begun by a direct call here, without the tray menu.
        QVERIFY(BeginExit(**program));

        program->echo->release();
        QTRY_COMPARE(finished.size(), 1);
        // The main window object still exists after unloading, so its label can be read; it must
        // have stayed empty.
        QCOMPARE(Label(main, QStringLiteral("lblPStats2"))->text(), QString());
        QCOMPARE(program->sayThis(), QString());
    }

    // The program ends while an echo waits: the windows go, the echo ends on its own thread
    // and its outcome goes nowhere.
    void programEndsWhileAnEchoWaits() {
        FrmGateWay& gateway = (*program)->gateWayWindow();
        // The test never calls release: the program is destroyed while this echo is still waiting.
        program->echo->hold(200);
        Edit(gateway, QStringLiteral("txtPingThis"))->setText(QStringLiteral("10.0.0.8"));
        QTest::mouseClick(Label(gateway, QStringLiteral("Image3")), Qt::LeftButton);
        QTRY_COMPARE(program->echo->waiting(), 1);
        // There is nothing left to compare afterwards; the test passes if the destruction returns
        // and does not crash. The reset in cleanup then finds an empty pointer and does nothing.
        program.reset();
    }

    // Reboot, halt and abort of a web server: the tool's arguments, the flag, what is spoken
    // and logged. A pending reboot turns either item into an abort, asked for by nobody.
    void webServerRebootHaltAndAbort() {
        frmMain& main = (*program)->mainWindow();
        // With no answer queued, the question counts as accepted and the reboot is sent.
        RightClick(*program, ServerLabel(main, 1), QStringLiteral("mnuReboot"));
        QCOMPARE(program->dialogs->shown.value(0).text,
                 QStringLiteral("Are you sure you want to reboot this server"));
        QCOMPARE(started(0), RebootArguments(QStringLiteral("10.0.0.2")));
        QCOMPARE(program->launcher->started[0].program, program->logFolder() + "/shutdown.exe");
        // The same command as a single line of text: only the message holds blanks here, and it
        // stands in quotes.
        QCOMPARE(program->launcher->started[0].text,
                 program->logFolder() + QStringLiteral("/shutdown.exe \\\\10.0.0.2 /R /T:10 \"") +
                     kMessage + QStringLiteral("\" /C /Y"));
        // The flag is what later turns the items of this slot into an abort.
        QVERIFY((*program)->state().blnRebootPending[1]);
        QCOMPARE(program->sayThis(), QStringLiteral("Warning! Rebooting server B"));

        // The halt item of a slot whose reboot is pending aborts it, without a question and
        // without a log line; only the reboot item logs its abort.
        RightClick(*program, ServerLabel(main, 1), QStringLiteral("mnuDead"));
        // Still the one question from the reboot, so the abort was sent without asking.
        QCOMPARE(program->dialogs->shown.size(), 1);
        QCOMPARE(started(1), AbortArguments(QStringLiteral("10.0.0.2")));
        // The abort clears the flag, so the same item means a halt again at the next press.
        QVERIFY(!(*program)->state().blnRebootPending[1]);

        RightClick(*program, ServerLabel(main, 1), QStringLiteral("mnuDead"));
        // The halt asks twice, which brings the count from 1 to 3.
        QCOMPARE(program->dialogs->shown.size(), 3);
        QCOMPARE(program->dialogs->shown[1].text,
                 QStringLiteral("Are you sure you want to Die this server"));
        QVERIFY(program->dialogs->shown[2].text.startsWith(
            QStringLiteral("WARNING!!! This server will not restart and will have to be cycled "
                           "manually\r\nAre you sure you wish to Die this server?")));
        QCOMPARE(started(2), HaltArguments(QStringLiteral("10.0.0.2")));
        QCOMPARE(program->sayThis(),
                 QStringLiteral("Warning! Killing server B This server will not restart"));

        // The halt has set the pending flag as well, so the reboot item now sends an abort, the
        // fourth command at index 3.
        RightClick(*program, ServerLabel(main, 1), QStringLiteral("mnuReboot"));
        QCOMPARE(started(3), AbortArguments(QStringLiteral("10.0.0.2")));
        // Four commands leave three lines: the reboot, the halt and the abort from the reboot
        // item.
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
        // Started from the gateway grid, so the address is the one stored for gateway slot 1 and
        // not that of the server in the same slot.
        RightClick(*program, GatewayLabel(gateWay, 1), QStringLiteral("mnuGateDie"));
        QCOMPARE(program->dialogs->shown.size(), 1);
        QVERIFY(program->dialogs->shown[0].text.startsWith(QStringLiteral("WARNING!!!")));
        QCOMPARE(started(0), HaltArguments(QStringLiteral("10.0.1.2")));
        QCOMPARE(program->sayThis(),
                 QStringLiteral("Warning! Killing server G1 This server will not restart"));

        // The menu is popped and dismissed just to have its caption set anew. The halt of gateway
        // 1 shows up here as a pending reboot of server 1.
        RightClick(*program, ServerLabel((*program)->mainWindow(), 1));
        QCOMPARE(MenuItem(*program, QStringLiteral("mnuReboot")).text(),
                 QStringLiteral("Abort Reboot"));
        // The abort goes to the gateway's own address; the flag it clears is the one both grids
        // read.
        RightClick(*program, GatewayLabel(gateWay, 1), QStringLiteral("mnuGateReBoot"));
        QCOMPARE(started(1), AbortArguments(QStringLiteral("10.0.1.2")));
        QVERIFY(!(*program)->state().blnRebootPending[1]);
        QCOMPARE(program->logLines(), QStringList{});
    }

    // Cancel at either question sends nothing and leaves the flag.
    void cancelSendsNothing_data() {
        // The number of questions is the number of accepted ones plus the one cancelled: one Ok
        // and then Cancel makes two.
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
        // Answers are used in the order they are queued, so the Cancel pushed after the loop meets
        // the last question.
        for (int i = 0; i < okAnswers; ++i) {
            program->dialogs->answers.push_back(DialogAnswer::Ok);
        }
        program->dialogs->answers.push_back(DialogAnswer::Cancel);
        RightClick(*program, ServerLabel((*program)->mainWindow(), 0), item);
        QCOMPARE(program->dialogs->shown.size(), questions);
        // A cancelled command must leave no part behind: no tool started, no flag set, nothing
        // spoken.
        QVERIFY(program->launcher->started.isEmpty());
        QVERIFY(!(*program)->state().blnRebootPending[0]);
        QCOMPARE(program->sayThis(), QString());
    }

    // A tool that cannot start is told; the reboot still counts as sent.
    void aMissingToolIsToldAndTheRebootStillCounts() {
        // Makes the launcher report a failure when it is asked to start the tool.
        program->launcher->failure = QStringLiteral("no tool");
        RightClick(*program, ServerLabel((*program)->mainWindow(), 1), QStringLiteral("mnuReboot"));
        // The first dialog is the question, the second the error.
        QCOMPARE(program->dialogs->shown.size(), 2);
        QCOMPARE(program->dialogs->shown[1].text, QStringLiteral("Error sending reboot to server"));
        QCOMPARE(program->dialogs->shown[1].buttons, DialogButtons::Ok);
        // The flag is set in spite of the failure, so the next reboot or halt item used on this
        // slot would send an abort.
        QVERIFY((*program)->state().blnRebootPending[1]);
        QCOMPARE(program->sayThis(), QStringLiteral("Warning! Rebooting server B"));
        QCOMPARE(program->logLines().size(), 1);
    }

    // The real launcher with a recording tool in the program's folder: every argument
    // arrives whole, a host with blanks included; without the tool, or without
    // Samba's net, the operator is told.
    void theToolOfTheProgramsFolderGetsTheArguments() {
        ProcessLauncher real;
        const Services& s = (*program)->services();
        // The program's own services with only the launcher exchanged; the position of each member
        // again follows the declaration of Services.
        const Services withRealLauncher{s.clock,   s.store,    s.log,   s.beeper,
                                        s.http,    s.dialogs,  real,    s.echo,
                                        s.sockets, s.notifier, s.state, s.programFolder};
        // The folder holds no tool yet, so the start fails and the short error is shown. The host
        // has blanks and a part that looks like an option, to show later that it is not split.
        SendShutdown(withRealLauncher, QStringLiteral("web 1 -U x"), true, false);
        QCOMPARE(program->dialogs->shown.size(), 1);
        QCOMPARE(program->dialogs->shown[0].text, QStringLiteral("Error sending reboot to server"));

        const QString tool = s.programFolder + QStringLiteral("/shutdown.exe");
        const QString out = s.programFolder + QStringLiteral("/arguments");
        QFile script(tool);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // Writes one argument per line to a temporary file and then renames it, so the awaited
        // file appears only when it is complete. The full path of mv is needed because PATH is
        // about to be cut down to a nearly empty folder.
        script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.tmp\"\n"
                     "/bin/mv \"$0.tmp\" \"" +
                     out.toUtf8() + "\"\n");
        script.close();
        // A newly written file is not executable, and the launcher could not start it without
        // this.
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        // The tool asks hosts with Samba's net: without it the operator is told what to
        // install, and the tool is not started to fail unseen.
        const QByteArray path = qgetenv("PATH");
        // PATH belongs to the whole process. The guard puts it back even if a failed check returns
        // early, so the tests that follow do not inherit the reduced one.
        const auto restorePath = qScopeGuard([&path] { qputenv("PATH", path); });
        const QString bare = s.programFolder + QStringLiteral("/bare");
        QVERIFY(QDir().mkpath(bare));
        // Only the new, empty folder is searched now, so the result does not depend on whether the
        // machine running the test has net installed.
        qputenv("PATH", QFile::encodeName(bare));
        SendShutdown(withRealLauncher, QStringLiteral("web 1 -U x"), true, false);
        // The second error names what is missing, unlike the first, where the tool itself was
        // absent.
        QCOMPARE(program->dialogs->shown.size(), 2);
        QCOMPARE(program->dialogs->shown[1].text,
                 QStringLiteral("Error sending reboot to server\r\n\r\nReboot and halt need "
                                "Samba's net: install the Debian package samba-common-bin."));
        QVERIFY(!QFile::exists(out));

        QFile net(bare + QStringLiteral("/net"));
        QVERIFY(net.open(QIODevice::WriteOnly));
        net.write("#!/bin/sh\nexit 0\n");
        net.close();
        net.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        SendShutdown(withRealLauncher, QStringLiteral("web 1 -U x"), true, false);
        // The tool runs as a process of its own, so its file is polled for, with a long limit for
        // slow machines.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(out), 20000);
        QFile recorded(out);
        QVERIFY(recorded.open(QIODevice::ReadOnly));
        // One line per argument; the empty piece after the last line break is skipped. The host
        // with its blanks must come back as a single element.
        QCOMPARE(QString::fromUtf8(recorded.readAll()).split(u'\n', Qt::SkipEmptyParts),
                 RebootArguments(QStringLiteral("web 1 -U x")));
        // Still the two earlier errors, so the third attempt was not reported as failed.
        QCOMPARE(program->dialogs->shown.size(), 2);
    }

private:
    QStringList started(int index) const {
        // An index past the end yields an empty list, so a command that was never sent fails the
        // comparison and does not crash the test.
        return program->launcher->started.value(index).arguments;
    }

    std::unique_ptr<TestProgram> program;
};

QTEST_MAIN(NetworkCommandsTest)
#include "tst_networkcommands.moc"
