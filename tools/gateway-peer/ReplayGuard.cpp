#include "ReplayGuard.h"

namespace tarvik {
namespace {

constexpr size_t kHighValues = 126;
constexpr size_t kLowValues = 255;
constexpr size_t kSlots = 8;

} // namespace

ReplayGuard::ReplayGuard() : refusedUntil_(kHighValues * kLowValues * kSlots, 0) {}

bool ReplayGuard::seen(quint8 keyHigh, quint8 keyLow, int slot, qint64 nowMs) const {
    return nowMs < refusedUntil_[index(keyHigh, keyLow, slot)];
}

void ReplayGuard::answered(quint8 keyHigh, quint8 keyLow, int slot, qint64 nowMs) {
    refusedUntil_[index(keyHigh, keyLow, slot)] = nowMs + kWindowMs;
}

size_t ReplayGuard::index(quint8 keyHigh, quint8 keyLow, int slot) {
    Q_ASSERT(keyHigh < kHighValues && keyLow < kLowValues && slot >= 0 &&
             static_cast<size_t>(slot) < kSlots);
    return (keyHigh * kLowValues + keyLow) * kSlots + static_cast<size_t>(slot);
}

} // namespace tarvik
