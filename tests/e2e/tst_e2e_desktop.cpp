// The built monitor on a real X display with an XEmbed tray, driven with the mouse and the
// keyboard as an operator drives it: the tray menu's Quit Application and Settings..., and
// Remove Server from the entry menu of a grid label.
#include "core/EntryKeys.h"
#include "core/platform/IniSettingsStore.h"
#include "support/IsolatedMonitor.h"
#include "support/MetricsHttp.h"
#include "support/XDesktop.h"

#include <QProcess>
#include <QRect>
#include <QTcpServer>
#include <QTest>
#include <optional>

using namespace tarvik;
using namespace tarvik::test;

namespace {

// An upper limit for each wait, not a delay: the QTRY macros poll and go on as soon as the
// condition holds.
constexpr int kPatienceMs = 30000;

} // namespace

// Each test function gets a tray and a monitor of its own, set up in init and taken down in
// cleanup, so none sees the settings another has changed. Clicks and keys go in through the X
// display; results are read back from the stored settings, the windows on screen, standard error
// and the exit status.
class EndToEndDesktopTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        QTRY_VERIFY_WITH_TIMEOUT(DisplayAnswers(), kPatienceMs);
        QVERIFY2(StartXEmbedTray(tray), "trayer does not start");
        monitor = std::make_unique<IsolatedMonitor>();
        QVERIFY(monitor->prepare(QStringLiteral(TARVIK_BINARY)));
        IniSettingsStore store(monitor->configFolder());
        const QStringList names{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
        // Every field gets a value that names both itself and its server, such as URL-C for slot
        // 2, so a test can tell which server's data a slot holds after a removal.
        for (int slot = 0; slot < names.size(); ++slot) {
            for (const QString& field : ServerField::All) {
                store.setValue(kApplication, kMonSection, SlotKey(field, slot),
                               field + u'-' + names[slot]);
            }
            // Replaces the value the loop has just written, so the name is a bare A, B or C, as
            // the tests expect it in slots and in spoken text.
            store.setValue(kApplication, kMonSection, SlotKey(ServerField::MName, slot),
                           names[slot]);
        }
        store.setValue(kApplication, kMonSection, MonKey::NoOfServers, QStringLiteral("3"));
        QVERIFY(monitor->start(QStringLiteral("xcb")));
        // The tests dereference TrayIcon() without checking it, so none may begin before the icon
        // has docked.
        QTRY_VERIFY_WITH_TIMEOUT(TrayIcon().has_value(), kPatienceMs);
    }

    void cleanup() {
        // The monitor goes before the tray, because a running monitor that loses its tray brings
        // up its main window.
        monitor.reset();
        tray.kill();
        tray.waitForFinished();
    }

    // Covers the whole way out: menu, confirmation, a normal exit with code 0, and the window's
    // place left in the settings.
    void quitFromTheTrayMenuEndsWithStatusZero() {
        ClickAt(TrayIcon()->frame.center(), 3);
        // The menu is recognised by its width alone: a window wider than 64 pixels counts. Keys
        // pressed before it is up would miss it.
        QTRY_VERIFY_WITH_TIMEOUT(
            FindWindow([](const ScreenWindow& w) { return w.frame.width() > 64; }).has_value(),
            kPatienceMs);
        PressKeys({QStringLiteral("Down"), QStringLiteral("Return")}); // Quit Application
        QTRY_VERIFY_WITH_TIMEOUT(WindowNamed(QStringLiteral("Exit Confirm")).has_value(),
                                 kPatienceMs);
        Confirm(*WindowNamed(QStringLiteral("Exit Confirm")));

        QTRY_COMPARE_WITH_TIMEOUT(monitor->process.state(), QProcess::NotRunning, kPatienceMs);
        QCOMPARE(monitor->process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(monitor->process.exitCode(), 0);
        bool top = false;
        bool left = false;
        monitor->mon(MonKey::Top).toDouble(&top);
        monitor->mon(MonKey::Left).toDouble(&left);
        QVERIFY2(top && left, "the main window's place is not stored");
        QCOMPARE(monitor->standardError(), QString());
    }

    // A, B and C; removing A leaves B and C in slots 0 and 1 and slot 2 empty.
    void removeServerFromTheEntryMenu() {
        const QRect main = ShowMonitorWindow();
        // The centre of the first label, with its left top corner at 120, 1200 and a size of 2055
        // by 735 twips: 120 + 1027 = 1147 across and 1200 + 367 = 1567 down.
        const QPoint label0 = AtTwips(main, 120 + 2055 / 2, 1200 + 735 / 2);
        ClickAt(label0, 3);
        // The main window is on screen here and may be wide enough too, so it is ruled out by its
        // frame.
        QTRY_VERIFY_WITH_TIMEOUT(FindWindow([&main](const ScreenWindow& w) {
                                     return w.frame != main && w.frame.width() > 64;
                                 }).has_value(),
                                 kPatienceMs);
        PressKeys({QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")});
        QTRY_VERIFY_WITH_TIMEOUT(WindowNamed(QStringLiteral("Confirm Remove")).has_value(),
                                 kPatienceMs);
        Confirm(*WindowNamed(QStringLiteral("Confirm Remove")));

        QTRY_COMPARE_WITH_TIMEOUT(monitor->mon(MonKey::NoOfServers), QStringLiteral("2"),
                                  kPatienceMs);
        QTRY_COMPARE_WITH_TIMEOUT(monitor->mon(SlotKey(ServerField::MName, 0)), QStringLiteral("B"),
                                  kPatienceMs);
        // C's URL has moved from slot 2 to slot 1, which shows that a server's other fields move
        // along with its name.
        QTRY_COMPARE_WITH_TIMEOUT(monitor->mon(SlotKey(ServerField::URL, 1)),
                                  QStringLiteral("URL-C"), kPatienceMs);
        // An empty value and a missing one compare equal here, so the slot may be blanked or its
        // keys removed.
        for (const QString& field : ServerField::All) {
            QTRY_COMPARE_WITH_TIMEOUT(monitor->mon(SlotKey(field, 2)), QString(), kPatienceMs);
        }
        // The whole expression is evaluated again at each poll, so every try reads through a new
        // store object.
        QTRY_COMPARE_WITH_TIMEOUT(IniSettingsStore(monitor->configFolder())
                                      .value(kApplication, kSpeechSection, kSayThisKey),
                                  QStringLiteral("Server A has been removed from the server list"),
                                  kPatienceMs);
        QCOMPARE(monitor->standardError(), QString());
    }

    // A ping of 127.0.0.1 typed into the main window: a real echo, spoken.
    void manualPingFromTheMainWindow() {
        const QRect main = ShowMonitorWindow();
        // The click puts the keyboard focus into the address field, where the typed text has to
        // go.
        ClickAt(AtTwips(main, 5880 + 1575 / 2, 5280 + 285 / 2), 1);
        Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("50"),
                 QStringLiteral("127.0.0.1")});
        ClickAt(AtTwips(main, 7680 + 240, 5160 + 240), 1);
        QTRY_COMPARE_WITH_TIMEOUT(
            IniSettingsStore(monitor->configFolder())
                .value(kApplication, kSpeechSection, kSayThisKey),
            QStringLiteral("Pinged the server 127.0.0.1. The ping was successful"), kPatienceMs);
        QCOMPARE(monitor->standardError(), QString());
    }

    // Settings... from the tray menu, typed into with the keyboard: a saved threshold reaches
    // the file, and a listen address starts the metrics endpoint without a restart.
    void settingsFromTheTrayMenu() {
        ClickAt(TrayIcon()->frame.center(), 3);
        QTRY_VERIFY_WITH_TIMEOUT(
            FindWindow([](const ScreenWindow& w) { return w.frame.width() > 64; }).has_value(),
            kPatienceMs);
        // In a menu just opened nothing is selected yet, so Up wraps round to the last entry.
        PressKeys({QStringLiteral("Up"), QStringLiteral("Return")}); // Settings..., the last
        QTRY_VERIFY_WITH_TIMEOUT(WindowNamed(QStringLiteral("Settings")).has_value(), kPatienceMs);
        const ScreenWindow settings = *WindowNamed(QStringLiteral("Settings"));
        // Typed keys go to the focused window; --sync waits until the focus has really moved.
        Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), settings.id});
        // Alt+W reaches the threshold field by its shortcut, and Ctrl+A selects what it holds, so
        // that the 3 replaces the old value instead of being added to it.
        PressKeys({QStringLiteral("alt+w"), QStringLiteral("ctrl+a")});
        Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("50"),
                 QStringLiteral("3")});
        PressKeys({QStringLiteral("alt+s")});
        QTRY_COMPARE_WITH_TIMEOUT(monitor->mon(MonKey::ServerFailuresBeforeAlarm),
                                  QStringLiteral("3"), kPatienceMs);
        // Saving the settings has left the server entries alone, down to the last slot.
        QCOMPARE(monitor->mon(SlotKey(ServerField::MName, 2)), QStringLiteral("C"));

        quint16 port = 0;
        {
            // Port 0 is the default of listen, so the system picks a free port. The probe closes
            // at the end of the block, which frees the port for the monitor.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            port = probe.serverPort();
        }
        // The Settings window is still open after the first save, so the next field is reached
        // without going through the menu again.
        PressKeys({QStringLiteral("alt+l"), QStringLiteral("ctrl+a")});
        Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("50"),
                 QStringLiteral("127.0.0.1:%1").arg(port)});
        PressKeys({QStringLiteral("alt+s")});
        QTRY_COMPARE_WITH_TIMEOUT(monitor->mon(MonKey::MetricsListen),
                                  QStringLiteral("127.0.0.1:%1").arg(port), kPatienceMs);
        QTRY_COMPARE_WITH_TIMEOUT(Get(port, "/metrics").status, 200, kPatienceMs);
        QVERIFY(Get(port, "/metrics").body.contains("tarvik_"));
        QTRY_VERIFY_WITH_TIMEOUT(
            monitor->standardError().contains(
                QStringLiteral("serving http://127.0.0.1:%1/metrics").arg(port)),
            kPatienceMs);
        // The serving message is the only line allowed on standard error; the empty part after its
        // newline is not counted.
        QCOMPARE(monitor->standardError().split(u'\n', Qt::SkipEmptyParts).size(), 1);
    }

    // The panel ends: the main window comes up in its stead. The panel comes back: the icon
    // docks again and the window goes back into the tray.
    void theWindowStandsInForATrayThatWentAway() {
        // The window must be hidden at first, or its being there later would not show that the
        // tray's end brought it up.
        QVERIFY(!MonitorWindowOnScreen().has_value());
        tray.kill();
        tray.waitForFinished();
        QTRY_VERIFY_WITH_TIMEOUT(MonitorWindowOnScreen().has_value(), kPatienceMs);

        QVERIFY2(StartXEmbedTray(tray), "trayer does not start");
        QTRY_VERIFY_WITH_TIMEOUT(!MonitorWindowOnScreen().has_value(), kPatienceMs);
        QTRY_VERIFY_WITH_TIMEOUT(TrayIcon().has_value(), kPatienceMs);
        QCOMPARE(monitor->process.state(), QProcess::Running);
        QCOMPARE(monitor->standardError(), QString());
    }

private:
    QProcess tray;
    // Held by pointer so that init can make a new monitor for each test and cleanup can end its
    // life before the tray's.
    std::unique_ptr<IsolatedMonitor> monitor;
};

QTEST_GUILESS_MAIN(EndToEndDesktopTest)
#include "tst_e2e_desktop.moc"
