#include "monitor/QuietHours.h"

#include <QRegularExpression>
#include <algorithm>
#include <array>

namespace tarvik {

namespace {

constexpr int kMinutesPerDay = 24 * 60;
constexpr qint64 kMsPerMinute = 60 * 1000;
constexpr qint64 kMsPerDay = kMinutesPerDay * kMsPerMinute;

// The order matters: index plus one has to give the numbering of QDate::dayOfWeek, which spans
// compares against.
const std::array<QLatin1StringView, 7> kWeekdays = {
    QLatin1StringView("Mon"), QLatin1StringView("Tue"), QLatin1StringView("Wed"),
    QLatin1StringView("Thu"), QLatin1StringView("Fri"), QLatin1StringView("Sat"),
    QLatin1StringView("Sun")};

// 1 for Monday to 7 for Sunday; 0 for anything else.
int WeekdayOf(const QString& name) {
    for (int day = 0; day < 7; ++day) {
        if (name.compare(kWeekdays[day], Qt::CaseInsensitive) == 0) {
            return day + 1;
        }
    }
    return 0;
}

// Minutes since midnight of "HH:MM", 24:00 included.
std::optional<int> MinuteOf(const QString& text) {
    static const QRegularExpression time(QStringLiteral("^([0-9]{1,2}):([0-9]{2})$"));
    const QRegularExpressionMatch match = time.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const int hour = match.captured(1).toInt();
    const int minute = match.captured(2).toInt();
    // 24:00 becomes 1440, the minute just past the day. 24:30 is not caught here and is refused
    // below because its hour is over 23.
    if (hour == 24 && minute == 0) {
        return kMinutesPerDay;
    }
    if (hour > 23 || minute > 59) {
        return std::nullopt;
    }
    return hour * 60 + minute;
}

enum class Occurrence { First, Second };

QDateTime Utc(qint64 ms) {
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

// The instant of a wall time in a zone. A wall time that occurs twice gives the occurrence
// asked for; one the clocks skip gives the instant the offset before the jump would give,
// that is the jump itself shifted by how far the time lies into the gap.
qint64 InstantOf(const QTimeZone& zone, QDate date, int minute, Occurrence which) {
    // The wall time counted as if it were UTC; taking the zone's offset away gives the instant.
    // Minute 1440 simply carries into the next day: 1970-01-01 24:00 gives 86,400,000, the same as
    // 1970-01-02 00:00.
    const qint64 wall = QDate(1970, 1, 1).daysTo(date) * kMsPerDay + minute * kMsPerMinute;
    // A day either side is far enough for the offsets around any one change of offset.
    const int before = zone.offsetFromUtc(Utc(wall - kMsPerDay));
    const int after = zone.offsetFromUtc(Utc(wall + kMsPerDay));
    const qint64 withBefore = wall - before * qint64(1000);
    const qint64 withAfter = wall - after * qint64(1000);
    // An offset fits when the zone really uses it at the instant it leads to. Clocks going from +1
    // to +2 at 02:00 give 02:30 the candidates 01:30 and 00:30 UTC, and neither fits. Going back
    // from +2 to +1 at 03:00, 02:30 gives 00:30 and 01:30 UTC, and both fit.
    const bool beforeFits = zone.offsetFromUtc(Utc(withBefore)) == before;
    const bool afterFits = zone.offsetFromUtc(Utc(withAfter)) == after;
    // On days without a change both candidates are the same instant, so the choice makes no
    // difference there.
    if (beforeFits && afterFits) {
        return which == Occurrence::First ? std::min(withBefore, withAfter)
                                          : std::max(withBefore, withAfter);
    }
    // When neither fits, the time was skipped and the offset before the jump is used: 01:30 UTC in
    // the example above, which is 03:30 local.
    return afterFits ? withAfter : withBefore;
}

QString Quoted(const QString& text) {
    return u'"' + text + u'"';
}

} // namespace

// The first bad window ends the parse and drops those already read. `problem` is written only on
// failure, so on success it keeps what the caller had in it.
std::optional<QuietHours> QuietHours::Parse(const QString& text, QString* problem) {
    QuietHours hours;
    for (const QString& untrimmed : text.split(u';')) {
        const QString part = untrimmed.trimmed();
        if (part.isEmpty()) {
            continue;
        }
        const auto fail = [&](const QString& what) -> std::optional<QuietHours> {
            if (problem != nullptr) {
                *problem = Quoted(part) + QStringLiteral(": ") + what;
            }
            return std::nullopt;
        };

        // The days end at the first digit, so no blank is needed before the time. Without a digit
        // the whole part is taken as days, and a misspelt weekday is reported ahead of the missing
        // time range.
        const qsizetype firstDigit =
            std::find_if(part.begin(), part.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }) -
            part.begin();
        const QString days = part.left(firstDigit).trimmed();
        if (days.isEmpty()) {
            return fail(QStringLiteral("no weekday"));
        }
        // Indexed by weekday 1 to 7, with 0 unused. Marking days here makes "Mon,Mon-Wed" give
        // three windows, not four.
        std::array<bool, 8> onDay{};
        for (const QString& item : days.split(u',')) {
            if (item.trimmed().isEmpty()) {
                return fail(QStringLiteral("a weekday is missing in ") + Quoted(days));
            }
            const QStringList ends = item.split(u'-');
            if (ends.size() > 2 || ends.back().trimmed().isEmpty() ||
                ends.front().trimmed().isEmpty()) {
                return fail(Quoted(item.trimmed()) + QStringLiteral(" is not a weekday range"));
            }
            for (const QString& end : ends) {
                if (WeekdayOf(end.trimmed()) == 0) {
                    return fail(QStringLiteral("unknown weekday ") + Quoted(end.trimmed()));
                }
            }
            const int from = WeekdayOf(ends.front().trimmed());
            const int to = WeekdayOf(ends.back().trimmed());
            // The end is tested after marking, so it is included and a single day marks itself.
            // "Fri-Mon" goes 5, 6, 7, 1, as 7 % 7 + 1 is 1. Both ends were checked above; with a 0
            // as `to` the loop would not stop.
            for (int day = from;; day = day % 7 + 1) {
                onDay[day] = true;
                if (day == to) {
                    break;
                }
            }
        }

        if (firstDigit == part.size()) {
            return fail(QStringLiteral("no time range"));
        }
        const QStringList times = part.mid(firstDigit).split(u'-');
        if (times.size() == 1) {
            return fail(QStringLiteral("no time range"));
        }
        if (times.size() > 2) {
            return fail(Quoted(part.mid(firstDigit)) + QStringLiteral(" is not a time range"));
        }
        const QString startText = times[0].trimmed();
        const QString endText = times[1].trimmed();
        const std::optional<int> start = MinuteOf(startText);
        if (!start) {
            return fail(startText + QStringLiteral(" is not a time"));
        }
        if (*start == kMinutesPerDay) {
            return fail(QStringLiteral("a window cannot start at 24:00"));
        }
        const std::optional<int> end = MinuteOf(endText);
        if (!end) {
            return fail(endText + QStringLiteral(" is not a time"));
        }
        // Equal times have to be refused here, since spans takes an end at or before the start as
        // lying in the next day and would make a full day of them. A whole day is written
        // 00:00-24:00, which is 0 to 1440.
        if (*start == *end) {
            return fail(QStringLiteral("the window starts where it ends, so it is empty"));
        }
        for (int day = 1; day <= 7; ++day) {
            if (onDay[day]) {
                hours.windows_.push_back({day, *start, *end});
            }
        }
    }
    return hours;
}

// A window includes its start and excludes its end, so with 22:00-06:00 the instant 06:00 is no
// longer quiet.
bool QuietHours::contains(const QDateTime& at) const {
    const qint64 now = at.toMSecsSinceEpoch();
    const QDate day = at.date();
    // A window that started two days ago has ended: none is longer than a day and an hour.
    const std::vector<Span> near = spans(at.timeZone(), day.addDays(-2), day.addDays(1));
    return std::any_of(near.begin(), near.end(),
                       [now](const Span& span) { return span.from <= now && now < span.to; });
}

std::optional<QDateTime> QuietHours::nextChange(const QDateTime& at) const {
    if (empty() || coversWholeWeek()) {
        return std::nullopt;
    }
    const qint64 now = at.toMSecsSinceEpoch();
    const QDate day = at.date();
    // Some minute of every week is not quiet, so the quiet spell `at` may be in ends, and the
    // next one starts, within the week and a bit ahead; two weeks and a bit when the next
    // window is one that the day's skipped hour empties.
    std::vector<Span> ahead = spans(at.timeZone(), day.addDays(-2), day.addDays(16));
    std::sort(ahead.begin(), ahead.end(),
              [](const Span& a, const Span& b) { return a.from < b.from; });
    std::vector<Span> merged;
    for (const Span& span : ahead) {
        if (!merged.empty() && span.from <= merged.back().to) {
            merged.back().to = std::max(merged.back().to, span.to);
        } else {
            merged.push_back(span);
        }
    }
    for (const Span& span : merged) {
        if (span.from > now) {
            return at.addMSecs(span.from - now);
        }
        if (now < span.to) {
            return at.addMSecs(span.to - now);
        }
    }
    return std::nullopt;
}

QuietHours QuietHours::united(const QuietHours& other) const {
    QuietHours both = *this;
    // Windows may now overlap or occur twice; contains and nextChange both cope with that.
    both.windows_.insert(both.windows_.end(), other.windows_.begin(), other.windows_.end());
    return both;
}

std::vector<QuietHours::Span> QuietHours::spans(const QTimeZone& zone, QDate first,
                                                QDate last) const {
    std::vector<Span> found;
    for (QDate day = first; day <= last; day = day.addDays(1)) {
        for (const Window& window : windows_) {
            if (window.weekday != day.dayOfWeek()) {
                continue;
            }
            const QDate endDay = window.end <= window.start ? day.addDays(1) : day;
            const qint64 from = InstantOf(zone, day, window.start, Occurrence::First);
            const qint64 to = InstantOf(zone, endDay, window.end, Occurrence::Second);
            // A start in a skipped hour moves past the jump, maybe beyond an end just after
            // it ("02:59-03:01" becomes 03:59-03:01): such a window is empty in real time.
            if (from < to) {
                found.push_back({from, to});
            }
        }
    }
    return found;
}

// Marks each wall-time minute of the week that a window covers, wrapping Sunday night into Monday.
// Sun 22:00-06:00 starts at 9960 and is 480 long, so it ends by marking minute 10439 % 10080 =
// 359, Monday 05:59.
bool QuietHours::coversWholeWeek() const {
    constexpr int kWeek = 7 * kMinutesPerDay;
    std::vector<bool> quiet(kWeek, false);
    for (const Window& window : windows_) {
        const int from = (window.weekday - 1) * kMinutesPerDay + window.start;
        const int length = window.end > window.start ? window.end - window.start
                                                     : window.end + kMinutesPerDay - window.start;
        for (int minute = 0; minute < length; ++minute) {
            quiet[(from + minute) % kWeek] = true;
        }
    }
    return std::all_of(quiet.begin(), quiet.end(), [](bool minute) { return minute; });
}

} // namespace tarvik
