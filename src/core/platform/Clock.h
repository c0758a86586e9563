#pragma once

#include <QDateTime>
#include <QElapsedTimer>

namespace tarvik {

// The current local date-time, and a steady count of milliseconds that wall-clock changes do
// not move (for work that is due after a span of time, not at a time of day). Tests
// substitute a clock they advance by hand.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    virtual qint64 steadyMs() const = 0;
};

class SystemClock final : public Clock {
public:
    SystemClock() { steady_.start(); }
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    qint64 steadyMs() const override { return steady_.elapsed(); }

private:
    QElapsedTimer steady_;
};

} // namespace tarvik
