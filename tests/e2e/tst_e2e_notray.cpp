// The built monitor on a real X display with no notification area at all: its main window
// comes up by itself, and a right-click on the window's bare surface opens the tray menu,
// whose Quit Application ends the program as from the tray.
#include "core/EntryKeys.h"
#include "core/platform/IniSettingsStore.h"
#include "support/IsolatedMonitor.h"

#include <QProcess>
#include <QRect>
#include <QTest>
#include <functional>
#include <optional>

using tarvik::test::IsolatedMonitor;
using namespace tarvik;

namespace {

constexpr int kPatienceMs = 30000;

struct Window {
    QString id;
    QRect frame;
    QString name;
};

QString xdotool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The monitor's windows that are on the screen now.
QList<Window> visibleWindows() {
    QList<Window> windows;
    const QStringList ids = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                     QStringLiteral("--class"), QStringLiteral("tarvik")})
                                .split(u'\n', Qt::SkipEmptyParts);
    for (const QString& id : ids) {
        QHash<QString, int> values;
        const QStringList lines =
            xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id})
                .split(u'\n', Qt::SkipEmptyParts);
        for (const QString& line : lines) {
            const QStringList pair = line.split(u'=');
            if (pair.size() == 2) {
                values.insert(pair[0], pair[1].toInt());
            }
        }
        const QString name = xdotool({QStringLiteral("getwindowname"), id}).trimmed();
        windows.append(
            {id,
             QRect(values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")),
                   values.value(QStringLiteral("WIDTH")), values.value(QStringLiteral("HEIGHT"))),
             name});
    }
    return windows;
}

std::optional<Window> findWindow(const std::function<bool(const Window&)>& wanted) {
    for (const Window& window : visibleWindows()) {
        if (wanted(window)) {
            return window;
        }
    }
    return std::nullopt;
}

std::optional<Window> mainWindow() {
    return findWindow([](const Window& w) { return w.frame.width() > 300; });
}

std::optional<Window> named(const QString& name) {
    return findWindow([&name](const Window& w) { return w.name == name; });
}

void clickAt(const QPoint& point, int button) {
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(point.x()),
             QString::number(point.y()), QStringLiteral("click"), QString::number(button)});
}

void keys(const QStringList& names) {
    xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100")} +
            names);
}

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
        QVERIFY(monitor->start(QStringLiteral("xcb")));
    }

    void cleanup() { monitor.reset(); }

    void theMainWindowShowsAndItsSurfaceOpensTheTrayMenu() {
        QTRY_VERIFY2_WITH_TIMEOUT(mainWindow().has_value(), qPrintable(monitorState()),
                                  kPatienceMs);
        const QRect main = mainWindow()->frame;

        clickAt(at(main, 60, 60), 3);
        QTRY_VERIFY_WITH_TIMEOUT(findWindow([&main](const Window& w) {
                                     return w.frame != main && w.frame.width() > 0;
                                 }).has_value(),
                                 kPatienceMs);
        keys({QStringLiteral("Down"), QStringLiteral("Return")}); // Quit Application
        QTRY_VERIFY_WITH_TIMEOUT(named(QStringLiteral("Exit Confirm")).has_value(), kPatienceMs);
        const std::optional<Window> confirm = named(QStringLiteral("Exit Confirm"));
        QVERIFY(confirm.has_value());
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), confirm->id});
        keys({QStringLiteral("Return")});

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

    // A point of the 9270 by 6210 twips main window, given in twips.
    static QPoint at(const QRect& main, int x, int y) {
        return {main.left() + x * main.width() / 9270, main.top() + y * main.height() / 6210};
    }

    std::unique_ptr<IsolatedMonitor> monitor;
};

QTEST_GUILESS_MAIN(EndToEndNoTrayTest)
#include "tst_e2e_notray.moc"
