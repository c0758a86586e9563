// Real echoes to 127.0.0.1 through each way out this machine allows.
#include "RawCapability.h"
#include "core/ping/DottedAddress.h"
#include "core/ping/PingHost.h"
#include "core/platform/LinuxIcmpEcho.h"

#include <QStandardPaths>
#include <QTest>

using namespace tarvik;
using namespace tarvik::test;

namespace {

const QString kMissingProgram = QStringLiteral("/nonexistent/ping");

// The path an automatic echo should take here: the first the process may use.
IcmpPath firstAllowedPath() {
    if (MayOpenIcmpSocket(SOCK_DGRAM)) {
        return IcmpPath::Datagram;
    }
    return MayOpenIcmpSocket(SOCK_RAW) ? IcmpPath::Raw : IcmpPath::PingProgram;
}

// A record whose every field an echo could write holds something else first.
EchoReply strayRecord() {
    EchoReply reply;
    reply.Address = 77;
    reply.Status = 77;
    reply.RoundTripTime = -77;
    reply.DataSize = 77;
    reply.Data = "stray";
    return reply;
}

} // namespace

class IcmpEchoTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("ping")).isEmpty(),
                 "the system's ping (iputils-ping) is missing; scripts/bootstrap installs it");
    }

    void echoesLoopback_data() {
        QTest::addColumn<IcmpPath>("path");
        QTest::newRow("datagram socket") << IcmpPath::Datagram;
        QTest::newRow("raw socket") << IcmpPath::Raw;
        QTest::newRow("ping program") << IcmpPath::PingProgram;
        QTest::newRow("automatic") << IcmpPath::Automatic;
    }
    void echoesLoopback() {
        QFETCH(IcmpPath, path);
        if (path == IcmpPath::Datagram && !MayOpenIcmpSocket(SOCK_DGRAM)) {
            QSKIP("ICMP datagram sockets are not allowed here (net.ipv4.ping_group_range)");
        }
        if (path == IcmpPath::Raw && !MayOpenIcmpSocket(SOCK_RAW)) {
            QSKIP("raw sockets need CAP_NET_RAW");
        }
        LinuxIcmpEcho echo(path);
        EchoReply reply = strayRecord();
        const qint32 loopback = DottedToAddress(QStringLiteral("127.0.0.1"));

        QCOMPARE(echo.SendEcho(loopback, kEchoData, kEchoTimeoutMs, reply), 1);
        QCOMPARE(echo.usedPath(), path == IcmpPath::Automatic ? firstAllowedPath() : path);
        QCOMPARE(reply.Status, 0);
        QCOMPARE(reply.Address, loopback);
        QCOMPARE(reply.DataSize, qint16(9));
        QCOMPARE(reply.Data, QByteArray("Echo This"));
        QVERIFY(reply.RoundTripTime >= 0);
    }

    // The address 0 would reach this host; it is refused before anything is sent, so even a
    // missing ping program is never asked.
    void addressZeroIsNotSent_data() { echoesLoopback_data(); }
    void addressZeroIsNotSent() {
        QFETCH(IcmpPath, path);
        LinuxIcmpEcho echo(path, kMissingProgram);
        EchoReply reply = strayRecord();
        QCOMPARE(echo.SendEcho(0, kEchoData, kEchoTimeoutMs, reply), 0);
        QCOMPARE(reply.Status, 11018);
        QCOMPARE(echo.usedPath(), IcmpPath::Automatic);
        QCOMPARE(reply.DataSize, qint16(77));
    }

    // An ordinary user on a stock Debian machine may open neither ICMP socket: the echo goes
    // through the system's ping, and without it there is no way to send at all.
    void withoutSocketsThePingProgramSends() {
        if (MayOpenIcmpSocket(SOCK_DGRAM)) {
            QSKIP("ICMP datagram sockets are allowed here, so they are never passed over");
        }
        const WithoutRawSockets unprivileged;
        if (MayOpenIcmpSocket(SOCK_RAW)) {
            QSKIP("cannot give up CAP_NET_RAW");
        }
        const qint32 loopback = DottedToAddress(QStringLiteral("127.0.0.1"));

        LinuxIcmpEcho echo;
        EchoReply reply;
        QCOMPARE(echo.SendEcho(loopback, kEchoData, kEchoTimeoutMs, reply), 1);
        QCOMPARE(echo.usedPath(), IcmpPath::PingProgram);
        QCOMPARE(reply.Status, 0);
        QCOMPARE(reply.DataSize, qint16(9));

        LinuxIcmpEcho stranded(IcmpPath::Automatic, kMissingProgram);
        reply = {};
        QCOMPARE(stranded.SendEcho(loopback, kEchoData, kEchoTimeoutMs, reply), 0);
        QCOMPARE(reply.Status, 11050);
        QCOMPARE(stranded.usedPath(), IcmpPath::Automatic);
    }

    // A path the process may not use is not swapped for another behind the caller's back.
    void forbiddenPathCannotSend() {
        if (MayOpenIcmpSocket(SOCK_DGRAM)) {
            QSKIP("ICMP datagram sockets are allowed here");
        }
        LinuxIcmpEcho echo(IcmpPath::Datagram);
        EchoReply reply;
        QCOMPARE(echo.SendEcho(DottedToAddress(QStringLiteral("127.0.0.1")), kEchoData,
                               kEchoTimeoutMs, reply),
                 0);
        QCOMPARE(reply.Status, 11050);
    }
};

QTEST_GUILESS_MAIN(IcmpEchoTest)
#include "tst_icmpecho.moc"
