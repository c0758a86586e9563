/*
 * Keeps one deadline for each probe in a flat array, so a lookup is a single comparison.
 * refusals() turns deadlines into remaining times, because steady-clock values mean nothing in
 * another run, and restore() sets them against the new run's clock.
 */
#include "ReplayGuard.h"

#include <algorithm>

namespace tarvik {

ReplayGuard::ReplayGuard() : refusedUntil_(kProbes, 0) {}

bool ReplayGuard::isProbe(int keyHigh, int keyLow, int slot) {
    return keyHigh >= 0 && keyHigh < kKeyHighValues && keyLow >= 0 && keyLow < kKeyLowValues &&
           slot >= 0 && slot < kSlots;
}

bool ReplayGuard::seen(quint8 keyHigh, quint8 keyLow, int slot, qint64 nowMs) const {
    return nowMs < refusedUntil_[index(keyHigh, keyLow, slot)];
}

void ReplayGuard::answered(quint8 keyHigh, quint8 keyLow, int slot, qint64 nowMs) {
    refusedUntil_[index(keyHigh, keyLow, slot)] = nowMs + kWindowMs;
}

std::vector<ReplayGuard::Refusal> ReplayGuard::refusals(qint64 nowMs) const {
    std::vector<Refusal> still;
    for (size_t i = 0; i < refusedUntil_.size(); ++i) {
        if (nowMs < refusedUntil_[i]) {
            // Undoes index(): entry 2051 is slot 3 of pair 256, which gives the key bytes 1 and 1.
            const auto probe = static_cast<int>(i / kSlots);
            still.push_back({static_cast<quint8>(probe / kKeyLowValues),
                             static_cast<quint8>(probe % kKeyLowValues),
                             static_cast<quint8>(i % kSlots), refusedUntil_[i] - nowMs});
        }
    }
    return still;
}

void ReplayGuard::restore(const std::vector<Refusal>& refusals, qint64 elapsedMs, qint64 nowMs) {
    for (const Refusal& refusal : refusals) {
        if (!isProbe(refusal.keyHigh, refusal.keyLow, refusal.slot)) {
            continue;
        }
        // Cut to the window before the elapsed time comes off: a claim of 900000 ms after 60000 ms
        // leaves 540000.
        const qint64 remaining = std::min(refusal.remainingMs, kWindowMs) - elapsedMs;
        if (remaining > 0) {
            qint64& until = refusedUntil_[index(refusal.keyHigh, refusal.keyLow, refusal.slot)];
            // An answer already recorded in this run keeps its deadline if that is the later one.
            until = std::max(until, nowMs + remaining);
        }
    }
}

// The slot varies fastest and keyHigh slowest, which gives refusals() its order. The arguments
// must satisfy isProbe().
size_t ReplayGuard::index(quint8 keyHigh, quint8 keyLow, int slot) {
    Q_ASSERT(isProbe(keyHigh, keyLow, slot));
    return (static_cast<size_t>(keyHigh) * kKeyLowValues + keyLow) * kSlots +
           static_cast<size_t>(slot);
}

} // namespace tarvik
