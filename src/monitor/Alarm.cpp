/*
 * Runs an alarm as a cycle of three timers: a request starts the 10-second pause, its end starts
 * the beep and flash ticks, and the fifth beep swaps the beep timer for the pause again. A bit set
 * records who asked, so releasing the last asker silences everything. Paths that start or stop
 * timers finish by recomputing whether any still runs.
 */
#include "monitor/Alarm.h"

#include "core/EventLoop.h"
#include "core/Timers.h"
#include "core/platform/Beeper.h"

#include <algorithm>

namespace tarvik {
namespace {
constexpr int kPauseMs = 10000;
constexpr int kTickMs = 1000;
} // namespace

Alarm::Alarm(Beeper& beeper, const QString& namePrefix, QObject* parent)
    : QObject(parent), beeper_(beeper) {
    // In the order of kPause, kBeep and kFlash, which index both arrays.
    const std::array<int, 3> intervals{kPauseMs, kTickMs, kTickMs};
    for (int index = 0; index < static_cast<int>(timers_.size()); ++index) {
        QTimer& timer = timers_[index];
        timer.setObjectName(namePrefix + QString::number(index));
        timer.setParent(this);
        DeclareTimer(timer, intervals[index]);
        connect(&timer, &QTimer::timeout, this, [this, index] { onTimer(index); });
    }
}

void Alarm::onTimer(int index) {
    switch (index) {
    case kPause:
        DisableTimer(timers_[kPause]);
        EnableTimer(timers_[kBeep]);
        EnableTimer(timers_[kFlash]);
        break;
    case kBeep:
        YieldToEventLoop();
        // A Reset Alarms handled in the yield has silenced the alarm: this tick neither beeps
        // nor counts, and above all schedules no next burst.
        if (!timers_[kBeep].isActive()) {
            break;
        }
        beeper_.beep();
        ++intBeepCount_;
        // The flash timer runs on through the next pause, so the alarm counts as sounding between
        // bursts. A count of 3 left by silence() makes the next burst two beeps long.
        if (intBeepCount_ == kBeepsPerBurst) {
            intBeepCount_ = 0;
            DisableTimer(timers_[kBeep]);
            EnableTimer(timers_[kPause]);
        }
        break;
    case kFlash:
        Q_EMIT flashTick();
        break;
    default:
        break;
    }
    tellSounding();
}

void Alarm::request(int slot) {
    if (slot >= 0 && slot <= kAnyEntry) {
        requestedBy_.set(static_cast<std::size_t>(slot));
    }
    EnableTimer(timers_[kPause]);
    tellSounding();
}

void Alarm::release(int slot) {
    if (slot < 0 || slot >= kAnyEntry || !requestedBy_.test(static_cast<std::size_t>(slot))) {
        return;
    }
    requestedBy_.reset(static_cast<std::size_t>(slot));
    // A request made without an entry holds the kAnyEntry bit, so this stays false until
    // silence().
    if (requestedBy_.none()) {
        silence();
    }
}

void Alarm::holdOff() {
    DisableTimer(timers_[kPause]);
    tellSounding();
}

void Alarm::entryRemoved(int slot) {
    if (slot < 0 || slot >= kAnyEntry) {
        return;
    }
    std::bitset<kMaxEntries + 1> moved;
    for (int from = 0; from <= kAnyEntry; ++from) {
        if (!requestedBy_.test(static_cast<std::size_t>(from)) || from == slot) {
            continue;
        }
        // With slots 1 and 3 asking, removing 1 leaves only 2; the kAnyEntry bit never moves.
        const int to = from > slot && from < kAnyEntry ? from - 1 : from;
        moved.set(static_cast<std::size_t>(to));
    }
    requestedBy_ = moved;
}

void Alarm::silence() {
    requestedBy_.reset();
    for (QTimer& timer : timers_) {
        DisableTimer(timer);
    }
    tellSounding();
}

void Alarm::tellSounding() {
    const bool sounding =
        std::ranges::any_of(timers_, [](const QTimer& t) { return t.isActive(); });
    if (sounding != sounding_) {
        // Stored before the signal, so a slot that calls back in sees the new state.
        sounding_ = sounding;
        Q_EMIT soundingChanged(sounding);
    }
}

} // namespace tarvik
