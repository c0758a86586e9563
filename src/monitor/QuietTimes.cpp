/*
 * Answers for an entry by reading and parsing two settings at each question, the schedule for all
 * entries and the entry's own, and uniting them. Text that does not parse gives an empty schedule,
 * so the other one still counts.
 */
#include "monitor/QuietTimes.h"

#include "core/MonSettings.h"

namespace tarvik {

QuietTimes::QuietTimes(SettingsStore& store, EntryKind kind, ProblemReport report)
    : store_(store), kind_(kind), report_(std::move(report)) {}

bool QuietTimes::quiet(int slot, const QDateTime& at) {
    return schedule(slot).contains(at);
}

std::optional<QDateTime> QuietTimes::nextChange(int slot, const QDateTime& at) {
    return schedule(slot).nextChange(at);
}

QuietHours QuietTimes::schedule(int slot) {
    return read(MonKey::QuietHours).united(read(SlotKey(FieldsOf(kind_).quietHours, slot)));
}

QuietHours QuietTimes::read(const QString& key) {
    const QString text = GetMonSetting(store_, key);
    QString problem;
    if (std::optional<QuietHours> hours = QuietHours::Parse(text, &problem)) {
        // Forgetting the key lets the same bad text be reported again if it returns after a good
        // value.
        reported_.remove(key);
        return *hours;
    }
    if (reported_.value(key) != text || !reported_.contains(key)) {
        reported_.insert(key, text);
        report_(QStringLiteral("The setting %1=%2 is not a quiet-hours schedule (%3), so it is "
                               "ignored.")
                    .arg(key, text, problem));
    }
    return {};
}

} // namespace tarvik
