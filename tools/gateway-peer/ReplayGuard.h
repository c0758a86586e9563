#pragma once

#include <QtGlobal>
#include <vector>

namespace tarvik {

// Remembers which probes were answered in the last ten minutes, so that a recorded probe
// sent again is not answered again. A probe is told by its two key bytes and its slot; the
// monitor never uses a key twice for one slot within that time. A probe's key bytes are at
// most 125 and 254, so the record is one deadline for each of the 257040 possible probes:
// fixed memory whatever arrives.
class ReplayGuard final {
public:
    static constexpr qint64 kWindowMs = 10 * 60 * 1000;
    static constexpr int kKeyHighValues = 126;
    static constexpr int kKeyLowValues = 255;
    static constexpr int kSlots = 8;
    static constexpr int kProbes = kKeyHighValues * kKeyLowValues * kSlots;

    // A probe still refused, and for how much longer.
    struct Refusal {
        quint8 keyHigh = 0;
        quint8 keyLow = 0;
        quint8 slot = 0;
        qint64 remainingMs = 0;

        bool operator==(const Refusal&) const = default;
    };

    ReplayGuard();

    static bool isProbe(int keyHigh, int keyLow, int slot);

    // True when this probe was answered less than ten minutes before the given time, in
    // milliseconds on a clock that never goes back and starts at 0.
    bool seen(quint8 keyHigh, quint8 keyLow, int slot, qint64 nowMs) const;
    // Records the probe as answered at the given time.
    void answered(quint8 keyHigh, quint8 keyLow, int slot, qint64 nowMs);

    // The probes still refused at the given time, in the order of their key bytes and slot.
    std::vector<Refusal> refusals(qint64 nowMs) const;
    // Refuses again what refusals() gave `elapsedMs` before the given time, each probe for what
    // remains of its time and never for longer than the window: a record that claims more was
    // not written by a peer.
    void restore(const std::vector<Refusal>& refusals, qint64 elapsedMs, qint64 nowMs);

private:
    static size_t index(quint8 keyHigh, quint8 keyLow, int slot);

    // Until when each probe is refused; 0 for never answered.
    std::vector<qint64> refusedUntil_;
};

} // namespace tarvik
