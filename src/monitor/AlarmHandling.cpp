#include "monitor/AlarmHandling.h"

#include "core/DateTimeText.h"
#include "core/Notices.h"
#include "monitor/Alarm.h"

namespace tarvik {

AlarmHandling::AlarmHandling(Services services, EntryKind kind, Alarm& alarm, QObject* parent)
    : QObject(parent), services_(services), list_(services.store, kind), alarm_(alarm) {}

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

bool AlarmHandling::mayAlarm(int slot) const {
    return !acknowledged(slot);
}

void AlarmHandling::recovered(int slot) {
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
    alarm_.release(slot);
    Q_EMIT handlingChanged(slot);
    return true;
}

void AlarmHandling::setPaused(int slot, bool pause) {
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
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator) {
            c = u' ';
        }
    }
    return clean.simplified().left(kMostReasonChars);
}

} // namespace tarvik
