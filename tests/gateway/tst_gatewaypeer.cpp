#include "GatewayTestKit.h"
#include "PeerProcess.h"
#include "core/DateTimeText.h"
#include "core/probe/Crypto.h"
#include "core/probe/ProbeProtocol.h"
#include "core/probe/ProbeRandom.h"
#include "core/probe/ProbeSeeds.h"
#include "ui/WindowStyle.h"

#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

using namespace tarvik;
using namespace tarvik::test;

namespace {

QString configRoot(const TestProgram& program) {
    return program.dir.path() + QStringLiteral("/config");
}

const QStringList kLoopback = {QStringLiteral("--port"), QStringLiteral("0"),
                               QStringLiteral("--bind"), QStringLiteral("127.0.0.1")};

constexpr ProbeSeeds kSeeds{7, 8};
const QStringList kSeedOptions = {QStringLiteral("--seed1"), QStringLiteral("7"),
                                  QStringLiteral("--seed2"), QStringLiteral("8")};

QStringList summaryEvery(int seconds) {
    return {QStringLiteral("--summary-interval"), QString::number(seconds)};
}

// The probe the monitor sends for a slot when it draws the given key.
QByteArray Probe(int key, int slot) {
    ProbeRandom random;
    return ScrambleWithKey(random, ProbeText(slot), kSeeds.first, kSeeds.second, key);
}

// Datagrams of all sizes up to 40 bytes; every fourth one is as long as a probe and carries
// a valid key, so that the peer has to scramble to turn it away.
QByteArray Garbage(int n) {
    QByteArray data(n % 4 == 0 ? kProbeDatagramLength : n % 41, '\0');
    for (qsizetype i = 0; i < data.size(); ++i) {
        data[i] = static_cast<char>(n * 7 + i * 13);
    }
    if (n % 4 == 0) {
        data[0] = static_cast<char>(n % 126);
        data[1] = static_cast<char>(n % 255);
    }
    return data;
}

QStringList Texts(const QList<QNetworkDatagram>& datagrams) {
    QStringList texts;
    for (const QNetworkDatagram& datagram : datagrams) {
        texts.append(QString::fromLatin1(datagram.data()));
    }
    return texts;
}

// How many events of a kind ("answered", "not a probe", "replayed", "rate limited") the
// peer's output accounts for: lines of their own, and the numbers that summaries give.
qint64 Tally(const QString& output, const QString& kind) {
    static const QRegularExpression summary(QStringLiteral("^not shown in the last \\d+ s: (.*)$"));
    qint64 total = 0;
    for (const QString& line : output.split(u'\n', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = summary.match(line);
        if (!match.hasMatch()) {
            total += line.contains(QStringLiteral(": ") + kind) ? 1 : 0;
            continue;
        }
        for (const QString& part : match.captured(1).split(QStringLiteral(", "))) {
            const qsizetype space = part.indexOf(u' ');
            if (part.mid(space + 1) == kind) {
                total += part.left(space).toLongLong();
            }
        }
    }
    return total;
}

// A sender on a loopback address of its own.
std::unique_ptr<UdpPeer> SenderAt(const QString& address) {
    return std::make_unique<UdpPeer>(QHostAddress(address));
}

// A pipe for the peer's standard output that the test reads only when it chooses to.
class OutputPipe final {
public:
    OutputPipe() {
        valid_ = ::pipe2(fds_, O_CLOEXEC) == 0 &&
                 ::fcntl(fds_[0], F_SETFL, ::fcntl(fds_[0], F_GETFL) | O_NONBLOCK) == 0;
    }
    ~OutputPipe() {
        ::close(fds_[0]);
        ::close(fds_[1]);
    }
    OutputPipe(const OutputPipe&) = delete;
    OutputPipe& operator=(const OutputPipe&) = delete;

    bool valid() const { return valid_; }
    int writeEnd() const { return fds_[1]; }

    // Everything read from the pipe so far.
    QString read() {
        char buffer[4096];
        ssize_t count = 0;
        while ((count = ::read(fds_[0], buffer, sizeof buffer)) > 0) {
            text_ += QString::fromUtf8(buffer, count);
        }
        return text_;
    }

    // Fills the pipe with empty lines. It writes through an open file of its own, so the
    // peer's end stays blocking unless the peer itself changes that.
    bool fill() {
        const QByteArray path = "/proc/self/fd/" + QByteArray::number(fds_[1]);
        const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            return false;
        }
        const QByteArray lines(4096, '\n');
        while (::write(fd, lines.constData(), size_t(lines.size())) > 0) {
        }
        while (::write(fd, "\n", 1) > 0) {
        }
        const bool full = errno == EAGAIN;
        ::close(fd);
        return full;
    }

private:
    int fds_[2] = {-1, -1};
    bool valid_ = false;
    QString text_;
};

} // namespace

