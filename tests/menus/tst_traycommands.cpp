/*
 * Chooses commands from the entry menus and the tray menu and checks their effect on the launcher,
 * the dialogs, the store and the windows. Each test gets a fresh TestProgram, fills it with
 * StartWith and then triggers a menu item by its object name. Commands and messages are read back
 * from the lists kept by the launcher and the dialogs, so a test can also show that nothing was
 * started or said. The history test first records a round of checks, which gives the window
 * entries to choose from.
 */
#include "MenuTestKit.h"
#include "core/EventLog.h"
#include "core/Notices.h"
#include "gateway/FrmGateWay.h"
#include "historyview/HistoryWindow.h"
#include "support/CheckOutcomes.h"
#include "web/frmMain.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <memory>

using namespace tarvik;
using namespace tarvik::test;

// Open Web Page and the commands of the tray menu, chosen as the operator chooses them.
class TrayCommandsTest final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { program = std::make_unique<TestProgram>(); }
    void cleanup() { program.reset(); }

    // "http://" is looked for anywhere in the stored text, with its letter case; whatever the
    // text holds, the browser gets it as one argument.
    void openWebPagePrefixesWhatLacksHttp_data() {
        // The plain literals in the rows fit these QString columns because Qt Test converts a
        // const char* to QString when it is streamed in.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("address");
        QTest::newRow("no scheme") << "intranet.lan/status"
                                   << "http://intranet.lan/status";
        QTest::newRow("http scheme") << "http://intranet.lan/"
                                     << "http://intranet.lan/";
        QTest::newRow("capitals") << "HTTP://INTRANET/"
                                  << "http://HTTP://INTRANET/";
        QTest::newRow("https") << "https://secure.lan/"
                               << "http://https://secure.lan/";
        QTest::newRow("http:// further in") << "see http://x.lan/"
                                            << "see http://x.lan/";
        // An empty address is not refused; the browser is handed the bare prefix.
        QTest::newRow("nothing stored") << ""
                                        << "http://";
        QTest::newRow("blanks and a semicolon") << "a.lan/ --new-window; rm -rf ~"
                                                << "http://a.lan/ --new-window; rm -rf ~";
    }
    void openWebPagePrefixesWhatLacksHttp() {
        QFETCH(QString, stored);
        QFETCH(QString, address);
        StartWith(*program, {QStringLiteral("A"), QStringLiteral("B")});
        // Written after StartWith, which fills the URL with a value of its own. Slot 1 is used so
        // that a command acting on the first entry would be noticed.
        program->setMon(SlotKey(ServerField::URL, 1), stored);
        RightClick(*program, ServerLabel((*program)->mainWindow(), 1),
                   QStringLiteral("mnuOpenWeb"));

        // The size is compared first because a failed QCOMPARE leaves the test, which keeps the
        // indexing below within the list.
        QCOMPARE(program->launcher->started.size(), 1);
        const Command& command = program->launcher->started[0];
        QCOMPARE(command.program, QStringLiteral("start"));
        // One list element, blanks and semicolon included: the address is not split into further
        // arguments.
        QCOMPARE(command.arguments, QStringList{address});
        QCOMPARE(command.text, QStringLiteral("start ") + address);
        QCOMPARE(program->launcher->windows[0], LaunchWindow::Minimized);
        QVERIFY(program->dialogs->shown.isEmpty());
    }

    // The launcher's failure text must reach the operator word for word, in a dialog with the
    // program's title.
    void aBrowserThatCannotStartIsTold() {
        StartWith(*program, {QStringLiteral("A")});
        program->launcher->failure = QStringLiteral("xdg-open was not found");
        RightClick(*program, ServerLabel((*program)->mainWindow(), 0),
                   QStringLiteral("mnuOpenWeb"));
        QCOMPARE(program->dialogs->shown.size(), 1);
        QCOMPARE(program->dialogs->shown[0].text, QStringLiteral("xdg-open was not found"));
        QCOMPARE(program->dialogs->shown[0].icon, DialogIcon::Exclamation);
        QCOMPARE(program->dialogs->shown[0].buttons, DialogButtons::Ok);
        QCOMPARE(program->dialogs->shown[0].title, QStringLiteral("Tarvik"));
    }

    // Only today's file counts, in the program's folder or else in the fallback folder.
    void showLogOpensTodaysFileOnly_data() {
        // "primary/-1" stands for a file dated yesterday in the program's folder, "fallback/0" for
        // one dated today in the fallback folder.
        QTest::addColumn<QStringList>("files"); // "primary" or "fallback" / day offset
        QTest::addColumn<QString>("opened");    // folder of the file opened, empty for none
        QTest::newRow("no file") << QStringList{} << QString();
        QTest::newRow("yesterday's only") << QStringList{"primary/-1"} << QString();
        QTest::newRow("today's") << QStringList{"primary/-1", "primary/0"} << "primary";
        QTest::newRow("today's in the fallback folder") << QStringList{"fallback/0"} << "fallback";
        // The fallback file is created first here, and the program's folder still wins, so the
        // order of creation does not matter.
        QTest::newRow("both") << QStringList{"fallback/0", "primary/0"} << "primary";
    }
    void showLogOpensTodaysFileOnly() {
        QFETCH(QStringList, files);
        QFETCH(QString, opened);
        StartWith(*program, {});
        // Taken from the program's clock, so that the file names made here agree with the day the
        // program goes by.
        const QDate today = program->clock->now().date();
        // Anything but "primary" means the fallback folder. The empty name of the rows without a
        // result never gets here, as those rows return earlier.
        auto folder = [this](const QString& which) {
            return which == QLatin1String("primary") ? program->logFolder()
                                                     : program->fallbackLogFolder();
        };
        for (const QString& file : files) {
            const QStringList parts = file.split(u'/');
            // mkpath also succeeds when the folder is already there, as on the second file of a
            // row.
            QDir().mkpath(folder(parts[0]));
            QFile log(folder(parts[0]) + u'/' +
                      EventLog::fileName(today.addDays(parts[1].toInt())));
            // Opening for writing creates the file, and it stays empty: being there under the
            // right name is enough for the command.
            QVERIFY(log.open(QIODevice::WriteOnly));
        }
        MenuItem(*program, QStringLiteral("mnuShowLog")).trigger();

        // Without a file for today nothing may be started, even if yesterday's is there; the
        // operator gets a message instead.
        if (opened.isEmpty()) {
            QVERIFY(program->launcher->started.isEmpty());
            QCOMPARE(program->dialogs->shown.size(), 1);
            QCOMPARE(program->dialogs->shown[0].text, QStringLiteral("No logs found"));
            QCOMPARE(program->dialogs->shown[0].icon, DialogIcon::Exclamation);
            return;
        }
        // The file opened must bear today's date, so in the row with both days yesterday's file is
        // passed over.
        const QString path = folder(opened) + u'/' + EventLog::fileName(today);
        QCOMPARE(program->launcher->started.size(), 1);
        QCOMPARE(program->launcher->started[0].program, QStringLiteral("Notepad"));
        QCOMPARE(program->launcher->started[0].arguments, QStringList{path});
        QCOMPARE(program->launcher->started[0].text, QStringLiteral("Notepad ") + path);
        QCOMPARE(program->launcher->windows[0], LaunchWindow::Normal);
        QVERIFY(program->dialogs->shown.isEmpty());
    }

    void speechTogglesWhetherSentencesReachTheStore() {
        StartWith(*program, {});
        QAction& speech = MenuItem(*program, QStringLiteral("mnuSpeak"));
        // Speech is on at the start, so the first trigger switches it off and the second switches
        // it on again.
        QVERIFY(speech.isChecked());
        speech.trigger();
        QVERIFY(!speech.isChecked());
        Speak((*program)->services(), QStringLiteral("unheard"));
        // The store starts without a sentence, so an empty value shows that "unheard" was dropped.
        QCOMPARE(program->sayThis(), QString());
        speech.trigger();
        QVERIFY(speech.isChecked());
        Speak((*program)->services(), QStringLiteral("heard"));
        // The dropped sentence is not made up for later: once speech is back, the store holds just
        // the new one.
        QCOMPARE(program->sayThis(), QStringLiteral("heard"));
    }

    // Show Gateway stores the main window's place in twips and the gateway window, loaded
    // there, opens on it; Show Web brings the main window back.
    void toggleSwitchesTheCurrentWindow() {
        StartWith(*program, {});
        frmMain& main = (*program)->mainWindow();
        main.show();
        // Asked before the test touches gateWayWindow(), to show that starting the program and
        // showing the main window do not load the gateway window.
        QVERIFY(!(*program)->gateWayLoaded());

        MenuItem(*program, QStringLiteral("mnuShowGate")).trigger();
        FrmGateWay& gateWay = (*program)->gateWayWindow();
        QCOMPARE((*program)->frmCurrent(), &gateWay);
        QVERIFY(main.isHidden());
        QVERIFY(gateWay.isVisible());
        // A twip is 1/1440 inch, so at 96 dots per inch a pixel is 15 twips: 1530 is then 102
        // pixels from the top and 660 is 44 from the left.
        QCOMPARE(program->mon(MonKey::Top), QStringLiteral("1530"));
        QCOMPARE(program->mon(MonKey::Left), QStringLiteral("660"));
        QCOMPARE(gateWay.pos(), main.pos());

        // Chosen again while current, it stores the place again and shows the same window.
        program->setMon(MonKey::Top, QString());
        MenuItem(*program, QStringLiteral("mnuShowGate")).trigger();
        // The key was emptied just above, so this value can only come from the second choice of
        // the command.
        QCOMPARE(program->mon(MonKey::Top), QStringLiteral("1530"));
        QVERIFY(gateWay.isVisible());

        MenuItem(*program, QStringLiteral("mnuShowWeb")).trigger();
        QCOMPARE((*program)->frmCurrent(), &main);
        QVERIFY(gateWay.isHidden());
        QVERIFY(main.isVisible());
    }

    void showPollersOnlySaysSo() {
        StartWith(*program, {});
        MenuItem(*program, QStringLiteral("mnuShowpollers")).trigger();
        QCOMPARE(program->dialogs->shown.size(), 1);
        QCOMPARE(program->dialogs->shown[0].text,
                 QStringLiteral("Pollers not supported in this beta version"));
        QCOMPARE(program->dialogs->shown[0].icon, DialogIcon::None);
        QCOMPARE(program->dialogs->shown[0].title, QStringLiteral("Tarvik"));
        // The message is all that happens: the current window stays the same and the gateway
        // window is not loaded.
        QCOMPARE((*program)->frmCurrent(), &(*program)->mainWindow());
        QVERIFY(!(*program)->gateWayLoaded());
    }

    // History... of an entry menu opens the history window on the entry as it is stored; the
    // tray menu's opens it as it stood.
    void historyItemsOpenTheHistoryWindow() {
        StartWith(*program, {QStringLiteral("A"), QStringLiteral("B")}, {QStringLiteral("G")});
        (*program)->state().intGateCount = 1;
        const QDateTime now = (*program)->clock().now();
        // Slots are counted per kind, so server A and gateway G both have slot 0 and only the kind
        // tells them apart.
        const CheckRound round{Check(EntryKind::Server, 0, "A", "URL-A", now, true, 20),
                               Check(EntryKind::Server, 1, "B", "URL-B", now, true, 20),
                               Check(EntryKind::Gateway, 0, "G", "GateWayIP-G", now, true, 20)};
        (*program)->historyRecorder().record(round);
        (*program)->historyRecorder().flush();
        HistoryWindow& window = (*program)->historyWindow();
        // The same box is watched through the whole test, since each command is expected to reuse
        // this one window.
        const auto& entry = Child<QComboBox>(window, QStringLiteral("cmbEntry"));

        RightClick(*program, ServerLabel((*program)->mainWindow(), 1),
                   QStringLiteral("mnuServerHistory"));
        QTRY_VERIFY(window.isVisible());
        // The text goes on after the name; the blank in the prefix keeps a longer name beginning
        // with B from passing.
        QTRY_VERIFY2(entry.currentText().startsWith(QStringLiteral("B ")),
                     qPrintable(entry.currentText()));

        RightClick(*program, GatewayLabel((*program)->gateWayWindow(), 0),
                   QStringLiteral("mnuGateHistory"));
        // G shares slot 0 with server A, so this also shows that the gateway menu passes on the
        // right kind.
        QTRY_VERIFY2(entry.currentText().startsWith(QStringLiteral("G ")),
                     qPrintable(entry.currentText()));

        // Hidden first, so that its being visible again can be put down to the tray command.
        window.hide();
        MenuItem(*program, QStringLiteral("mnuHistory")).trigger();
        QTRY_VERIFY(window.isVisible());
        // G was the last entry chosen, and the tray command must not reset that choice.
        QTRY_VERIFY(entry.currentText().startsWith(QStringLiteral("G ")));
        // One item for each entry recorded: A, B and G.
        QCOMPARE(entry.count(), 3);
    }

private:
    // Rebuilt by init for every test and data row, so launcher and dialog lists begin empty each
    // time.
    std::unique_ptr<TestProgram> program;
};

QTEST_MAIN(TrayCommandsTest)
#include "tst_traycommands.moc"
