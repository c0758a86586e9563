// The built monitor with gateways entered by name, inside a mount namespace whose resolver
// configuration points at a name server on loopback that never answers. Looking the names
// up must not freeze the monitor: the web round comes on time, and the named gateways fail
// their probes for the round.
#include "core/EntryKeys.h"
#include "core/platform/IniSettingsStore.h"
#include "support/IsolatedMonitor.h"
#include "support/LocalHttpServer.h"
#include "support/OwnNamespaces.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QUdpSocket>
#include <cstdio>
#include <sys/mount.h>
#include <unistd.h>

using namespace tarvik;
using namespace tarvik::test;

namespace {

// A loopback address of this run's own, so that two runs on one machine do not meet on it.
const QHostAddress kSilentServer(quint32((127u << 24) | (83u << 16) | (::getpid() & 0xfffe) | 1u));

} // namespace

class EndToEndDnsTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // Each lookup would block the resolver for minutes.
        QVERIFY(resolverConfig_.open());
        resolverConfig_.write("nameserver " + kSilentServer.toString().toLatin1() +
                              "\noptions timeout:30 attempts:5\n");
        resolverConfig_.flush();
        QCOMPARE(::mount(QFile::encodeName(resolverConfig_.fileName()).constData(),
                         "/etc/resolv.conf", nullptr, MS_BIND, nullptr),
                 0);
        QVERIFY(silent_.bind(kSilentServer, 53));
    }

    void namesThatNeverResolveDoNotStopTheMonitor() {
        LocalHttpServer web;
        web.route(QStringLiteral("/"), {200, "<html>up</html>", false});
        IsolatedMonitor monitor;
        QVERIFY(monitor.prepare(QStringLiteral(TARVIK_BINARY)));
        {
            IniSettingsStore store(monitor.configFolder());
            auto set = [&store](const QString& key, const QString& value) {
                QVERIFY(store.setValue(kApplication, kMonSection, key, value));
            };
            set(MonKey::NoOfServers, QStringLiteral("1"));
            set(SlotKey(ServerField::URL, 0), web.url(QStringLiteral("/")));
            set(MonKey::NoOfGateWays, QStringLiteral("8"));
            for (int slot = 0; slot < 8; ++slot) {
                set(SlotKey(GatewayField::GateWayName, slot), QStringLiteral("Gate%1").arg(slot));
                set(SlotKey(GatewayField::GateWayIP, slot),
                    QStringLiteral("gate%1.example.test").arg(slot));
                set(SlotKey(GatewayField::GateWayPort, slot), QStringLiteral("5000"));
            }
        }
        QVERIFY(monitor.start());

        // The names are asked for, and never answered.
        QTRY_VERIFY_WITH_TIMEOUT(silent_.hasPendingDatagrams(), 30000);
        // The round's evaluation finds every named gateway failed.
        auto failures = [&monitor] {
            return monitor.logLines().filter(QStringLiteral("Service Failed Test Gate")).size();
        };
        QTRY_COMPARE_WITH_TIMEOUT(failures(), 8, 60000);
        // The first web round, due 50 seconds after start, is not held up by the lookups.
        QTRY_COMPARE_WITH_TIMEOUT(monitor.mon(SlotKey(ServerField::LFail, 0)),
                                  QStringLiteral("None"), 120000);
        QCOMPARE(monitor.process.state(), QProcess::Running);
        QCOMPARE(monitor.standardError(), QString());
    }

private:
    QTemporaryFile resolverConfig_;
    QUdpSocket silent_;
};

// The test runs itself again inside a mount namespace of its own, where it may mount over
// the resolver configuration without touching the machine's.
int main(int argc, char* argv[]) {
    if (!InsideOwnNamespaces()) {
        const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
        if (::geteuid() != 0 || unshare.isEmpty()) {
            std::printf("SKIP   : needs root and unshare for a mount namespace of its own\n");
            return 0;
        }
        return RunAgainInside(
            unshare,
            {QStringLiteral("-m"), QStringLiteral("--propagation"), QStringLiteral("private")},
            argc, argv);
    }
    QCoreApplication app(argc, argv);
    EndToEndDnsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_e2e_dns.moc"