// The gateway peer program against the monitor, for real, on loopback.
class TestGatewayPeer final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void peerKeepsTheGatewayUpUntilItStops();
    void evaluateNowAndAnswerCount();
    void peerAnswersProbesOnly();
    void probeIsAnsweredOnce_data();
    void probeIsAnsweredOnce();
    void floodFromOneAddressIsRateLimited();
    void garbageFloodGivesOneLine();
    void unreadOutputDoesNotStopAnswers();
    void replayIsRefusedAfterARestart();
};

void TestGatewayPeer::peerKeepsTheGatewayUpUntilItStops() {
    TestProgram program;
    // The peer takes its seeds from the same settings as the monitor.
    program.setMon(kProbeSeed1Key, QStringLiteral("1111"));
    program.setMon(kProbeSeed2Key, QStringLiteral("-2222"));
    PeerProcess peer(kLoopback, configRoot(program));
    const quint16 port = peer.waitForPort();
    QVERIFY2(port != 0, qPrintable(peer.output()));
    QVERIFY(peer.output().contains(QStringLiteral("seeds 1111 and -2222")));
    StoreGateways(program,
                  {{QStringLiteral("Peer"), QStringLiteral("127.0.0.1"), QString::number(port)}});
    FrmGateWay& window = QuietGatewayWindow(program);

    window.monitor().sendRound();
    QTRY_VERIFY(program->state().blnGateAnswered[0]);
    QVERIFY(Timer(window.monitor(), QStringLiteral("tmrDealWithResponseCodes")).isActive());
    FireTimer(Timer(window.monitor(), QStringLiteral("tmrDealWithResponseCodes")));
    QCOMPARE(Background(*GatewayLabel(window, 0)), kLabelBlack);
    QCOMPARE(program.mon(SlotKey(GatewayField::GateDownSince, 0)), QString());
    QVERIFY(program.logLines().isEmpty());
    QTRY_VERIFY(peer.output().contains(QStringLiteral("probe for slot 1 from 127.0.0.1:%1: "
                                                      "answered 3 times")
                                           .arg(window.monitor().socket().localPort())));

    peer.stop();
    program.clock->advance(60);
    window.monitor().sendRound();
    QVERIFY(program.logLines().isEmpty());
    FireTimer(Timer(window.monitor(), QStringLiteral("tmrDealWithResponseCodes")));

    const QString now = DateTimeText(program.clock->now());
    QCOMPARE(program.logLines().size(), 1);
    QVERIFY(program.logLines().first().endsWith(QStringLiteral("Service Failed Test Peer")));
    QCOMPARE(program.mon(SlotKey(GatewayField::LGateFail, 0)), now);
    QCOMPARE(program.mon(SlotKey(GatewayField::GateDownSince, 0)), now);
    QCOMPARE(Background(*GatewayLabel(window, 0)), kFailedRed);
}

