/*
 * Decides whether a failure may raise the alarm, from what the entry's stored keys say and from
 * its quiet hours. Acknowledgements and pauses live in the settings store and are read afresh on
 * each question; the failures held back by quiet hours are kept in memory as one bit per slot.
 * mayAlarm sets such a bit and starts the timer, and quietHoursCheck clears it when the quiet
 * hours are over and reports the entry if it still fails.
 */
#include "monitor/AlarmHandling.h"

#include "core/DateTimeText.h"
#include "core/Notices.h"
#include "monitor/Alarm.h"

#include <algorithm>

namespace tarvik {

AlarmHandling::AlarmHandling(Services services, EntryKind kind, Alarm& alarm, QObject* parent)
    : QObject(parent), services_(services), list_(services.store, kind), alarm_(alarm),
      quiet_(services.store, kind, SettingsProblemReport(services)) {
    tmrQuietEnd_.setObjectName(QStringLiteral("tmrQuietEnd"));
    tmrQuietEnd_.setParent(this);
    tmrQuietEnd_.setSingleShot(true);
    connect(&tmrQuietEnd_, &QTimer::timeout, this, &AlarmHandling::quietHoursCheck);
}

bool AlarmHandling::paused(int slot) const {
    return list_.paused(slot);
}

bool AlarmHandling::acknowledged(int slot) const {
    return !list_.value(slot, list_.fields().ackSince).isEmpty();
}

bool AlarmHandling::failing(int slot) const {
    return ParseDateTimeText(list_.value(slot, list_.fields().downSince)).has_value();
}

void AlarmHandling::describe(CheckOutcome& outcome) const {
    if (outcome.up) {
        return;
    }
    const std::optional<QDateTime> since =
        ParseDateTimeText(list_.value(outcome.slot, list_.fields().ackSince));
    if (since) {
        outcome.acknowledgedAt = *since;
        outcome.acknowledgedWhy = list_.value(outcome.slot, list_.fields().ackReason);
    }
}

bool AlarmHandling::mayAlarm(int slot) {
    // Tested before the quiet hours, so an acknowledged failure is not held back for later.
    if (acknowledged(slot)) {
        return false;
    }
    // A slot outside the range has no bit in heldBack_, so it is let through rather than
    // remembered.
    if (slot < 0 || slot >= kMaxEntries || !quiet_.quiet(slot, services_.clock.now())) {
        return true;
    }
    heldBack_.set(static_cast<std::size_t>(slot));
    scheduleQuietEnd();
    return false;
}

void AlarmHandling::quietHoursCheck() {
    const QDateTime now = services_.clock.now();
    for (int slot = 0; slot < kMaxEntries; ++slot) {
        if (!heldBack_.test(static_cast<std::size_t>(slot)) || quiet_.quiet(slot, now)) {
            continue;
        }
        // Cleared before the signal, so each held-back failure is reported once, and dropped
        // silently if the entry has meanwhile recovered, been acknowledged or been paused.
        heldBack_.reset(static_cast<std::size_t>(slot));
        if (failing(slot) && !acknowledged(slot) && !paused(slot)) {
            Q_EMIT quietEnded(slot);
        }
    }
    scheduleQuietEnd();
}

void AlarmHandling::scheduleQuietEnd() {
    if (heldBack_.none()) {
        tmrQuietEnd_.stop();
        return;
    }
    const QDateTime now = services_.clock.now();
    qint64 waitMs = kMostQuietWaitMs;
    for (int slot = 0; slot < kMaxEntries; ++slot) {
        if (heldBack_.test(static_cast<std::size_t>(slot))) {
            if (const std::optional<QDateTime> change = quiet_.nextChange(slot, now)) {
                // Each change can only shorten the wait. Changes in 20 and 90 minutes give 1200000
                // ms; one in 90 minutes alone gives the cap of 3600000, after which the check
                // finds it still quiet and waits again. A change already past gives 0.
                waitMs = std::clamp<qint64>(now.msecsTo(*change), 0, waitMs);
            }
        }
    }
    tmrQuietEnd_.start(static_cast<int>(waitMs));
}

void AlarmHandling::recovered(int slot) {
    if (slot >= 0 && slot < kMaxEntries) {
        heldBack_.reset(static_cast<std::size_t>(slot));
    }
    // True only when something was stored, so ordinary successful checks raise no signal.
    if (list_.forgetAcknowledgement(slot)) {
        Q_EMIT handlingChanged(slot);
    }
}

bool AlarmHandling::acknowledge(int slot, const QString& reason) {
    const QString kept = CleanReason(reason);
    if (kept.isEmpty() || !failing(slot)) {
        return false;
    }
    list_.setValue(slot, list_.fields().ackSince, DateTimeText(services_.clock.now()));
    list_.setValue(slot, list_.fields().ackReason, kept);
    WriteLog(services_,
             QStringLiteral("Acknowledged ") + list_.name(slot) + QStringLiteral(": ") + kept);
    // Released after the keys are written, so whoever reacts to the alarm stopping already reads
    // the entry as acknowledged.
    alarm_.release(slot);
    Q_EMIT handlingChanged(slot);
    return true;
}

void AlarmHandling::setPaused(int slot, bool pause) {
    // Asking for the state already stored writes no second log line and sends no signal.
    if (pause == paused(slot)) {
        return;
    }
    list_.setValue(slot, list_.fields().paused, pause ? QStringLiteral("1") : QString());
    WriteLog(services_,
             (pause ? QStringLiteral("Paused checks of ") : QStringLiteral("Resumed checks of ")) +
                 list_.name(slot));
    if (pause) {
        alarm_.release(slot);
    }
    Q_EMIT handlingChanged(slot);
}

QString AlarmHandling::CleanReason(const QString& reason) {
    QString clean = reason;
    for (QChar& c : clean) {
        // Turned into blanks first, since simplified() drops only white space; then "disk\n\nfull
        // " becomes "disk full". Cutting comes last, so surplus blanks do not use up the length.
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator) {
            c = u' ';
        }
    }
    return clean.simplified().left(kMostReasonChars);
}

} // namespace tarvik
