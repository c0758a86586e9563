#include "PeerProcess.h"
#include "core/DateTimeText.h"
#include "core/EntryKeys.h"
#include "core/platform/IniSettingsStore.h"
#include "gateway/ProbeSeeds.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace tarvik;
using namespace tarvik::test;

// The built monitor and the built gateway peer, run as an operator would run them, on
// loopback and in real time: the first probe goes one second after start, then one a minute.
class TestGatewayEndToEnd final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void gatewayStaysUpWhileThePeerRunsAndFailsAfter();

private:
    QString mon(const QString& key) {
        return IniSettingsStore(root_.path() + QStringLiteral("/config"))
            .value(kApplication, kMonSection, key);
    }
    QString log() const {
        QString text;
        const QDir folder(root_.path() + QStringLiteral("/bin"));
        for (const QString& name : folder.entryList({QStringLiteral("*.txt")}, QDir::Files)) {
            QFile file(folder.filePath(name));
            if (file.open(QIODevice::ReadOnly)) {
                text += QString::fromUtf8(file.readAll());
            }
        }
        return text;
    }

    QTemporaryDir root_;
};

void TestGatewayEndToEnd::gatewayStaysUpWhileThePeerRunsAndFailsAfter() {
    const QString bin = root_.path() + QStringLiteral("/bin");
    const QString config = root_.path() + QStringLiteral("/config");
    const QString runtime = root_.path() + QStringLiteral("/runtime");
    for (const QString& folder : {bin, config, runtime, root_.path() + QStringLiteral("/state")}) {
        QVERIFY(QDir().mkpath(folder));
    }
    QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // The log goes beside the program, so the program runs from a folder of its own.
    const QString monitorPath = bin + QStringLiteral("/tarvik");
    QVERIFY(QFile::copy(QStringLiteral(TARVIK_MONITOR), monitorPath));

    // No probe seeds are stored: the monitor writes its defaults and the peer uses the same.
    PeerProcess peer({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--bind"),
                      QStringLiteral("127.0.0.1")},
                     config);
    const quint16 port = peer.waitForPort();
    QVERIFY2(port != 0, qPrintable(peer.output()));
    {
        IniSettingsStore store(config);
        auto set = [&store](const QString& key, const QString& value) {
            QVERIFY(store.setValue(kApplication, kMonSection, key, value));
        };
        set(MonKey::NoOfGateWays, QStringLiteral("1"));
        set(SlotKey(GatewayField::GateWayName, 0), QStringLiteral("Peer"));
        set(SlotKey(GatewayField::GateWayIP, 0), QStringLiteral("127.0.0.1"));
        set(SlotKey(GatewayField::GateWayPort, 0), QString::number(port));
        // An outage left from an earlier run: the first evaluation that finds the gateway up
        // empties it, which shows from outside that the answers were taken.
        set(SlotKey(GatewayField::GateDownSince, 0), QStringLiteral("01/01/2026 00:00:00"));
    }

    QProcess monitor;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    environment.insert(QStringLiteral("XDG_STATE_HOME"), root_.path() + QStringLiteral("/state"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    monitor.setProcessEnvironment(environment);
    monitor.setProcessChannelMode(QProcess::ForwardedChannels);
    monitor.start(monitorPath, {});
    QVERIFY(monitor.waitForStarted());

    // First round, answered: the evaluation ten seconds later finds the gateway up.
    QTRY_VERIFY_WITH_TIMEOUT(!mon(SlotKey(GatewayField::LGateSend, 0)).isEmpty(), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(peer.output().contains(QStringLiteral("answered 3 times")), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(mon(SlotKey(GatewayField::GateDownSince, 0)), QString(), 20000);
    QCOMPARE(mon(kProbeSeed1Key), QString::number(kDefaultProbeSeeds.first));
    QCOMPARE(mon(SlotKey(GatewayField::LGateFail, 0)), QString());
    QVERIFY(!log().contains(QStringLiteral("Service Failed Test")));

    // Without the peer the next round goes unanswered and is reported by the one after it.
    peer.stop();
    QTRY_VERIFY_WITH_TIMEOUT(log().contains(QStringLiteral("Service Failed Test Peer")), 140000);
    const QString failed = mon(SlotKey(GatewayField::LGateFail, 0));
    QVERIFY(ParseDateTimeText(failed).has_value());
    QCOMPARE(mon(SlotKey(GatewayField::GateDownSince, 0)), failed);
    QCOMPARE(monitor.state(), QProcess::Running);

    monitor.terminate();
    QVERIFY(monitor.waitForFinished(10000));
}

QTEST_GUILESS_MAIN(TestGatewayEndToEnd)
#include "tst_gatewayendtoend.moc"
