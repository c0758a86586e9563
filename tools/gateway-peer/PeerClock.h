#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QtGlobal>

namespace tarvik {

// The peer's two clocks, which tests replace with simulated ones.
class PeerClock {
public:
    virtual ~PeerClock() = default;
    // Milliseconds on a clock that never goes back, for the limits within one run.
    virtual qint64 steadyMs() const = 0;
    // Milliseconds since the epoch, for the replay record that outlives the run.
    virtual qint64 wallMs() const = 0;
};

class SystemPeerClock final : public PeerClock {
public:
    SystemPeerClock() { steady_.start(); }
    qint64 steadyMs() const override { return steady_.elapsed(); }
    qint64 wallMs() const override { return QDateTime::currentMSecsSinceEpoch(); }

private:
    QElapsedTimer steady_;
};

} // namespace tarvik
