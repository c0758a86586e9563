#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <optional>
#include <vector>

namespace tarvik {

// Weekly windows of local wall time in which failures raise no alarm, such as
// "Mon-Fri 22:00-06:00; Sat,Sun 00:00-24:00".
//
// Text form: windows separated by ";". A window is "DAYS HH:MM-HH:MM", DAYS being a weekday
// (Mon Tue Wed Thu Fri Sat Sun, any letter case), a range of them that may wrap ("Fri-Mon"),
// or a comma list of both. The end may be 24:00; an end at or before the start runs past
// midnight into the next day. Blanks around parts are allowed; empty text has no windows.
//
// Each window is an interval of real time from its start to its end on the day it starts, in
// the time zone of the instant asked about. Around daylight-saving changes:
// - a wall time the day skips is taken as the moment the clocks jump, shifted by as much as it
//   lies into the gap: 02:30 on a day that jumps from 02:00 to 03:00 is 03:30 local;
// - a wall time the day has twice is taken at its first occurrence for a start and at its
//   second for an end, so a window covers each wall time in it once and never opens twice.
// A window wholly inside a skipped hour therefore still happens, as long as it is, just after
// the jump: 02:15-02:45 is 03:15-03:45 local. One that starts in the skipped hour and ends
// less far after it than it starts into it is empty that day: 02:59-03:01 is 03:59-03:01.
class QuietHours final {
public:
    // Nothing for text that is no schedule; then `problem`, if given, says what is wrong and
    // names the offending window.
    static std::optional<QuietHours> Parse(const QString& text, QString* problem = nullptr);

    bool empty() const { return windows_.empty(); }
    bool contains(const QDateTime& at) const;
    // The first instant after `at` at which `contains` changes; nothing if it never does (no
    // windows, or windows that together cover the whole week).
    std::optional<QDateTime> nextChange(const QDateTime& at) const;
    // Quiet whenever either schedule is.
    QuietHours united(const QuietHours& other) const;

private:
    // One weekday's window, in minutes of the day; an end at or before the start lies in the
    // next day.
    struct Window {
        int weekday; // 1 Monday to 7 Sunday, as QDate::dayOfWeek
        int start;
        int end;
    };
    struct Span {
        qint64 from;
        qint64 to;
    };

    // The real-time intervals of the windows that start on the days from `first` to `last`.
    std::vector<Span> spans(const QTimeZone& zone, QDate first, QDate last) const;
    bool coversWholeWeek() const;

    std::vector<Window> windows_;
};

} // namespace tarvik
