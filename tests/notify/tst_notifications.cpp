#include "core/EntryKeys.h"
#include "gateway/GatewayTestKit.h"
#include "support/TestProgram.h"
#include "web/frmMain.h"

#include <QTest>

using namespace tarvik;
using namespace tarvik::test;

namespace {

const QString kNow = QStringLiteral("14/03/2026 10:00:00");
const QString kTitle = QStringLiteral("Tarvik");

QString sentence(const QString& name, const QString& failed, const QString& minutes,
                 const QString& seconds) {
    return QStringLiteral("Warning! Critical service failure for ") + name +
           QStringLiteral(" at  ") + failed + QStringLiteral(" Service has not responded for ") +
           minutes + QStringLiteral(" Minutes and ") + seconds + QStringLiteral(" Seconds");
}

// Web servers in slots 0, 1, ...; the fake fetcher fails every URL it was not given.
void storeServers(TestProgram& p, const QStringList& names) {
    p.setMon(MonKey::NoOfServers, QString::number(names.size()));
    for (int slot = 0; slot < names.size(); ++slot) {
        p.setMon(SlotKey(ServerField::URL, slot), QStringLiteral("http://server%1/").arg(slot));
        p.setMon(SlotKey(ServerField::MName, slot), names[slot]);
    }
}

void serverAnswers(TestProgram& p, int slot) {
    p.fakeHttp->results.insert(QStringLiteral("http://server%1/").arg(slot),
                               {true, QStringLiteral("up"), {}});
}

void checkServers(TestProgram& p) {
    p->mainWindow().monitor().checkRound();
}

} // namespace

class NotificationsTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each failed check raises one notification with the sentence it speaks; a server that
    // answers raises none. A later failure of the same server is notified under the same
    // entry, so it replaces the first on the desktop.
    void failedWebChecks() {
        TestProgram p;
        storeServers(p, {QStringLiteral("Mail"), QStringLiteral("Shop"), QStringLiteral("Wiki")});
        serverAnswers(p, 1);
        checkServers(p);

        QCOMPARE(p.notifier->shown.size(), 2);
        const ShownNotification mail = p.notifier->shown[0];
        const ShownNotification wiki = p.notifier->shown[1];
        QCOMPARE(mail.title, kTitle);
        QCOMPARE(mail.body,
                 sentence(QStringLiteral("Mail"), kNow, QStringLiteral("0"), QStringLiteral("0")));
        QCOMPARE(wiki.title, kTitle);
        QCOMPARE(wiki.body,
                 sentence(QStringLiteral("Wiki"), kNow, QStringLiteral("0"), QStringLiteral("0")));
        QCOMPARE(wiki.body, p.sayThis());
        QVERIFY(mail.entry != wiki.entry);

        p.clock->advance(100);
        checkServers(p);
        QCOMPARE(p.notifier->shown.size(), 4);
        QCOMPARE(p.notifier->shown[2].entry, mail.entry);
        QCOMPARE(p.notifier->shown[2].body,
                 sentence(QStringLiteral("Mail"), QStringLiteral("14/03/2026 10:01:40"),
                          QStringLiteral("1"), QStringLiteral("40")));
        QCOMPARE(p.notifier->shown[3].entry, wiki.entry);
    }

    // A failed gateway is notified at every evaluation that finds it failed, although its
    // warning is spoken only now and then; an answering gateway is not.
    void failedGatewayEvaluations() {
        TestProgram p;
        StoreGateways(
            p, {{QStringLiteral("Alpha"), QStringLiteral("127.0.0.1"), QStringLiteral("9")},
                {QStringLiteral("Beta"), QStringLiteral("127.0.0.1"), QStringLiteral("9")},
                {QStringLiteral("Gamma"), QStringLiteral("127.0.0.1"), QStringLiteral("9")}});
        FrmGateWay& window = QuietGatewayWindow(p);
        auto& answered = p->state().blnGateAnswered;
        answered[0] = false;
        answered[1] = true;
        answered[2] = false;
        EvaluateRound(window);

        QCOMPARE(p.notifier->shown.size(), 2);
        const ShownNotification alpha = p.notifier->shown[0];
        const ShownNotification gamma = p.notifier->shown[1];
        QCOMPARE(alpha.title, kTitle);
        QCOMPARE(alpha.body,
                 sentence(QStringLiteral("Alpha"), kNow, QStringLiteral("0"), QStringLiteral("0")));
        QCOMPARE(gamma.body,
                 sentence(QStringLiteral("Gamma"), kNow, QStringLiteral("0"), QStringLiteral("0")));
        QVERIFY(alpha.entry != gamma.entry);
        QCOMPARE(p.sayThis(), QString());

        p.clock->advance(60);
        answered[2] = true;
        EvaluateRound(window);
        QCOMPARE(p.notifier->shown.size(), 3);
        QCOMPARE(p.notifier->shown[2].entry, alpha.entry);
        QCOMPARE(p.notifier->shown[2].body,
                 sentence(QStringLiteral("Alpha"), QStringLiteral("14/03/2026 10:01:00"),
                          QStringLiteral("1"), QStringLiteral("0")));
    }

    // Web server 0 and gateway 0 are different entries: one's notification must not take
    // the place of the other's.
    void webAndGatewayEntriesDiffer() {
        TestProgram p;
        storeServers(p, {QStringLiteral("Mail")});
        StoreGateways(
            p, {{QStringLiteral("Alpha"), QStringLiteral("127.0.0.1"), QStringLiteral("9")}});
        checkServers(p);
        p->state().blnGateAnswered[0] = false;
        EvaluateRound(QuietGatewayWindow(p));
        QCOMPARE(p.notifier->shown.size(), 2);
        QVERIFY(p.notifier->shown[0].entry != p.notifier->shown[1].entry);
    }

    // Notify in [Mon] switches them off; anything it does not recognise leaves them on.
    // The failure is logged and spoken all the same.
    void notifySetting_data() {
        QTest::addColumn<QString>("value"); // empty: never written
        QTest::addColumn<bool>("notified");
        QTest::newRow("absent") << QString() << true;
        QTest::newRow("1") << "1" << true;
        QTest::newRow("on") << "on" << true;
        QTest::newRow("yes") << "Yes" << true;
        QTest::newRow("unrecognised") << "sometimes" << true;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("off") << "off" << false;
        QTest::newRow("OFF") << "OFF" << false;
        QTest::newRow("no") << "No" << false;
        QTest::newRow("false") << "FALSE" << false;
        QTest::newRow("off with blanks") << " off " << false;
    }
    void notifySetting() {
        QFETCH(QString, value);
        QFETCH(bool, notified);
        TestProgram p;
        storeServers(p, {QStringLiteral("Mail")});
        StoreGateways(
            p, {{QStringLiteral("Alpha"), QStringLiteral("127.0.0.1"), QStringLiteral("9")}});
        if (!value.isNull()) {
            p.setMon(QStringLiteral("Notify"), value);
        }
        checkServers(p);
        p->state().blnGateAnswered[0] = false;
        EvaluateRound(QuietGatewayWindow(p));

        QCOMPARE(p.notifier->shown.size(), notified ? 2 : 0);
        QCOMPARE(p.logLines().size(), 2);
        QCOMPARE(p.sayThis(),
                 sentence(QStringLiteral("Mail"), kNow, QStringLiteral("0"), QStringLiteral("0")));
    }

    // The setting is read at each failure: switching it back on needs no restart.
    void notifySettingIsReadAtEachFailure() {
        TestProgram p;
        storeServers(p, {QStringLiteral("Mail")});
        p.setMon(QStringLiteral("Notify"), QStringLiteral("off"));
        checkServers(p);
        QCOMPARE(p.notifier->shown.size(), 0);
        p.setMon(QStringLiteral("Notify"), QStringLiteral("on"));
        checkServers(p);
        QCOMPARE(p.notifier->shown.size(), 1);
    }
};

QTEST_MAIN(NotificationsTest)
#include "tst_notifications.moc"
