// The built monitor without a desktop, as a small server runs it: no display at all, checks
// logged and recorded, metrics served where the settings say, SIGTERM ending it cleanly, the
// one-instance claim shared with the desktop monitor, and settings the endpoint cannot use
// said clearly while the monitoring goes on.
#include "FilesInTheWay.h"
#include "support/IsolatedMonitor.h"
#include "support/MetricsHttp.h"

#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>
#include <QUdpSocket>

using namespace tarvik;
using namespace tarvik::test;

namespace {

// Generous: the machine is shared and may be slow.
constexpr int kPatienceMs = 90000;

void SetMon(const IsolatedMonitor& monitor, const QString& key, const QString& value) {
    IniSettingsStore store(monitor.configFolder());
    store.setValue(kApplication, kMonSection, key, value);
}

// Runs the monitor headless: no display of any kind in its environment.
void MakeHeadless(IsolatedMonitor& monitor) {
    monitor.arguments = {QStringLiteral("--headless")};
    monitor.adjustEnvironment = [](QProcessEnvironment& environment) {
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
    };
}

// The port the monitor says it serves metrics on; 0 until it has said so.
quint16 ServedPort(IsolatedMonitor& monitor) {
    static const QRegularExpression served(
        QStringLiteral("tarvik: metrics: serving http://127\\.0\\.0\\.1:(\\d+)/metrics"));
    const QRegularExpressionMatch match = served.match(monitor.fullStandardError());
    return match.hasMatch() ? static_cast<quint16>(match.captured(1).toUInt()) : 0;
}

bool Logged(const IsolatedMonitor& monitor, const QString& text) {
    return !monitor.logLines().filter(text).isEmpty();
}

} // namespace

class EndToEndHeadlessTest final : public QObject {
    Q_OBJECT

    bool prepare(IsolatedMonitor& monitor) {
        if (!monitor.prepare(QStringLiteral(TARVIK_BINARY)))
            return false;
        IniSettingsStore store(monitor.configFolder());
        EnterSilentGateways(store, silent_);
        return true;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(silent_.bind(QHostAddress::LocalHost, 0)); }

    // Without a display it checks, logs and serves what it found; SIGTERM ends it with
    // status 0 and the lock let go.
    void monitorsWithoutADisplayAndEndsOnSigterm() {
        IsolatedMonitor monitor;
        QVERIFY(prepare(monitor));
        SetMon(monitor, QStringLiteral("MetricsListen"), QStringLiteral("127.0.0.1:0"));
        MakeHeadless(monitor);
        QVERIFY(monitor.start());

        QTRY_VERIFY_WITH_TIMEOUT(ServedPort(monitor) != 0, kPatienceMs);
        const quint16 port = ServedPort(monitor);
        const QByteArray down =
            "tarvik_up{kind=\"gateway\",slot=\"1\",name=\"G1\",target=\"127.0.0.1\"} 0";
        QTRY_VERIFY_WITH_TIMEOUT(Get(port, "/metrics").body.contains(down), kPatienceMs);
        QVERIFY(Logged(monitor, QStringLiteral("Service Failed Test G1")));
        const HttpReply page = Get(port, "/status.json");
        QCOMPARE(page.status, 200);
        QVERIFY(page.body.contains("\"G0\""));

        monitor.process.terminate();
        QVERIFY(monitor.process.waitForFinished(30000));
        QCOMPARE(monitor.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(monitor.process.exitCode(), 0);
        QVERIFY2(
            monitor.fullStandardError().endsWith(QStringLiteral("tarvik: headless: stopped\n")),
            qPrintable(monitor.fullStandardError()));
        QCOMPARE(Get(port, "/metrics").status, 0);
    }

    // One monitor per user, whichever mode each runs in: a headless monitor started beside a
    // running one says so and ends with status 1, before it serves anything.
    void oneInstanceAcrossModes_data() {
        QTest::addColumn<bool>("firstHeadless");
        QTest::newRow("desktop first") << false;
        QTest::newRow("headless first") << true;
    }
    void oneInstanceAcrossModes() {
        QFETCH(bool, firstHeadless);
        IsolatedMonitor first;
        QVERIFY(prepare(first));
        SetMon(first, QStringLiteral("MetricsListen"), QStringLiteral("127.0.0.1:0"));
        if (firstHeadless)
            MakeHeadless(first);
        QVERIFY(first.start());
        // Either mode serves metrics.
        QTRY_VERIFY_WITH_TIMEOUT(ServedPort(first) != 0, kPatienceMs);
        const QString lock = first.runtimeFolder() + QStringLiteral("/tarvik.lock");
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(lock), kPatienceMs);
        QTRY_VERIFY_WITH_TIMEOUT(Logged(first, QStringLiteral("Service Failed Test G1")),
                                 kPatienceMs);

        QProcess second;
        QProcessEnvironment environment = first.process.processEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        second.setProcessEnvironment(environment);
        second.start(first.binFolder() + QStringLiteral("/tarvik"), {QStringLiteral("--headless")});
        QVERIFY(second.waitForFinished(60000));
        QCOMPARE(second.exitCode(), 1);
        QCOMPARE(QString::fromLocal8Bit(second.readAllStandardError()),
                 QStringLiteral("tarvik: headless: You are already running an instance of this "
                                "application\n"));
        QCOMPARE(first.process.state(), QProcess::Running);
    }

    // Settings the endpoint cannot follow are said on standard error and in the log, once;
    // the monitoring goes on without the endpoint.
    void unusableListenSettings_data() {
        QTest::addColumn<QString>("listen");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("said");
        QTest::newRow("address in use")
            << QString() << QString() << QStringLiteral("the address is already in use");
        QTest::newRow("beyond loopback without a token")
            << QStringLiteral("0.0.0.0:0") << QString() << QStringLiteral("only with a token");
        QTest::newRow("not an address")
            << QStringLiteral("localhost:http") << QStringLiteral("secret")
            << QStringLiteral("is not host:port");
    }
    void unusableListenSettings() {
        QFETCH(QString, listen);
        QFETCH(QString, token);
        QFETCH(QString, said);
        QTcpServer taken;
        QVERIFY(taken.listen(QHostAddress::LocalHost, 0));
        if (listen.isEmpty())
            listen = QStringLiteral("127.0.0.1:%1").arg(taken.serverPort());
        IsolatedMonitor monitor;
        QVERIFY(prepare(monitor));
        SetMon(monitor, QStringLiteral("MetricsListen"), listen);
        SetMon(monitor, QStringLiteral("MetricsToken"), token);
        MakeHeadless(monitor);
        QVERIFY(monitor.start());

        QTRY_VERIFY_WITH_TIMEOUT(Logged(monitor, QStringLiteral("Service Failed Test G1")),
                                 kPatienceMs);
        const QStringList problems =
            monitor.fullStandardError().split(u'\n').filter(QStringLiteral("tarvik: metrics: "));
        QCOMPARE(problems.size(), 1);
        QVERIFY2(problems[0].contains(said) &&
                     problems[0].endsWith(QStringLiteral("Monitoring goes on without it.")),
                 qPrintable(problems[0]));
        QCOMPARE(monitor.logLines().filter(QStringLiteral("metrics")).size(), 1);
        QVERIFY(!monitor.fullStandardError().contains(QStringLiteral("secret")));
        QCOMPARE(monitor.process.state(), QProcess::Running);
    }

private:
    QUdpSocket silent_;
};

QTEST_GUILESS_MAIN(EndToEndHeadlessTest)
#include "tst_e2e_headless.moc"
