#pragma once

#include "core/EntryKeys.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <vector>

namespace tarvik {

// "web" or "gateway": the kind as history, metrics and exports name it.
inline QString KindName(EntryKind kind) {
    return kind == EntryKind::Server ? QStringLiteral("web") : QStringLiteral("gateway");
}

// What one check of one entry found. An entry is known by its kind, target and name as stored
// when it was checked, not by its slot, which removals move.
struct CheckOutcome {
    EntryKind kind = EntryKind::Server;
    int slot = 0;
    QString name;
    // The URL of a web server, the address or host name of a gateway, as stored.
    QString target;
    QDateTime at;
    bool up = false;
    // The fetch's total time (web) or the answer's round trip (gateway); -1 when unknown.
    qint64 responseMs = -1;
    // Why the check failed ("no answer", the HTTP client's error, ...); empty when up.
    QString reason;
    // For a failure the operator acknowledged: when, and why; invalid and empty otherwise.
    QDateTime acknowledgedAt;
    QString acknowledgedWhy;
};

// The outcomes of one round of checks, in slot order.
using CheckRound = std::vector<CheckOutcome>;

} // namespace tarvik

Q_DECLARE_METATYPE(tarvik::CheckRound)
