#pragma once

#include "monitor/CheckOutcome.h"

#include <QDateTime>
#include <QString>

namespace tarvik::test {

// What one check found, as a monitor reports it in a round.
inline CheckOutcome Check(EntryKind kind, int slot, const QString& name, const QString& target,
                          const QDateTime& at, bool up, qint64 responseMs = -1,
                          const QString& reason = {}) {
    CheckOutcome outcome;
    outcome.kind = kind;
    outcome.slot = slot;
    outcome.name = name;
    outcome.target = target;
    outcome.at = at;
    outcome.up = up;
    outcome.responseMs = responseMs;
    outcome.reason = reason;
    return outcome;
}

} // namespace tarvik::test
