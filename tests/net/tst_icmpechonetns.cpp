// Echoes that meet a router: replies, silence and each kind of error report, through every
// way out. The test moves itself into a network namespace of its own, with a router in a
// second one behind a veth pair; nothing it sends can leave them.
//
//   this test 10.200.0.1 --veth-- 10.200.0.2 router
//     198.18.1.0/24   unreachable at the router      -> host unreachable
//     198.18.2.0/24   blackholed at the router       -> no answer
//     198.18.4.0/24   sent back by the router        -> time exceeded when sent with TTL 1
//     other nets      no route at the router         -> net unreachable
//     192.0.2.0/24    unreachable here               -> the request never leaves
#include "RawCapability.h"
#include "core/ping/DottedAddress.h"
#include "core/ping/PingHost.h"
#include "core/platform/LinuxIcmpEcho.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

using namespace tarvik;
using namespace tarvik::test;

namespace {

const QString kRouter = QStringLiteral("10.200.0.2");
// Long enough for any answer the router gives; a blackholed echo waits all of it.
constexpr int kTimeoutMs = 2000;

bool writeSetting(const QString& path, const QByteArray& value) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(value) == value.size();
}

QByteArray readSetting(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
}

// Runs ip with the arguments (split at blanks) in the calling thread's namespace.
bool ip(const QString& arguments) {
    return QProcess::execute(QStringLiteral("ip"), arguments.split(u' ')) == 0;
}

int openOwnNamespace() {
    return ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
}

// The TTL of what this namespace sends, for one echo.
class DefaultTtl final {
public:
    explicit DefaultTtl(int ttl) : saved_(readSetting(kPath)) {
        if (ttl > 0) {
            changed_ = writeSetting(kPath, QByteArray::number(ttl));
        }
    }
    ~DefaultTtl() {
        if (changed_) {
            writeSetting(kPath, saved_);
        }
    }
    DefaultTtl(const DefaultTtl&) = delete;
    DefaultTtl& operator=(const DefaultTtl&) = delete;

private:
    static inline const QString kPath = QStringLiteral("/proc/sys/net/ipv4/ip_default_ttl");
    QByteArray saved_;
    bool changed_ = false;
};

// Another program pinging a target ten times a second, stopped when the test ends.
struct Pinger {
    explicit Pinger(const QString& target) {
        process.start(QStringLiteral("ping"),
                      {QStringLiteral("-n"), QStringLiteral("-i"), QStringLiteral("0.1"),
                       QStringLiteral("-c"), QStringLiteral("300"), QStringLiteral("-s"),
                       QStringLiteral("9"), QStringLiteral("-p"),
                       QString::fromLatin1(kEchoData.toByteArray().toHex()), target});
    }
    ~Pinger() {
        process.kill();
        process.waitForFinished();
    }
    Pinger(const Pinger&) = delete;
    Pinger& operator=(const Pinger&) = delete;

    bool said(const char* text) {
        output += process.readAllStandardOutput();
        return output.contains(text);
    }

    QProcess process;
    QByteArray output;
};

} // namespace

class IcmpEchoNamespaceTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("ip")).isEmpty()) {
            QSKIP("needs root and ip (iproute2) for network namespaces");
        }
        if (::unshare(CLONE_NEWNET) != 0) {
            QSKIP("cannot make a network namespace here");
        }
        QVERIFY(ip(QStringLiteral("link set lo up")));
        const int own = openOwnNamespace();
        QVERIFY(own >= 0);
        QVERIFY(::unshare(CLONE_NEWNET) == 0);
        router_ = openOwnNamespace();
        const bool routerReady = setUpRouter(own);
        QCOMPARE(::setns(own, CLONE_NEWNET), 0);
        ::close(own);
        QVERIFY(routerReady);

        QVERIFY(ip(QStringLiteral("addr add 10.200.0.1/24 dev veth0")));
        QVERIFY(ip(QStringLiteral("link set veth0 up")));
        QVERIFY(ip(QStringLiteral("route add default via 10.200.0.2")));
        QVERIFY(ip(QStringLiteral("route add unreachable 192.0.2.0/24")));
        // Open ICMP datagram sockets to this process, here only.
        QVERIFY(
            writeSetting(QStringLiteral("/proc/sys/net/ipv4/ping_group_range"),
                         QByteArray::number(::getegid()) + ' ' + QByteArray::number(::getegid())));
        QVERIFY(MayOpenIcmpSocket(SOCK_DGRAM));
        QVERIFY(MayOpenIcmpSocket(SOCK_RAW));
    }

    void cleanupTestCase() {
        // The router's namespace, and the veth pair with it, go with the last reference.
        if (router_ >= 0) {
            ::close(router_);
        }
    }

    void outcomes_data() {
        QTest::addColumn<IcmpPath>("path");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("ttl");
        QTest::addColumn<qint32>("status");
        QTest::addColumn<QString>("reporter");
        const QList<std::pair<IcmpPath, const char*>> paths{
            {IcmpPath::Datagram, "datagram"},
            {IcmpPath::Raw, "raw"},
            {IcmpPath::PingProgram, "ping program"}};
        for (const auto& [path, name] : paths) {
            QTest::addRow("%s: reply", name) << path << kRouter << 0 << 0 << kRouter;
            QTest::addRow("%s: no answer", name)
                << path << QStringLiteral("198.18.2.1") << 0 << 11010 << QString();
            QTest::addRow("%s: host unreachable", name)
                << path << QStringLiteral("198.18.1.1") << 0 << 11003 << kRouter;
            QTest::addRow("%s: net unreachable", name)
                << path << QStringLiteral("203.0.113.5") << 0 << 11002 << kRouter;
            QTest::addRow("%s: time exceeded", name)
                << path << QStringLiteral("198.18.4.1") << 1 << 11013 << kRouter;
            QTest::addRow("%s: no route here", name)
                << path << QStringLiteral("192.0.2.1") << 0 << 11003 << QString();
        }
    }
    void outcomes() {
        QFETCH(IcmpPath, path);
        QFETCH(QString, target);
        QFETCH(int, ttl);
        QFETCH(qint32, status);
        QFETCH(QString, reporter);
        const DefaultTtl sentWith(ttl);
        LinuxIcmpEcho echo(path);
        EchoReply reply;
        reply.Address = 77;
        reply.RoundTripTime = -77;
        reply.DataSize = 77;

        const int replies = echo.SendEcho(DottedToAddress(target), kEchoData, kTimeoutMs, reply);
        QCOMPARE(reply.Status, status);
        QCOMPARE(replies, status == 0 ? 1 : 0);
        QCOMPARE(echo.usedPath(), path);
        QCOMPARE(reply.Address, reporter.isEmpty() ? 77 : DottedToAddress(reporter));
        if (status == 0) {
            QCOMPARE(reply.DataSize, qint16(9));
            QCOMPARE(reply.Data, QByteArray("Echo This"));
            QVERIFY(reply.RoundTripTime >= 0);
        } else {
            // A failed echo writes no reply fields.
            QCOMPARE(reply.DataSize, qint16(77));
            QCOMPARE(reply.RoundTripTime, -77);
        }
    }

    // Replies and error reports meant for another program's echoes pass by while an echo
    // waits in vain; a raw socket sees them all, and must not take them for its own.
    void foreignTrafficIsPassedOver_data() {
        QTest::addColumn<IcmpPath>("path");
        QTest::newRow("datagram") << IcmpPath::Datagram;
        QTest::newRow("raw") << IcmpPath::Raw;
    }
    void foreignTrafficIsPassedOver() {
        QFETCH(IcmpPath, path);
        Pinger replies(kRouter);
        Pinger reports(QStringLiteral("198.18.1.1"));
        QTRY_VERIFY_WITH_TIMEOUT(replies.said("bytes from"), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(reports.said("Destination Host Unreachable"), 20000);

        LinuxIcmpEcho echo(path);
        EchoReply reply;
        QCOMPARE(echo.SendEcho(DottedToAddress(QStringLiteral("198.18.2.1")), kEchoData, kTimeoutMs,
                               reply),
                 0);
        QCOMPARE(reply.Status, 11010);
        QCOMPARE(reply.Address, 0);
        // Both pingers were still at it when the echo gave up.
        QCOMPARE(replies.process.state(), QProcess::Running);
        QCOMPARE(reports.process.state(), QProcess::Running);
    }

    // Where the datagram socket is allowed, it is the first choice, even for root.
    void automaticPrefersTheDatagramSocket() {
        LinuxIcmpEcho echo;
        EchoReply reply;
        QCOMPARE(echo.SendEcho(DottedToAddress(kRouter), kEchoData, kTimeoutMs, reply), 1);
        QCOMPARE(echo.usedPath(), IcmpPath::Datagram);
    }

private:
    // In the router's namespace: the pair's far end moved to ours, forwarding on, error
    // reports unlimited (the table sends many to one host) and no redirects.
    bool setUpRouter(int own) {
        const QString ourEnd = QStringLiteral("/proc/%1/fd/%2").arg(::getpid()).arg(own);
        const QString ipv4 = QStringLiteral("/proc/sys/net/ipv4/");
        return ip(QStringLiteral("link set lo up")) &&
               ip(QStringLiteral("link add veth1 type veth peer name veth0 netns ") + ourEnd) &&
               ip(QStringLiteral("addr add 10.200.0.2/24 dev veth1")) &&
               ip(QStringLiteral("link set veth1 up")) &&
               writeSetting(ipv4 + QStringLiteral("ip_forward"), "1") &&
               writeSetting(ipv4 + QStringLiteral("icmp_ratelimit"), "0") &&
               writeSetting(ipv4 + QStringLiteral("conf/all/send_redirects"), "0") &&
               writeSetting(ipv4 + QStringLiteral("conf/veth1/send_redirects"), "0") &&
               ip(QStringLiteral("route add unreachable 198.18.1.0/24")) &&
               ip(QStringLiteral("route add blackhole 198.18.2.0/24")) &&
               ip(QStringLiteral("route add 198.18.4.0/24 via 10.200.0.1"));
    }

    int router_ = -1;
};

QTEST_GUILESS_MAIN(IcmpEchoNamespaceTest)
#include "tst_icmpechonetns.moc"
