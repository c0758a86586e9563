#pragma once

#include "monitor/CheckOutcome.h"

#include <QDateTime>
#include <QMutex>
#include <QString>
#include <map>
#include <utility>
#include <vector>

namespace tarvik {

// What the endpoint tells of one entry: its latest check and the counts since this name and
// target took the slot.
struct EntryMetrics {
    EntryKind kind = EntryKind::Server;
    int slot = 0;
    QString name;
    QString target;
    bool up = false;
    // -1 when the last check did not measure it.
    qint64 responseMs = -1;
    quint64 checks = 0;
    quint64 failures = 0;
    QDateTime lastCheck;
    // The first check of the current run of failures, or of successes; the other one is
    // invalid.
    QDateTime downSince;
    QDateTime upSince;
    QString reason;
    // What the operator said of the entry, as the settings file holds it now.
    bool acknowledged = false;
    bool paused = false;
};

// An entry as the stored list holds it.
struct StoredEntry {
    QString name;
    QString target;
    bool acknowledged = false;
    bool paused = false;
};

struct MetricsSnapshot {
    // Web servers first, each kind by slot.
    std::vector<EntryMetrics> entries;
    bool webAlarm = false;
    bool gatewayAlarm = false;

    bool alarm(EntryKind kind) const { return kind == EntryKind::Server ? webAlarm : gatewayAlarm; }
};

// The monitors' latest findings, written on the main thread and read by the server's thread.
class MetricsState final {
public:
    void takeRound(const CheckRound& round);
    void setAlarm(EntryKind kind, bool sounding);
    // Keeps of a kind only what the stored list still holds: an entry past its end, or one
    // whose slot now holds another name or target (after a removal or an edit), is dropped
    // until its next check. The others take whether they are acknowledged and paused.
    // configured: the entries by slot.
    void keepEntries(EntryKind kind, const std::vector<StoredEntry>& configured);

    MetricsSnapshot snapshot() const;

private:
    mutable QMutex mutex_;
    std::map<std::pair<EntryKind, int>, EntryMetrics> entries_;
    bool webAlarm_ = false;
    bool gatewayAlarm_ = false;
};

} // namespace tarvik
