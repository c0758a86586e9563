#include "core/EntryKeys.h"
#include "core/probe/ProbeProtocol.h"
#include "monitor/GatewayMonitor.h"
#include "support/Child.h"
#include "support/MonitorRig.h"

#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QTest>
#include <QUdpSocket>

using namespace tarvik;
using namespace tarvik::test;

// The gateway monitor on its own, against gateways on loopback: no window exists in this
// test program, which links the monitoring library alone.
class GatewayMonitorTest final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        rig = std::make_unique<MonitorRig>();
        QVERIFY(answering.bind(QHostAddress::LocalHost, 0));
        QVERIFY(silent.bind(QHostAddress::LocalHost, 0));
        const QUdpSocket* peers[] = {&answering, &silent};
        for (const int slot : {0, 1}) {
            const QString n = QString::number(slot + 1);
            rig->setMon(SlotKey(GatewayField::GateWayName, slot), QStringLiteral("Gate") + n);
            rig->setMon(SlotKey(GatewayField::GateWayIP, slot), QStringLiteral("127.0.0.1"));
            rig->setMon(SlotKey(GatewayField::GateWayPort, slot),
                        QString::number(peers[slot]->localPort()));
        }
        rig->setMon(MonKey::NoOfGateWays, QStringLiteral("2"));
        rig->state.intGateCount = 2;
    }
    void cleanup() {
        answering.close();
        silent.close();
        rig.reset();
    }

    // A round probes both gateways; at its evaluation the one that answered is found up, the
    // silent one failed (log line, stored times, alarm).
    void roundFindsTheSilentGatewayFailed() {
        GatewayMonitor monitor(rig->services());
        QSignalSpy up(&monitor, &GatewayMonitor::slotUp);
        QSignalSpy failed(&monitor, &GatewayMonitor::slotFailed);
        monitor.start();
        monitor.endGracePeriod();
        monitor.sendRound();
        QCOMPARE(Timer(monitor, QStringLiteral("TmrCheckGateWays")).interval(), 60000);
        QVERIFY(Timer(monitor, QStringLiteral("tmrDealWithResponseCodes")).isActive());

        QTRY_VERIFY(answering.hasPendingDatagrams());
        const QNetworkDatagram probe = answering.receiveDatagram();
        answering.writeDatagram(AnswerDatagram(1, 0), probe.senderAddress(), probe.senderPort());
        QTRY_VERIFY(rig->state.blnGateAnswered[0]);
        monitor.evaluate();
        QCOMPARE(failed.count(), 1);

        QCOMPARE(up.count(), 1);
        QCOMPARE(up.at(0).at(0).toInt(), 0);
        QCOMPARE(failed.at(0).at(0).toInt(), 1);
        QVERIFY(rig->logLines().at(0).endsWith(QStringLiteral("Service Failed Test Gate2")));
        QCOMPARE(rig->mon(QStringLiteral("GateDownSince1")), QStringLiteral("14/03/2026 10:00:00"));
        QVERIFY(Timer(monitor, QStringLiteral("tmrAlert20")).isActive());
        QVERIFY(!Timer(monitor, QStringLiteral("tmrDealWithResponseCodes")).isActive());

        // A second request for the same round finds nothing new.
        monitor.evaluate();
        QCOMPARE(failed.count(), 1);
        monitor.stop();
    }

    // An evaluation reports each gateway: the round trip of the one that answered, on the
    // steady clock, and why the others failed.
    void evaluationReportsItsOutcomes() {
        rig->setMon(MonKey::NoOfGateWays, QStringLiteral("3"));
        rig->state.intGateCount = 3;
        rig->setMon(SlotKey(GatewayField::GateWayName, 2), QStringLiteral("Gate3"));
        rig->setMon(SlotKey(GatewayField::GateWayIP, 2), QStringLiteral("127.0.0.1"));
        rig->setMon(SlotKey(GatewayField::GateWayPort, 2), QStringLiteral("none"));
        GatewayMonitor monitor(rig->services());
        QSignalSpy rounds(&monitor, &GatewayMonitor::roundChecked);
        monitor.sendRound();
        QTRY_VERIFY(answering.hasPendingDatagrams());
        rig->clock.advanceMs(25);
        const QNetworkDatagram probe = answering.receiveDatagram();
        answering.writeDatagram(AnswerDatagram(1, 0), probe.senderAddress(), probe.senderPort());
        QTRY_VERIFY(rig->state.blnGateAnswered[0]);
        rig->clock.advanceMs(1000);
        monitor.evaluate();

        QCOMPARE(rounds.count(), 1);
        const auto round = rounds.at(0).at(0).value<CheckRound>();
        QCOMPARE(round.size(), std::size_t(3));
        QCOMPARE(round[0].kind, EntryKind::Gateway);
        QCOMPARE(round[0].name, QStringLiteral("Gate1"));
        QCOMPARE(round[0].target, QStringLiteral("127.0.0.1"));
        QVERIFY(round[0].up);
        QCOMPARE(round[0].responseMs, qint64(25));
        QCOMPARE(round[1].slot, 1);
        QVERIFY(!round[1].up);
        QCOMPARE(round[1].reason, QStringLiteral("no answer"));
        QCOMPARE(round[2].reason, QStringLiteral("no usable port"));
        QCOMPARE(round[2].at, rig->clock.now());
        monitor.stop();
    }

    // Datagrams from an address no probe went to are dropped unseen, code 4 included.
    void strangersAreIgnored() {
        GatewayMonitor monitor(rig->services());
        monitor.sendRound();
        QTimer& evaluation = Timer(monitor, QStringLiteral("tmrDealWithResponseCodes"));
        evaluation.stop();
        monitor.datagramArrived(AnswerDatagram(kEvaluateNowCode, 0), QHostAddress("127.0.0.2"));
        monitor.datagramArrived(AnswerDatagram(1, 0), QHostAddress("127.0.0.2"));
        QVERIFY(!evaluation.isActive());
        QVERIFY(!rig->state.blnGateAnswered[0]);
        QCOMPARE(monitor.answers().answerCount(), qint16(0));
        monitor.stop();
    }

    // During the grace period a gateway that answers silences the alarm another started.
    void answerDuringGraceSilencesTheAlarm() {
        GatewayMonitor monitor(rig->services());
        monitor.start();
        QVERIFY(!monitor.blnAllowAlarm());
        monitor.alarm().request();
        rig->state.blnGateAnswered = {true, true};
        monitor.sendRound();
        rig->state.blnGateAnswered = {true, false};
        monitor.evaluate();
        // Slot 0 silenced, then slot 1 asked for it again: the pause runs.
        QVERIFY(Timer(monitor, QStringLiteral("tmrAlert20")).isActive());
        rig->state.intGateCount = 1;
        monitor.sendRound();
        rig->state.blnGateAnswered[0] = true;
        monitor.evaluate();
        QVERIFY(!Timer(monitor, QStringLiteral("tmrAlert20")).isActive());
        monitor.stop();
    }

    // With failures before alarm at 2, a gateway silent for one round is recorded but not
    // reported; silent for the next too, it is, its outage dated from the first.
    void failuresBeforeAlarm() {
        rig->setMon(MonKey::GateWayFailuresBeforeAlarm, QStringLiteral("2"));
        GatewayMonitor monitor(rig->services());
        monitor.start();
        monitor.endGracePeriod();
        QSignalSpy failed(&monitor, &GatewayMonitor::slotFailed);
        QSignalSpy rounds(&monitor, &GatewayMonitor::roundChecked);
        auto round = [&] {
            monitor.sendRound();
            rig->state.blnGateAnswered = {true, false};
            monitor.evaluate();
            rig->clock.advance(60);
        };
        round();
        QCOMPARE(rounds.count(), 1);
        QVERIFY(!rounds.at(0).at(0).value<CheckRound>().at(1).up);
        QCOMPARE(failed.count(), 0);
        QVERIFY(rig->logLines().isEmpty());
        QVERIFY(!monitor.alarm().sounding());
        QCOMPARE(rig->mon(QStringLiteral("GateDownSince1")), QString());

        round();
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(0).toInt(), 1);
        QVERIFY(rig->logLines().at(0).endsWith(QStringLiteral("Service Failed Test Gate2")));
        QCOMPARE(rig->mon(QStringLiteral("GateDownSince1")), QStringLiteral("14/03/2026 10:00:00"));
        QVERIFY(monitor.alarm().sounding());
        monitor.stop();
    }

private:
    std::unique_ptr<MonitorRig> rig;
    QUdpSocket answering;
    QUdpSocket silent;
};

QTEST_GUILESS_MAIN(GatewayMonitorTest)
#include "tst_gatewaymonitor.moc"
