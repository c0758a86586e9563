// Alarm handling in the built monitor on a real X display with an XEmbed tray, driven with the
// mouse and the keyboard: failures before alarm, pause and resume, acknowledgement and quiet
// hours. Whether an alarm sounds is read from outside through the metrics endpoint, which
// reports the alarm's timers; what is stored, logged and spoken from the files.
#include "core/EntryKeys.h"
#include "core/platform/IniSettingsStore.h"
#include "support/IsolatedMonitor.h"
#include "support/LocalHttpServer.h"
#include "support/MetricsHttp.h"
#include "support/XDesktop.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QProcess>
#include <QRect>
#include <QTcpServer>
#include <QTest>
#include <optional>

using namespace tarvik;
using namespace tarvik::test;

namespace {

constexpr int kPatienceMs = 30000;
// A web round comes every 50 seconds; this covers one with room to spare.
constexpr int kRoundMs = 75000;

quint16 FreePort() {
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost) ? probe.serverPort() : 0;
}

// The server answers with content (up) or with an empty body (a failed check).
void SetUp(LocalHttpServer& server, bool up) {
    server.route(QStringLiteral("/"), LocalHttpServer::Route(200, up ? "ok" : ""));
}

} // namespace

class EndToEndAlarmHandlingTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        QTRY_VERIFY_WITH_TIMEOUT(DisplayAnswers(), kPatienceMs);
        QVERIFY2(StartXEmbedTray(tray), "trayer does not start");
        monitor = std::make_unique<IsolatedMonitor>();
        QVERIFY(monitor->prepare(QStringLiteral(TARVIK_BINARY)));
        metricsPort = FreePort();
        QVERIFY(metricsPort != 0);
    }

    void cleanup() {
        monitor.reset();
        tray.kill();
        tray.waitForFinished();
    }

    // Three failures before alarm: a server that fails twice, answers, then fails three times
    // is reported at the third of those only. A second server, paused from its entry menu
    // before the first round, is not asked at all until it is resumed.
    void failuresBeforeAlarmAndPause() {
        LocalHttpServer flaky;
        LocalHttpServer paused;
        SetUp(flaky, false);
        SetUp(paused, true);
        start({{MonKey::ServerFailuresBeforeAlarm, QStringLiteral("3")}},
              {{QStringLiteral("Flaky"), flaky.url(QStringLiteral("/"))},
               {QStringLiteral("Held"), paused.url(QStringLiteral("/"))}});
        ShowMonitorWindow();
        chooseFromEntryMenu(1, 7); // Pause Checks
        QTRY_COMPARE_WITH_TIMEOUT(monitor->mon(QStringLiteral("Paused1")), QStringLiteral("1"),
                                  kPatienceMs);

        for (int round = 1; round <= 5; ++round) {
            QTRY_COMPARE_WITH_TIMEOUT(flaky.requests(), round, kRoundMs);
            if (round == 2) {
                SetUp(flaky, true);
            } else if (round == 3) {
                SetUp(flaky, false);
            }
            QTest::qWait(1000);
            QCOMPARE(failedLines(flaky), 0);
            QCOMPARE(alarm(), QByteArray("0"));
            QCOMPARE(monitor->mon(QStringLiteral("DownSince0")), QString());
        }
        QCOMPARE(paused.requests(), 0);
        chooseFromEntryMenu(1, 7); // Resume Checks
        QTRY_COMPARE_WITH_TIMEOUT(monitor->mon(QStringLiteral("Paused1")), QString(), kPatienceMs);

        QTRY_COMPARE_WITH_TIMEOUT(flaky.requests(), 6, kRoundMs);
        QTRY_COMPARE_WITH_TIMEOUT(failedLines(flaky), 1, kPatienceMs);
        QTRY_COMPARE_WITH_TIMEOUT(alarm(), QByteArray("1"), kPatienceMs);
        QTRY_COMPARE_WITH_TIMEOUT(paused.requests(), 1, kPatienceMs);
        const QStringList log = monitor->logLines();
        QVERIFY(log.filter(QStringLiteral("Paused checks of Held")).size() == 1);
        QVERIFY(log.filter(QStringLiteral("Resumed checks of Held")).size() == 1);
        QCOMPARE(unexpectedErrors(), QString());
    }

    // Two servers down, the second in quiet hours that end two or three minutes after start-up.
    // Acknowledging the first stops the alarm, since the quiet one keeps none going; when the
    // quiet hours end, the second's alarm and warning come. Acknowledged too, the alarm stops
    // again. The first answers, which ends its acknowledgement: its next failure alarms.
    void acknowledgeAndQuietHours() {
        LocalHttpServer first;
        LocalHttpServer second;
        SetUp(first, false);
        SetUp(second, false);
        const QDateTime now = QDateTime::currentDateTime();
        // Two to three minutes from now: after the first round, and after the first
        // acknowledgement.
        const QDateTime endAt =
            QDateTime(now.date(), QTime(now.time().hour(), now.time().minute())).addSecs(180);
        const QString quiet = QStringLiteral("Mon-Sun %1-%2")
                                  .arg(now.addSecs(-3600).toString(QStringLiteral("HH:mm")),
                                       endAt.toString(QStringLiteral("HH:mm")));
        start({{SlotKey(ServerField::QuietHours, 1), quiet}},
              {{QStringLiteral("Alpha"), first.url(QStringLiteral("/"))},
               {QStringLiteral("Beta"), second.url(QStringLiteral("/"))}});

        QTRY_COMPARE_WITH_TIMEOUT(alarm(), QByteArray("1"), kRoundMs);
        // The alarm may come from the first failure before the second is logged.
        QTRY_COMPARE_WITH_TIMEOUT(failedLines(second), 1, kPatienceMs);
        ShowMonitorWindow();
        acknowledge(0, QStringLiteral("power work"));
        QTRY_COMPARE_WITH_TIMEOUT(monitor->mon(QStringLiteral("AckReason0")),
                                  QStringLiteral("power work"), kPatienceMs);
        QTRY_COMPARE_WITH_TIMEOUT(alarm(), QByteArray("0"), kPatienceMs);
        QTRY_COMPARE_WITH_TIMEOUT(sample("tarvik_acknowledged", "Alpha"), QByteArray("1"),
                                  kPatienceMs);
        QVERIFY(!monitor->sayThis().contains(QStringLiteral("Beta")));

        // The quiet hours end with Beta still down.
        QTRY_COMPARE_WITH_TIMEOUT(alarm(), QByteArray("1"), 4 * 60000);
        QVERIFY(QDateTime::currentDateTime() >= endAt.addSecs(-1));
        QTRY_VERIFY_WITH_TIMEOUT(monitor->sayThis().contains(QStringLiteral("Beta")), kPatienceMs);
        acknowledge(1, QStringLiteral("disk swap"));
        QTRY_COMPARE_WITH_TIMEOUT(alarm(), QByteArray("0"), kPatienceMs);

        SetUp(first, true);
        QTRY_COMPARE_WITH_TIMEOUT(sample("tarvik_acknowledged", "Alpha"), QByteArray("0"),
                                  kRoundMs);
        QCOMPARE(monitor->mon(QStringLiteral("AckReason0")), QString());
        QCOMPARE(alarm(), QByteArray("0"));
        SetUp(first, false);
        QTRY_COMPARE_WITH_TIMEOUT(alarm(), QByteArray("1"), kRoundMs);
        QVERIFY(
            monitor->logLines().filter(QStringLiteral("Acknowledged Alpha: power work")).size() ==
            1);
        QCOMPARE(unexpectedErrors(), QString());
    }

