#include "PeerProcess.h"
#include "core/DateTimeText.h"
#include "core/EntryKeys.h"
#include "core/platform/IniSettingsStore.h"
#include "core/probe/ProbeSeeds.h"
#include "support/IsolatedMonitor.h"

#include <QProcess>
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
    QString log() const { return monitor_.logLines().join(u'\n'); }
    QString mon(const QString& key) const { return monitor_.mon(key); }

    IsolatedMonitor monitor_;
};

void TestGatewayEndToEnd::gatewayStaysUpWhileThePeerRunsAndFailsAfter() {
    QVERIFY(monitor_.prepare(QStringLiteral(TARVIK_MONITOR)));
    const QString config = monitor_.configFolder();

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

    QVERIFY(monitor_.start());

    // First round, answered: the evaluation ten seconds later finds the gateway up.
    QTRY_VERIFY_WITH_TIMEOUT(!mon(SlotKey(GatewayField::LGateSend, 0)).isEmpty(), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(peer.output().contains(QStringLiteral("answered 3 times")), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(mon(SlotKey(GatewayField::GateDownSince, 0)), QString(), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(mon(kProbeSeed1Key), QString::number(kDefaultProbeSeeds.first),
                              20000);
    QCOMPARE(mon(SlotKey(GatewayField::LGateFail, 0)), QString());
    QVERIFY(!log().contains(QStringLiteral("Service Failed Test")));

    // Without the peer the next round goes unanswered and is reported ten seconds after it.
    // Each value is polled on its own: the monitor stores the outage after it logs it.
    peer.stop();
    QTRY_VERIFY_WITH_TIMEOUT(log().contains(QStringLiteral("Service Failed Test Peer")), 100000);
    QTRY_VERIFY_WITH_TIMEOUT(ParseDateTimeText(mon(SlotKey(GatewayField::LGateFail, 0))), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(mon(SlotKey(GatewayField::GateDownSince, 0)),
                              mon(SlotKey(GatewayField::LGateFail, 0)), 20000);
    QCOMPARE(monitor_.process.state(), QProcess::Running);
    QCOMPARE(monitor_.standardError(), QString());

    monitor_.process.terminate();
    QVERIFY(monitor_.process.waitForFinished(10000));
}

QTEST_GUILESS_MAIN(TestGatewayEndToEnd)
#include "tst_gatewayendtoend.moc"
