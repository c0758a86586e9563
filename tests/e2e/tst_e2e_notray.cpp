// The built monitor on a real X display with no notification area at all: its main window
// comes up by itself, and a right-click on the window's bare surface opens the tray menu,
// whose Quit Application ends the program as from the tray.
#include "core/EntryKeys.h"
#include "core/platform/IniSettingsStore.h"
#include "support/IsolatedMonitor.h"
#include "support/XDesktop.h"

#include <QProcess>
#include <QRect>
#include <QTest>
#include <functional>
#include <optional>

using namespace tarvik;
using namespace tarvik::test;

namespace {

constexpr int kPatienceMs = 30000;

} // namespace

class EndToEndNoTrayTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        monitor = std::make_unique<IsolatedMonitor>();
        QVERIFY(monitor->prepare(QStringLiteral(TARVIK_BINARY)));
        IniSettingsStore store(monitor->configFolder());
        store.setValue(kApplication, kMonSection, MonKey::NoOfServers, QStringLiteral("1"));
        store.setValue(kApplication, kMonSection, SlotKey(ServerField::MName, 0),
                       QStringLiteral("A"));
        // No session bus either, so no StatusNotifier host of the machine's session can
        // serve as the tray.
        qputenv("DBUS_SESSION_BUS_ADDRESS",
                QStringLiteral("unix:path=%1/no-bus").arg(monitor->runtimeFolder()).toUtf8());
        QTRY_VERIFY_WITH_TIMEOUT(DisplayAnswers(), kPatienceMs);
        QVERIFY(monitor->start(QStringLiteral("xcb")));
    }

    void cleanup() { monitor.reset(); }

    void theMainWindowShowsAndItsSurfaceOpensTheTrayMenu() {
        QTRY_VERIFY2_WITH_TIMEOUT(MonitorWindowOnScreen().has_value(), qPrintable(monitorState()),
                                  kPatienceMs);
        const QRect main = MonitorWindowOnScreen()->frame;

        ClickAt(AtTwips(main, 60, 60), 3);
        QTRY_VERIFY_WITH_TIMEOUT(FindWindow([&main](const ScreenWindow& w) {
                                     return w.frame != main && w.frame.width() > 0;
                                 }).has_value(),
                                 kPatienceMs);
        PressKeys({QStringLiteral("Down"), QStringLiteral("Return")}); // Quit Application
        QTRY_VERIFY_WITH_TIMEOUT(WindowNamed(QStringLiteral("Exit Confirm")).has_value(),
                                 kPatienceMs);
        const std::optional<ScreenWindow> box = WindowNamed(QStringLiteral("Exit Confirm"));
        QVERIFY(box.has_value());
        Confirm(*box);

        QTRY_COMPARE_WITH_TIMEOUT(monitor->process.state(), QProcess::NotRunning, kPatienceMs);
        QCOMPARE(monitor->process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(monitor->process.exitCode(), 0);
        QCOMPARE(monitor->standardError(), QString());
    }

private:
    // What the monitor did, for a failure report.
    QString monitorState() {
        return QStringLiteral("monitor %1, exit code %2, standard error: %3")
            .arg(monitor->process.state() == QProcess::NotRunning ? QStringLiteral("ended")
                                                                  : QStringLiteral("running"))
            .arg(monitor->process.exitCode())
            .arg(monitor->standardError());
    }

    std::unique_ptr<IsolatedMonitor> monitor;
};

QTEST_GUILESS_MAIN(EndToEndNoTrayTest)
#include "tst_e2e_notray.moc"