void TestGatewayPeer::evaluateNowAndAnswerCount() {
    TestProgram program;
    PeerProcess peer(kLoopback + QStringList{QStringLiteral("--answers"), QStringLiteral("1"),
                                             QStringLiteral("--evaluate-now"),
                                             QStringLiteral("--seed1"), QStringLiteral("5"),
                                             QStringLiteral("--seed2"), QStringLiteral("-6")},
                     configRoot(program));
    const QString port = QString::number(peer.waitForPort());
    QVERIFY2(port != QStringLiteral("0"), qPrintable(peer.output()));
    program.setMon(kProbeSeed1Key, QStringLiteral("5"));
    program.setMon(kProbeSeed2Key, QStringLiteral("-6"));
    StoreGateways(program, {{QStringLiteral("A"), QStringLiteral("127.0.0.1"), port},
                            {QStringLiteral("B"), QStringLiteral("127.0.0.1"), port}});
    FrmGateWay& window = QuietGatewayWindow(program);

    window.monitor().sendRound();
    // One answer and one 04 for each of the two probes: four of the six that would reach
    // the threshold, and the 04 has asked for the evaluation already.
    QTRY_COMPARE(window.monitor().answers().answerCount(), qint16(4));
    QVERIFY(Timer(window.monitor(), QStringLiteral("tmrDealWithResponseCodes")).isActive());
    QVERIFY(program->state().blnGateAnswered[0]);
    QVERIFY(program->state().blnGateAnswered[1]);
    QVERIFY(peer.output().contains(QStringLiteral("answered 1 times, then asked for evaluation")));
}

void TestGatewayPeer::peerAnswersProbesOnly() {
    TestProgram program;
    PeerProcess peer(kLoopback + kSeedOptions + summaryEvery(1), configRoot(program));
    const quint16 port = peer.waitForPort();
    QVERIFY2(port != 0, qPrintable(peer.output()));
    UdpPeer monitor;
    ProbeRandom random;
    const QByteArray probe = ProbeDatagram(random, 2, kSeeds);

    monitor.send(QByteArrayLiteral("hello"), port);
    monitor.send(ProbeDatagram(random, 2, {7, 9}), port);
    monitor.send(probe.left(30), port);
    monitor.send(QByteArray(), port);
    monitor.send(probe, port);

    QTRY_COMPARE(monitor.received.size(), 3);
    QCOMPARE(Texts(monitor.received), QStringList({"0103", "0203", "0303"}));
    QVERIFY(peer.output().contains(
        QStringLiteral("ignored 5 bytes from 127.0.0.1:%1: not a probe").arg(monitor.port())));
    // The first has a line of its own, the others are counted in a summary.
    QTRY_COMPARE(Tally(peer.output(), QStringLiteral("not a probe")), 4);
}

void TestGatewayPeer::probeIsAnsweredOnce_data() {
    QTest::addColumn<QString>("replayedFrom");
    QTest::newRow("from the prober") << QStringLiteral("127.0.0.1");
    QTest::newRow("claiming another address") << QStringLiteral("127.0.0.2");
}

void TestGatewayPeer::probeIsAnsweredOnce() {
    QFETCH(QString, replayedFrom);
    TestProgram program;
    PeerProcess peer(kLoopback + kSeedOptions + summaryEvery(1), configRoot(program));
    const quint16 port = peer.waitForPort();
    QVERIFY2(port != 0, qPrintable(peer.output()));
    UdpPeer monitor;
    const auto replayer = SenderAt(replayedFrom);
    QVERIFY(replayer->bound());

    monitor.send(Probe(1234, 2), port);
    QTRY_COMPARE(monitor.received.size(), 3);
    replayer->send(Probe(1234, 2), port);
    QTRY_COMPARE(Tally(peer.output(), QStringLiteral("replayed")), 1);
    QVERIFY(peer.output().contains(QStringLiteral("refused probe for slot 3 from %1:%2: replayed")
                                       .arg(replayedFrom)
                                       .arg(replayer->port())));
    // The same slot with another key is a new probe; so is another slot with the same key.
    monitor.send(Probe(1235, 2), port);
    monitor.send(Probe(1234, 5), port);

    QTRY_COMPARE(monitor.received.size(), 9);
    QCOMPARE(Texts(monitor.received),
             QStringList({"0103", "0203", "0303", "0103", "0203", "0303", "0106", "0206", "0306"}));
    QTRY_COMPARE(Tally(peer.output(), QStringLiteral("answered")), 3);
    QCOMPARE(Tally(peer.output(), QStringLiteral("replayed")), 1);
    QVERIFY(replayer->received.isEmpty());
}