private:
    void start(const QList<QPair<QString, QString>>& settings,
               const QList<QPair<QString, QString>>& servers) {
        IniSettingsStore store(monitor->configFolder());
        SettingValues values{
            {MonKey::NoOfServers, QString::number(servers.size())},
            {MonKey::MetricsListen, QStringLiteral("127.0.0.1:%1").arg(metricsPort)}};
        for (int slot = 0; slot < servers.size(); ++slot) {
            values.append({SlotKey(ServerField::MName, slot), servers[slot].first});
            values.append({SlotKey(ServerField::URL, slot), servers[slot].second});
            values.append({SlotKey(ServerField::IP, slot), QStringLiteral("127.0.0.1")});
        }
        for (const auto& [key, value] : settings) {
            values.append({key, value});
        }
        QVERIFY(store.setValues(kApplication, kMonSection, values));
        QVERIFY(monitor->start(QStringLiteral("xcb")));
        QTRY_VERIFY_WITH_TIMEOUT(TrayIcon().has_value(), kPatienceMs);
    }

    // The web alarm as the metrics endpoint reports it.
    QByteArray alarm() { return sample("tarvik_alarm", nullptr); }

    // A sample's value: of the web alarm, or of an entry's family by its name.
    QByteArray sample(const char* family, const char* name) {
        const QByteArray text = Get(metricsPort, "/metrics").body;
        const QByteArray label = name ? QByteArray("name=\"") + name + '"' : "kind=\"web\"";
        for (const QByteArray& line : text.split('\n')) {
            if (line.startsWith(QByteArray(family) + '{') && line.contains(label)) {
                return line.mid(line.lastIndexOf(' ') + 1);
            }
        }
        return {};
    }

    int failedLines(const LocalHttpServer& server) const {
        return int(monitor->logLines()
                       .filter(QStringLiteral("Failed test for ") + server.url(QStringLiteral("/")))
                       .size());
    }

    // Standard error but the line that says where the metrics are served.
    QString unexpectedErrors() const {
        QStringList lines = monitor->standardError().split(u'\n', Qt::SkipEmptyParts);
        lines.removeIf([](const QString& line) {
            return line.startsWith(QStringLiteral("tarvik: metrics: serving"));
        });
        return lines.join(u'\n');
    }

    // Right-clicks the label of a web server slot and chooses the menu's nth item. A busy
    // machine may lose the click: the menu is asked for again, with the window shown anew.
    static void chooseFromEntryMenu(int slot, int item) {
        bool popped = false;
        for (int attempt = 0; attempt < 3 && !popped; ++attempt) {
            const QRect main = ShowMonitorWindow();
            ClickAt(AtTwips(main, 120 + 2055 / 2, (slot == 0 ? 1200 : 2040) + 735 / 2), 3);
            QDeadlineTimer deadline(15000);
            while (!popped && !deadline.hasExpired()) {
                popped = FindWindow([&main](const ScreenWindow& w) {
                             return w.frame != main && w.frame.width() > 64;
                         }).has_value();
                if (!popped) {
                    QTest::qWait(250);
                }
            }
            if (!popped) {
                PressKeys({QStringLiteral("Escape")});
            }
        }
        QVERIFY2(popped, "the entry menu does not pop up");
        QStringList keys;
        for (int n = 0; n < item; ++n) {
            keys << QStringLiteral("Down");
        }
        keys << QStringLiteral("Return");
        PressKeys(keys);
    }

    void acknowledge(int slot, const QString& reason) {
        const QRect main = ShowMonitorWindow();
        chooseFromEntryMenu(slot, 8); // Acknowledge...
        QTRY_VERIFY_WITH_TIMEOUT(FindWindow([&main](const ScreenWindow& w) {
                                     return w.frame != main && w.frame.width() > 150;
                                 }).has_value(),
                                 kPatienceMs);
        QTest::qWait(500);
        Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("50"), reason});
        PressKeys({QStringLiteral("Return")});
    }

    QProcess tray;
    std::unique_ptr<IsolatedMonitor> monitor;
    quint16 metricsPort = 0;
};

QTEST_GUILESS_MAIN(EndToEndAlarmHandlingTest)
#include "tst_e2e_alarmhandling.moc"
