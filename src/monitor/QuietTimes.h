#pragma once

#include "core/EntryKeys.h"
#include "core/ProblemReport.h"
#include "core/platform/SettingsStore.h"
#include "monitor/QuietHours.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <optional>

namespace tarvik {

// The quiet hours of one kind of entry as the settings hold them: an entry is quiet when the
// schedule for all entries or its own says so. The store is read at every question, so a
// changed schedule counts at once. A bad schedule counts as none, and is told of once until
// its value changes.
class QuietTimes final {
public:
    QuietTimes(SettingsStore& store, EntryKind kind, ProblemReport report);

    bool quiet(int slot, const QDateTime& at);
    // When the entry next turns quiet or stops being so; nothing if it never does.
    std::optional<QDateTime> nextChange(int slot, const QDateTime& at);

private:
    QuietHours schedule(int slot);
    QuietHours read(const QString& key);

    SettingsStore& store_;
    EntryKind kind_;
    ProblemReport report_;
    // The bad value last told of, by key.
    QHash<QString, QString> reported_;
};

} // namespace tarvik
