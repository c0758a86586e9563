// The gateway peer's limits on simulated time: the allowance of each source and the refusal
// of replayed probes, to the millisecond, in the pieces and through the peer itself.
#include "PeerTestKit.h"
#include "ReplayGuard.h"
#include "SourceRateLimit.h"

#include <QTest>

using namespace tarvik;
using namespace tarvik::test;

namespace {

// What became of each datagram, a letter each: Answered, Limited, Replayed, Not a probe.
QString Letters(const QList<PeerEvent>& events) {
    QString letters;
    for (const PeerEvent event : events) {
        switch (event) {
        case PeerEvent::Answered:
            letters += u'A';
            break;
        case PeerEvent::RateLimited:
            letters += u'L';
            break;
        case PeerEvent::Replayed:
            letters += u'R';
            break;
        case PeerEvent::NotAProbe:
            letters += u'N';
            break;
        }
    }
    return letters;
}

// Sends the datagrams and gives what became of them, once the peer has handled them all.
QString Handle(PeerOnSimulatedTime& peer, ProbeSender& sender, const QList<QByteArray>& datagrams) {
    const qsizetype before = peer.events.size();
    for (const QByteArray& datagram : datagrams) {
        sender.send(datagram, peer.port());
    }
    // A shortfall shows in the letters compared.
    [[maybe_unused]] const bool all =
        QTest::qWaitFor([&] { return peer.events.size() >= before + datagrams.size(); }, 10000);
    return Letters(peer.events.mid(before));
}

QList<QByteArray> Probes(int firstKey, int count) {
    QList<QByteArray> probes;
    for (int key = firstKey; key < firstKey + count; ++key) {
        probes.append(PeerProbe(key, key % 8));
    }
    return probes;
}

// Takes from the source's bucket `count` times at the given moment; a letter for each take:
// Taken or Refused.
QString Takes(SourceRateLimit& limit, const QString& source, qint64 atMs, int count = 1) {
    QString letters;
    for (int i = 0; i < count; ++i) {
        letters += limit.take(QHostAddress(source), atMs) ? u'T' : u'R';
    }
    return letters;
}

} // namespace

class PeerLimitsTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A fresh source may take 16 at once, then one each 3.75 s; the time a refused take waited
    // is not lost, and a bucket left alone holds 16 at most.
    void allowanceRefillsOneEvery3750Ms() {
        SourceRateLimit limit;
        const QString source = QStringLiteral("192.0.2.1");
        QCOMPARE(Takes(limit, source, 0, 17), QString(16, u'T') + u'R');
        QCOMPARE(Takes(limit, source, 3749), QStringLiteral("R"));
        QCOMPARE(Takes(limit, source, 3750, 2), QStringLiteral("TR"));
        QCOMPARE(Takes(limit, source, 5625), QStringLiteral("R"));
        QCOMPARE(Takes(limit, source, 7500, 2), QStringLiteral("TR"));
        QCOMPARE(Takes(limit, source, 7500 + 10 * 3750, 11), QString(10, u'T') + u'R');
        QCOMPARE(Takes(limit, source, 24 * 3600 * 1000, 17), QString(16, u'T') + u'R');
    }

    // Which addresses share an allowance: IPv4 by address, the same address mapped into IPv6
    // alike, IPv6 by /64 network.
    void sourcesShareAnAllowanceByNetwork_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("shared");
        QTest::newRow("two IPv4 addresses") << "192.0.2.1"
                                            << "192.0.2.2" << false;
        QTest::newRow("IPv4 and the same mapped") << "192.0.2.1"
                                                  << "::ffff:192.0.2.1" << true;
        QTest::newRow("one IPv6 /64") << "2001:db8:0:1::1"
                                      << "2001:db8:0:1:ffff::9" << true;
        QTest::newRow("two IPv6 /64s") << "2001:db8:0:1::1"
                                       << "2001:db8:0:2::1" << false;
    }
    void sourcesShareAnAllowanceByNetwork() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, shared);
        SourceRateLimit limit;
        QCOMPARE(Takes(limit, first, 0, SourceRateLimit::kBurst), QString(16, u'T'));
        QCOMPARE(Takes(limit, second, 0), shared ? QStringLiteral("R") : QStringLiteral("T"));
    }

    // Only the most recent sources are kept: one pushed out comes back with a full allowance.
    void aForgottenSourceStartsAfresh() {
        SourceRateLimit limit;
        QCOMPARE(Takes(limit, QStringLiteral("192.0.2.1"), 0, 17), QString(16, u'T') + u'R');
        for (int i = 0; i < SourceRateLimit::kMaxSources - 1; ++i) {
            limit.take(QHostAddress(quint32(0x0a000000 + i)), 0);
        }
        QCOMPARE(Takes(limit, QStringLiteral("192.0.2.1"), 0), QStringLiteral("R"));
        for (int i = 0; i < SourceRateLimit::kMaxSources; ++i) {
            limit.take(QHostAddress(quint32(0x0b000000 + i)), 0);
        }
        QCOMPARE(Takes(limit, QStringLiteral("192.0.2.1"), 0), QStringLiteral("T"));
    }

    // A probe is refused for exactly ten minutes after it was answered; the same key for
    // another slot, or another key for the slot, is another probe.
    void aProbeIsRefusedForTenMinutes() {
        ReplayGuard guard;
        guard.answered(125, 254, 7, 1000);
        QVERIFY(guard.seen(125, 254, 7, 1000));
        QVERIFY(guard.seen(125, 254, 7, 1000 + ReplayGuard::kWindowMs - 1));
        QVERIFY(!guard.seen(125, 254, 7, 1000 + ReplayGuard::kWindowMs));
        QVERIFY(!guard.seen(125, 254, 6, 1000));
        QVERIFY(!guard.seen(125, 253, 7, 1000));
        QVERIFY(!guard.seen(124, 254, 7, 1000));
        QVERIFY(!guard.seen(0, 0, 0, 1000));
    }

    // What is still refused, handed to a new guard some time later, is refused there for what
    // remains of its time: no longer, since a record cannot claim more than the window.
    void refusalsCarryOverToAnotherGuard() {
        ReplayGuard guard;
        guard.answered(1, 2, 3, 0);
        guard.answered(0, 0, 0, 100000);
        guard.answered(125, 254, 7, 500000);
        const std::vector<ReplayGuard::Refusal> still = guard.refusals(550000);
        QCOMPARE(still, (std::vector<ReplayGuard::Refusal>{
                            {0, 0, 0, 150000}, {1, 2, 3, 50000}, {125, 254, 7, 550000}}));
        QVERIFY(guard.refusals(1100000).empty());

        ReplayGuard later;
        later.restore(still, 60000, 5000);
        QVERIFY(!later.seen(1, 2, 3, 5000));
        QVERIFY(later.seen(0, 0, 0, 5000 + 89999));
        QVERIFY(!later.seen(0, 0, 0, 5000 + 90000));
        QVERIFY(later.seen(125, 254, 7, 5000 + 489999));
        QVERIFY(!later.seen(125, 254, 7, 5000 + 490000));

        ReplayGuard claimed;
        claimed.restore({{4, 5, 6, 10 * ReplayGuard::kWindowMs}, {200, 0, 0, 1000}}, 0, 0);
        QVERIFY(claimed.seen(4, 5, 6, ReplayGuard::kWindowMs - 1));
        QVERIFY(!claimed.seen(4, 5, 6, ReplayGuard::kWindowMs));
        QCOMPARE(claimed.refusals(0).size(), size_t(1));
    }

    // A flood from one address through the peer: 16 answered at once, then one each 3.75 s,
    // while another address is answered as ever.
    void peerLimitsAFloodFromOneAddress() {
        PeerOnSimulatedTime peer;
        QVERIFY(peer.start());
        ProbeSender flood;
        ProbeSender other(QStringLiteral("127.0.0.2"));
        QVERIFY(flood.bound() && other.bound());

        QCOMPARE(Handle(peer, flood, Probes(0, 20)), QString(16, u'A') + QString(4, u'L'));
        QCOMPARE(Handle(peer, other, Probes(100, 1)), QStringLiteral("A"));
        peer.clock.advance(3749);
        QCOMPARE(Handle(peer, flood, Probes(20, 1)), QStringLiteral("L"));
        peer.clock.advance(1);
        QCOMPARE(Handle(peer, flood, Probes(21, 2)), QStringLiteral("AL"));
        peer.clock.advance(60 * 60 * 1000);
        QCOMPARE(Handle(peer, flood, Probes(23, 17)), QString(16, u'A') + u'L');
        QTRY_COMPARE(flood.received.size(), 3 * (16 + 1 + 16));
        QTRY_COMPARE(other.received.size(), 3);
    }

    // A replay is refused before it can use up the sender's allowance, from any address, until
    // ten minutes after the answer.
    void peerRefusesReplaysForTenMinutes() {
        PeerOnSimulatedTime peer;
        QVERIFY(peer.start());
        ProbeSender prober;
        ProbeSender replayer(QStringLiteral("127.0.0.3"));
        QVERIFY(prober.bound() && replayer.bound());
        const QByteArray probe = PeerProbe(1234, 2);

        QCOMPARE(Handle(peer, prober, {probe}), QStringLiteral("A"));
        QCOMPARE(Handle(peer, prober, Probes(0, 14)), QString(14, u'A'));
        QCOMPARE(Handle(peer, prober, QList<QByteArray>(10, probe)), QString(10, u'R'));
        QCOMPARE(Handle(peer, prober, Probes(14, 2)), QStringLiteral("AL"));
        peer.clock.advance(ReplayGuard::kWindowMs - 1);
        QCOMPARE(Handle(peer, replayer, {probe}), QStringLiteral("R"));
        peer.clock.advance(1);
        QCOMPARE(Handle(peer, replayer, {probe, probe}), QStringLiteral("AR"));
        QTRY_COMPARE(replayer.received.size(), 3);
    }
};

QTEST_GUILESS_MAIN(PeerLimitsTest)
#include "tst_peerlimits.moc"
