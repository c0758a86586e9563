#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace tarvik {

struct Services;

// The fields of a slot that hold its outage, by entry kind: the display name, the time of
// the last failure and the start of the running outage.
struct OutageFields {
    QString name;
    QString lastFail;
    QString downSince;
};

// A failed check of a slot: stores the current time as its last failure, then (for a web
// server) its check time, taken anew, and starts an outage at the failure's time (or at the
// first of the failed checks that led to it, outageStart) unless one is running. A stored start
// that is not a date-time is damaged and is replaced as if it were empty. Returns the warning
// sentence built from what is now stored, and shows it as a desktop notification unless the Notify
// setting switches those off or the failure is not to alarm anyone (notify false).
QString RecordFailure(const Services& services, const OutageFields& fields, int slot,
                      const QString& checkField = {},
                      const std::optional<QDateTime>& outageStart = std::nullopt,
                      bool notify = true);

// The warning sentence of the slot's outage as stored.
QString StoredWarning(const Services& services, const OutageFields& fields, int slot);
// The warning sentence of the slot's outage as stored, shown as a desktop notification unless
// the Notify setting switches those off.
QString WarnOfFailure(const Services& services, const OutageFields& fields, int slot);

// A slot that answers: its outage, if any, is over.
void EndOutage(const Services& services, const OutageFields& fields, int slot);

} // namespace tarvik
