#pragma once

#include "core/EntryKeys.h"
#include "core/Services.h"
#include "monitor/CheckOutcome.h"
#include "monitor/EntryList.h"
#include "monitor/QuietTimes.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <bitset>

namespace tarvik {

class Alarm;

// What the operator has said about the alarms of one kind of entry: a failure acknowledged,
// checks paused, quiet hours. All are stored in the entry's own keys (quiet hours also for
// every entry), so they last across restarts, move with the entry when an earlier one is
// removed and are seen by every reader of the settings file. An acknowledged entry's failures
// are checked, logged and shown but keep no alarm going and are neither spoken nor notified;
// the acknowledgement ends when the entry answers again. A failure in the entry's quiet hours
// is treated alike, and when the quiet hours end with the entry still failing, quietEnded
// asks for its alarm then. A paused entry is not checked at all until it is resumed.
class AlarmHandling final : public QObject {
    Q_OBJECT
public:
    // The longest reason an acknowledgement keeps.
    static constexpr qsizetype kMostReasonChars = 200;

    AlarmHandling(Services services, EntryKind kind, Alarm& alarm, QObject* parent = nullptr);

    bool paused(int slot) const;
    bool acknowledged(int slot) const;
    // Whether the entry is in a reported outage: the only time it can be acknowledged.
    bool failing(int slot) const;

    // Adds to a failed check of the entry when and why its failure was acknowledged.
    void describe(CheckOutcome& outcome) const;

    // A reported failure of the entry: whether it may sound the alarm, speak and notify. A
    // failure held back by quiet hours is remembered until they end.
    bool mayAlarm(int slot);
    // The entry answered: an acknowledgement of its failure is over, and a failure held back
    // by quiet hours is forgotten.
    void recovered(int slot);
    // The timer "tmrQuietEnd": the quiet hours of a held-back failure may have ended.
    void quietHoursCheck();

    // Acknowledges the entry's failure with the operator's reason (one line, shortened to
    // kMostReasonChars), says so in the log and releases the entry's hold on the alarm.
    // False, and nothing done, when the entry is not failing or the reason is blank.
    bool acknowledge(int slot, const QString& reason);
    // Pauses or resumes the entry's checks, with a line in the log. A paused entry keeps no
    // alarm going.
    void setPaused(int slot, bool paused);

    // A reason as an acknowledgement keeps it: control characters as blanks, trimmed and
    // shortened.
    static QString CleanReason(const QString& reason);

Q_SIGNALS:
    // The entry was acknowledged, its acknowledgement ended, or it was paused or resumed.
    void handlingChanged(int slot);
    // The quiet hours that held back a failure of the entry are over, and it still fails.
    void quietEnded(int slot);

private:
    // Looked at again at least this often while a failure is held back, so a clock set
    // forward or a suspended machine delays its alarm no longer.
    static constexpr qint64 kMostQuietWaitMs = 3600 * 1000;

    void scheduleQuietEnd();

    Services services_;
    EntryList list_;
    Alarm& alarm_;
    QuietTimes quiet_;
    QTimer tmrQuietEnd_;
    std::bitset<kMaxEntries> heldBack_;
};

} // namespace tarvik
