#pragma once

#include <QTimer>
#include <functional>
#include <optional>
#include <vector>

namespace tarvik::test {

// Runs real QTimers in simulated time, never by waiting: an active timer comes due every
// interval() milliseconds from the simulated moment it was seen starting, and its handler is
// called then. Starts and stops made by handlers are seen after each handler; after the test
// itself starts or stops a timer, call sync(). A timer stopped and started again inside one
// handler of another timer keeps its old count.
class SimulatedTimers final {
public:
    void add(QTimer& timer, std::function<void()> handler) {
        entries_.push_back({&timer, std::move(handler), std::nullopt});
        sync();
    }

    // Takes note of the timers started or stopped since the last look.
    void sync() {
        for (Entry& entry : entries_) {
            if (!entry.timer->isActive()) {
                entry.due.reset();
            } else if (!entry.due) {
                entry.due = now_ + entry.timer->interval();
            }
        }
    }

    // Moves on to the moment `targetMs`, firing every timer that comes due on the way; timers
    // due at the same moment fire in the order they were added.
    void runUntil(qint64 targetMs) {
        sync();
        for (;;) {
            Entry* next = nullptr;
            for (Entry& entry : entries_) {
                if (entry.due && *entry.due <= targetMs &&
                    (next == nullptr || *entry.due < *next->due)) {
                    next = &entry;
                }
            }
            if (next == nullptr) {
                break;
            }
            now_ = *next->due;
            next->due = now_ + next->timer->interval();
            next->handler();
            sync();
        }
        now_ = targetMs;
    }

    void advance(qint64 ms) { runUntil(now_ + ms); }
    qint64 now() const { return now_; }

private:
    struct Entry {
        QTimer* timer;
        std::function<void()> handler;
        std::optional<qint64> due;
    };
    std::vector<Entry> entries_;
    qint64 now_ = 0;
};

} // namespace tarvik::test
