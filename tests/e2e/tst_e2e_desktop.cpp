// The built monitor on a real X display with an XEmbed tray, driven with the mouse and the
// keyboard as an operator drives it: the tray menu's Quit Application, and Remove Server from
// the entry menu of a grid label.
#include "core/EntryKeys.h"
#include "core/platform/IniSettingsStore.h"
#include "support/IsolatedMonitor.h"

#include <QProcess>
#include <QRect>
#include <QTest>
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

// The docked tray icon: a small window of the monitor at the top edge, where the tray is.
std::optional<Window> trayIcon() {
    return findWindow([](const Window& w) {
        return w.frame.width() > 0 && w.frame.width() <= 64 && w.frame.top() < 64;
    });
}

std::optional<Window> named(const QString& name) {
    return findWindow([&name](const Window& w) { return w.name == name; });
}

void clickAt(const QPoint& point, int button, int repeat = 1) {
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(point.x()),
             QString::number(point.y()), QStringLiteral("click"), QStringLiteral("--repeat"),
             QString::number(repeat), QStringLiteral("--delay"), QStringLiteral("80"),
             QString::number(button)});
}

void keys(const QStringList& names) {
    xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100")} +
            names);
}

// Answers a message box with its default button.
void confirm(const Window& box) {
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), box.id});
    keys({QStringLiteral("Return")});
}

} // namespace

class EndToEndDesktopTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        tray.start(QStringLiteral("trayer"),
                   {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                    QStringLiteral("right"), QStringLiteral("--widthtype"),
                    QStringLiteral("request"), QStringLiteral("--height"), QStringLiteral("24"),
                    QStringLiteral("--SetDockType"), QStringLiteral("false")});
        QVERIFY2(tray.waitForStarted(), "trayer does not start");
        monitor = std::make_unique<IsolatedMonitor>();
        QVERIFY(monitor->prepare(QStringLiteral(TARVIK_BINARY)));
        IniSettingsStore store(monitor->configFolder());
        const QStringList names{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
        for (int slot = 0; slot < names.size(); ++slot) {
            for (const QString& field : ServerField::All) {
                store.setValue(kApplication, kMonSection, SlotKey(field, slot),
                               field + u'-' + names[slot]);
            }
            store.setValue(kApplication, kMonSection, SlotKey(ServerField::MName, slot),
                           names[slot]);
        }
        store.setValue(kApplication, kMonSection, MonKey::NoOfServers, QStringLiteral("3"));
        QVERIFY(monitor->start(QStringLiteral("xcb")));
        QTRY_VERIFY_WITH_TIMEOUT(trayIcon().has_value(), kPatienceMs);
    }

    void cleanup() {
        monitor.reset();
        tray.kill();
        tray.waitForFinished();
    }

    void quitFromTheTrayMenuEndsWithStatusZero() {
        clickAt(trayIcon()->frame.center(), 3);
        QTRY_VERIFY_WITH_TIMEOUT(
            findWindow([](const Window& w) { return w.frame.width() > 64; }).has_value(),
            kPatienceMs);
        keys({QStringLiteral("Down"), QStringLiteral("Return")}); // Quit Application
        QTRY_VERIFY_WITH_TIMEOUT(named(QStringLiteral("Exit Confirm")).has_value(), kPatienceMs);
        confirm(*named(QStringLiteral("Exit Confirm")));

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
        const QRect main = showMainWindow();
        const QPoint label0 = at(main, 120 + 2055 / 2, 1200 + 735 / 2);
        clickAt(label0, 3);
        QTRY_VERIFY_WITH_TIMEOUT(findWindow([&main](const Window& w) {
                                     return w.frame != main && w.frame.width() > 64;
                                 }).has_value(),
                                 kPatienceMs);
        keys({QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")});
        QTRY_VERIFY_WITH_TIMEOUT(named(QStringLiteral("Confirm Remove")).has_value(), kPatienceMs);
        confirm(*named(QStringLiteral("Confirm Remove")));

        QTRY_COMPARE_WITH_TIMEOUT(monitor->mon(MonKey::NoOfServers), QStringLiteral("2"),
                                  kPatienceMs);
        QTRY_COMPARE_WITH_TIMEOUT(monitor->mon(SlotKey(ServerField::MName, 0)), QStringLiteral("B"),
                                  kPatienceMs);
        QTRY_COMPARE_WITH_TIMEOUT(monitor->mon(SlotKey(ServerField::URL, 1)),
                                  QStringLiteral("URL-C"), kPatienceMs);
        for (const QString& field : ServerField::All) {
            QTRY_COMPARE_WITH_TIMEOUT(monitor->mon(SlotKey(field, 2)), QString(), kPatienceMs);
        }
        QTRY_COMPARE_WITH_TIMEOUT(IniSettingsStore(monitor->configFolder())
                                      .value(kApplication, kSpeechSection, kSayThisKey),
                                  QStringLiteral("Server A has been removed from the server list"),
                                  kPatienceMs);
        QCOMPARE(monitor->standardError(), QString());
    }

    // A ping of 127.0.0.1 typed into the main window: a real echo, spoken.
    void manualPingFromTheMainWindow() {
        const QRect main = showMainWindow();
        clickAt(at(main, 5880 + 1575 / 2, 5280 + 285 / 2), 1);
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("50"),
                 QStringLiteral("127.0.0.1")});
        clickAt(at(main, 7680 + 240, 5160 + 240), 1);
        QTRY_COMPARE_WITH_TIMEOUT(
            IniSettingsStore(monitor->configFolder())
                .value(kApplication, kSpeechSection, kSayThisKey),
            QStringLiteral("Pinged the server 127.0.0.1. The ping was successful"), kPatienceMs);
        QCOMPARE(monitor->standardError(), QString());
    }

private:
    // Shows the main window with a double-click on the tray icon; its frame on the screen.
    static QRect showMainWindow() {
        clickAt(trayIcon()->frame.center(), 1, 2);
        const auto isMain = [](const Window& w) { return w.frame.width() > 300; };
        [&] { QTRY_VERIFY_WITH_TIMEOUT(findWindow(isMain).has_value(), kPatienceMs); }();
        const auto main = findWindow(isMain);
        return main ? main->frame : QRect();
    }

    // A point of the 9270 by 6210 twips main window, given in twips.
    static QPoint at(const QRect& main, int x, int y) {
        return {main.left() + x * main.width() / 9270, main.top() + y * main.height() / 6210};
    }

    QProcess tray;
    std::unique_ptr<IsolatedMonitor> monitor;
};

QTEST_GUILESS_MAIN(EndToEndDesktopTest)
#include "tst_e2e_desktop.moc"
