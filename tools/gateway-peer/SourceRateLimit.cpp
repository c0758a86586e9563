/*
 * Buckets count milliseconds of refill instead of whole tokens, so no part of a token is lost
 * between calls. A full one holds 60000: sixteen probes at once empty it, and 3750 ms later it has
 * one more.
 */
#include "SourceRateLimit.h"

#include <algorithm>

namespace tarvik {

bool SourceRateLimit::take(const QHostAddress& source, qint64 nowMs) {
    constexpr qint64 fullMs = kBurst * kRefillMs;
    const QHostAddress key = sourceKey(source);
    Bucket* bucket = buckets_.object(key);
    if (bucket == nullptr) {
        bucket = new Bucket{fullMs, nowMs};
        // The cache owns the bucket and drops the least recently used one when full.
        buckets_.insert(key, bucket);
    }
    bucket->tokensMs = std::min(fullMs, bucket->tokensMs + (nowMs - bucket->atMs));
    bucket->atMs = nowMs;
    if (bucket->tokensMs < kRefillMs) {
        return false;
    }
    bucket->tokensMs -= kRefillMs;
    return true;
}

QHostAddress SourceRateLimit::sourceKey(const QHostAddress& source) {
    // An IPv4 address mapped into IPv6 converts too, so both forms share a bucket.
    bool isIPv4 = false;
    const quint32 ipv4 = source.toIPv4Address(&isIPv4);
    if (isIPv4) {
        return QHostAddress(ipv4);
    }
    Q_IPV6ADDR network = source.toIPv6Address();
    std::fill(std::begin(network.c) + 8, std::end(network.c), quint8{0});
    return QHostAddress(network);
}

} // namespace tarvik
