#include "PeerProcess.h"
#include "core/DateTimeText.h"
#include "core/EntryKeys.h"
#include "core/platform/IniSettingsStore.h"
#include "core/probe/ProbeSeeds.h"
#include "support/IsolatedMonitor.h"

#include <QProcess>
#include <QTest>
#include <QUdpSocket>
#include <memory>

using namespace tarvik;
using namespace tarvik::test;

// The built monitor and the built gateway peer, run as an operator would run them, on
// loopback and in real time: the first probe goes one second after start and is evaluated
// ten seconds later. One run with the peer answering, one without it; each ends after that
// first evaluation.
class TestGatewayEndToEnd final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void aRunningPeerKeepsTheGatewayUp();
    void anAbsentPeerIsReportedDown();

private:
    // Stores one gateway on loopback at this port, with an outage left from an earlier run
    // or none, then starts the monitor.
    void startWithGatewayAt(quint16 port, bool earlierOutage);
    QString log() const { return monitor_->logLines().join(u'\n'); }
    QString mon(const QString& key) const { return monitor_->mon(key); }

    std::unique_ptr<IsolatedMonitor> monitor_;
};

void TestGatewayEndToEnd::init() {
    monitor_ = std::make_unique<IsolatedMonitor>();
    QVERIFY(monitor_->prepare(QStringLiteral(TARVIK_MONITOR)));
}

void TestGatewayEndToEnd::cleanup() {
    monitor_.reset();
}

void TestGatewayEndToEnd::startWithGatewayAt(quint16 port, bool earlierOutage) {
    {
        IniSettingsStore store(monitor_->configFolder());
        auto set = [&store](const QString& key, const QString& value) {
            QVERIFY(store.setValue(kApplication, kMonSection, key, value));
        };
        set(MonKey::NoOfGateWays, QStringLiteral("1"));
        set(SlotKey(GatewayField::GateWayName, 0), QStringLiteral("Peer"));
        set(SlotKey(GatewayField::GateWayIP, 0), QStringLiteral("127.0.0.1"));
        set(SlotKey(GatewayField::GateWayPort, 0), QString::number(port));
        if (earlierOutage) {
            set(SlotKey(GatewayField::GateDownSince, 0), QStringLiteral("01/01/2026 00:00:00"));
        }
    }
    QVERIFY(monitor_->start());
}

void TestGatewayEndToEnd::aRunningPeerKeepsTheGatewayUp() {
    // No probe seeds are stored: the monitor writes its defaults and the peer uses the same.
    PeerProcess peer({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--bind"),
                      QStringLiteral("127.0.0.1")},
                     monitor_->configFolder());
    const quint16 port = peer.waitForPort();
    QVERIFY2(port != 0, qPrintable(peer.output()));
    // An outage left from an earlier run: the first evaluation that finds the gateway up
    // empties it, which shows from outside that the answers were taken.
    startWithGatewayAt(port, true);

    // The first round, answered: the evaluation ten seconds later finds the gateway up.
    QTRY_VERIFY_WITH_TIMEOUT(!mon(SlotKey(GatewayField::LGateSend, 0)).isEmpty(), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(peer.output().contains(QStringLiteral("answered 3 times")), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(mon(SlotKey(GatewayField::GateDownSince, 0)), QString(), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(mon(kProbeSeed1Key), QString::number(kDefaultProbeSeeds.first),
                              20000);
    QCOMPARE(mon(SlotKey(GatewayField::LGateFail, 0)), QString());
    QVERIFY(!log().contains(QStringLiteral("Service Failed Test")));
    QCOMPARE(monitor_->process.state(), QProcess::Running);
    QCOMPARE(monitor_->standardError(), QString());
}

void TestGatewayEndToEnd::anAbsentPeerIsReportedDown() {
    // A port on which no peer listens: the probes go unanswered.
    quint16 port = 0;
    {
        QUdpSocket closed;
        QVERIFY(closed.bind(QHostAddress::LocalHost, 0));
        port = closed.localPort();
    }
    startWithGatewayAt(port, false);

    // The first round goes unanswered and is reported ten seconds after it. Each value is
    // polled on its own: the monitor stores the outage after it logs it.
    QTRY_VERIFY_WITH_TIMEOUT(log().contains(QStringLiteral("Service Failed Test Peer")), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(ParseDateTimeText(mon(SlotKey(GatewayField::LGateFail, 0))), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(mon(SlotKey(GatewayField::GateDownSince, 0)),
                              mon(SlotKey(GatewayField::LGateFail, 0)), 20000);
    QCOMPARE(monitor_->process.state(), QProcess::Running);
    QCOMPARE(monitor_->standardError(), QString());
}

QTEST_GUILESS_MAIN(TestGatewayEndToEnd)
#include "tst_gatewayendtoend.moc"
