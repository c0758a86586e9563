#pragma once

#include <QCache>
#include <QHostAddress>
#include <QtGlobal>

namespace tarvik {

// How many probes the peer answers for each source: a token bucket per address. The monitor
// sends at most one probe per slot and eight slots a minute, so a bucket that holds two
// rounds and refills at twice that pace never holds it back, also when it is restarted
// right after a round; a flood claiming one address gets the first 16 answered, then one
// every 3.75 seconds.
//
// An IPv6 source counts by its /64 network, since one host commonly holds all of its
// addresses. The table keeps the most recently seen sources only; one that drops out starts
// again with a full bucket, which only ever errs on the side of answering.
class SourceRateLimit final {
public:
    static constexpr int kBurst = 16;
    static constexpr qint64 kRefillMs = 3750;
    static constexpr int kMaxSources = 4096;

    // Takes a token from the source's bucket, at the given time in milliseconds on a clock
    // that never goes back. False when the bucket is empty.
    bool take(const QHostAddress& source, qint64 nowMs);

private:
    struct Bucket {
        qint64 tokensMs = 0; // tokens held, in milliseconds of refill (kRefillMs a token)
        qint64 atMs = 0;
    };

    static QHostAddress sourceKey(const QHostAddress& source);

    QCache<QHostAddress, Bucket> buckets_{kMaxSources};
};

} // namespace tarvik