void TestGatewayPeer::floodFromOneAddressIsRateLimited() {
    TestProgram program;
    PeerProcess peer(kLoopback + kSeedOptions + summaryEvery(1), configRoot(program));
    const quint16 port = peer.waitForPort();
    QVERIFY2(port != 0, qPrintable(peer.output()));
    UdpPeer flood;
    constexpr int kBatches = 8;
    constexpr int kPerBatch = 25;
    std::vector<std::unique_ptr<UdpPeer>> others;
    for (int batch = 0; batch < kBatches; ++batch) {
        for (int i = 0; i < kPerBatch; ++i) {
            const int key = batch * kPerBatch + i;
            flood.send(Probe(key, key % 8), port);
        }
        // Meanwhile another address is answered as ever. Waiting for it also keeps the
        // flood from overrunning the peer's receive buffer.
        others.push_back(SenderAt(QStringLiteral("127.0.0.%1").arg(10 + batch)));
        QVERIFY(others.back()->bound());
        others.back()->send(Probe(1000 + batch, 0), port);
        QTRY_COMPARE(others.back()->received.size(), 3);
    }

    const QString answeredFlood =
        QStringLiteral("from 127.0.0.1:%1: answered 3 times").arg(flood.port());
    QTRY_COMPARE(peer.output().count(answeredFlood) +
                     Tally(peer.output(), QStringLiteral("rate limited")),
                 qsizetype(kBatches * kPerBatch));
    const qsizetype answered = peer.output().count(answeredFlood);
    // A fresh address may send 16 probes at once, as a restarted monitor might; the rest of
    // the flood is held back. How many more get through depends on the time this takes: the
    // exact figures are tested on simulated time.
    QVERIFY2(answered >= 16, qPrintable(peer.output()));
    QVERIFY2(Tally(peer.output(), QStringLiteral("rate limited")) > 0, qPrintable(peer.output()));
    QTRY_COMPARE(flood.received.size(), 3 * answered);

    const auto other = SenderAt(QStringLiteral("127.0.0.2"));
    QVERIFY(other->bound());
    other->send(Probe(2000, 7), port);
    QTRY_COMPARE(Texts(other->received), QStringList({"0108", "0208", "0308"}));
}

void TestGatewayPeer::garbageFloodGivesOneLine() {
    TestProgram program;
    PeerProcess peer(kLoopback + kSeedOptions + summaryEvery(3600), configRoot(program));
    const quint16 port = peer.waitForPort();
    QVERIFY2(port != 0, qPrintable(peer.output()));
    UdpPeer flood;
    constexpr int kBatches = 10;
    constexpr int kPerBatch = 100;
    std::vector<std::unique_ptr<UdpPeer>> others;
    for (int batch = 0; batch < kBatches; ++batch) {
        for (int i = 0; i < kPerBatch; ++i) {
            flood.send(Garbage(batch * kPerBatch + i), port);
        }
        others.push_back(SenderAt(QStringLiteral("127.0.0.%1").arg(10 + batch)));
        QVERIFY(others.back()->bound());
        others.back()->send(Probe(batch, 1), port);
        QTRY_COMPARE(others.back()->received.size(), 3);
    }

    QTRY_COMPARE(peer.output().count(QStringLiteral("answered 3 times")), kBatches);
    const QStringList lines = peer.output().split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2 + kBatches);
    QVERIFY(lines[0].startsWith(QStringLiteral("listening on ")));
    QVERIFY(lines[1].startsWith(QStringLiteral("ignored ")));
    QVERIFY(flood.received.isEmpty());
}

