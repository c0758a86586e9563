#include "core/EntryKeys.h"
#include "monitor/WebMonitor.h"
#include "support/Child.h"
#include "support/MonitorRig.h"

#include <QSignalSpy>
#include <QTest>

using namespace tarvik;
using namespace tarvik::test;

// The web monitor on its own: no window exists in this test program, which links the
// monitoring library alone.
class WebMonitorTest final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        rig = std::make_unique<MonitorRig>();
        rig->setMon(MonKey::NoOfServers, QStringLiteral("2"));
        for (const int slot : {0, 1}) {
            const QString n = QString::number(slot + 1);
            rig->setMon(SlotKey(ServerField::MName, slot), QStringLiteral("Web") + n);
            rig->setMon(SlotKey(ServerField::URL, slot), QStringLiteral("http://web") + n);
        }
        rig->http.results.insert(QStringLiteral("http://web1"), {true, QStringLiteral("ok"), {}});
    }
    void cleanup() { rig.reset(); }

    // One round: the answering server is stored up, the silent one failed, logged, spoken
    // and alarmed, and the failure is reported by the signal alone.
    void roundStoresReportsAndAlarms() {
        WebMonitor monitor(rig->services());
        QSignalSpy failed(&monitor, &WebMonitor::slotFailed);
        monitor.start();
        QVERIFY(Timer(monitor, QStringLiteral("tmrMon")).isActive());
        monitor.checkRound();

        QCOMPARE(rig->http.requested, QStringList({"http://web1", "http://web2"}));
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(0).toInt(), 1);
        QCOMPARE(rig->mon(QStringLiteral("LFail0")), QStringLiteral("None"));
        QCOMPARE(rig->mon(QStringLiteral("Lcheck0")), QStringLiteral("14/03/2026 10:00:00"));
        QCOMPARE(rig->mon(QStringLiteral("DownSince1")), QStringLiteral("14/03/2026 10:00:00"));
        QCOMPARE(rig->logLines().size(), 1);
        QVERIFY(rig->logLines().at(0).endsWith(QStringLiteral("Failed test for http://web2")));
        QVERIFY(rig->sayThis().startsWith(
            QStringLiteral("Warning! Critical service failure for Web2")));
        QVERIFY(Timer(monitor, QStringLiteral("tmrAlert0")).isActive());

        monitor.stop();
        QVERIFY(!Timer(monitor, QStringLiteral("tmrMon")).isActive());
        QVERIFY(!Timer(monitor, QStringLiteral("tmrAlert0")).isActive());
    }

    // A server whose reboot is pending is still recorded, but starts no new burst.
    void pendingRebootHoldsTheAlarmOff() {
        WebMonitor monitor(rig->services());
        rig->state.blnRebootPending[1] = true;
        monitor.checkRound();
        QVERIFY(rig->logLines().at(0).endsWith(
            QStringLiteral("Failed test for http://web2[REBOOTING]")));
        QVERIFY(!Timer(monitor, QStringLiteral("tmrAlert0")).isActive());
        QVERIFY(rig->state.blnRebootPending[1]);
        QVERIFY(!rig->state.blnRebootPending[0]);
    }

private:
    std::unique_ptr<MonitorRig> rig;
};

QTEST_GUILESS_MAIN(WebMonitorTest)
#include "tst_webmonitor.moc"