void TestGatewayPeer::unreadOutputDoesNotStopAnswers() {
    TestProgram program;
    OutputPipe pipe;
    QVERIFY(pipe.valid());
    PeerProcess peer(kLoopback + kSeedOptions + summaryEvery(1), configRoot(program),
                     pipe.writeEnd());
    static const QRegularExpression listening(QStringLiteral("listening on [^ ]+:(\\d+),"));
    QTRY_VERIFY(listening.match(pipe.read()).hasMatch());
    const auto port = static_cast<quint16>(listening.match(pipe.read()).captured(1).toUInt());
    QVERIFY(pipe.fill());

    // Garbage, replays and probes from many addresses: each wants a line the pipe cannot take.
    UdpPeer flood;
    std::vector<std::unique_ptr<UdpPeer>> others;
    for (int batch = 0; batch < 8; ++batch) {
        others.push_back(SenderAt(QStringLiteral("127.0.1.%1").arg(batch + 1)));
        QVERIFY(others.back()->bound());
        for (int i = 0; i < 8; ++i) {
            flood.send(Garbage(batch * 8 + i), port);
            flood.send(Probe(1, 0), port);
            others.back()->send(Probe(100 + batch * 8 + i, i), port);
        }
        QTRY_COMPARE(others.back()->received.size(), 3 * 8);
    }
    const auto monitor = SenderAt(QStringLiteral("127.0.0.2"));
    QVERIFY(monitor->bound());
    monitor->send(Probe(3000, 3), port);
    QTRY_COMPARE(Texts(monitor->received), QStringList({"0104", "0204", "0304"}));

    // Once read again, the output says how many lines were lost, before the next line.
    QVERIFY(!pipe.read().contains(QStringLiteral("not written")));
    monitor->send(Probe(3001, 3), port);
    static const QRegularExpression lost(
        QStringLiteral("\\nlines not written to standard output: [1-9]\\d*\\n.+\\n"));
    QTRY_VERIFY(lost.match(pipe.read()).hasMatch());
}

void TestGatewayPeer::replayIsRefusedAfterARestart() {
    TestProgram program;
    QTemporaryDir state;
    // The record is kept by port: the peer is started twice on one that was free.
    QUdpSocket probe;
    QVERIFY(probe.bind(QHostAddress::LocalHost, 0));
    const QString port = QString::number(probe.localPort());
    probe.close();
    const QStringList arguments =
        QStringList{QStringLiteral("--port"), port, QStringLiteral("--bind"),
                    QStringLiteral("127.0.0.1")} +
        kSeedOptions + summaryEvery(1);
    UdpPeer monitor;
    {
        PeerProcess first(arguments, configRoot(program), -1, state.path());
        QVERIFY2(first.waitForPort() != 0, qPrintable(first.output()));
        monitor.send(Probe(1234, 2), port.toUShort());
        QTRY_COMPARE(Texts(monitor.received), QStringList({"0103", "0203", "0303"}));
        first.stop();
        QCOMPARE(first.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(first.process().exitCode(), 0);
    }
    const QString record = state.filePath(QStringLiteral("tarvik-gateway-peer/replays-") + port);
    QCOMPARE(QFileInfo(record).permissions(),
             QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);

    PeerProcess second(arguments, configRoot(program), -1, state.path());
    QVERIFY2(second.waitForPort() != 0, qPrintable(second.output()));
    monitor.send(Probe(1234, 2), port.toUShort());
    // The peer takes datagrams in turn: once the next probe is answered, the replay was seen.
    monitor.send(Probe(1235, 2), port.toUShort());
    QTRY_COMPARE(monitor.received.size(), 6);
    QCOMPARE(Texts(monitor.received).mid(3), QStringList({"0103", "0203", "0303"}));
    QTRY_COMPARE(Tally(second.output(), QStringLiteral("replayed")), 1);
    QVERIFY(second.output().contains(QStringLiteral("refused probe for slot 3 from 127.0.0.1:%1: "
                                                    "replayed")
                                         .arg(monitor.port())));
    QCOMPARE(monitor.received.size(), 6);
}

QTEST_MAIN(TestGatewayPeer)
#include "tst_gatewaypeer.moc"
