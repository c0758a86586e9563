/*
 * Turns history records into the numbers a chart draws: labelled time marks, a rounded response
 * axis and a series whose times are whole milliseconds. The functions share no state. TimeTicks
 * hands each span to an hour, day or month helper, and these thin their marks through PickStep.
 * MakeChartSeries works in a fixed order: times first, then the gap limit from the times, then the
 * runs of the line from the gap limit.
 */
#include "historyview/ChartScale.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace tarvik {

namespace {

// The smallest step of the list that keeps the count of marks within maxTicks, else the
// largest.
int PickStep(std::initializer_list<int> steps, qint64 units, int maxTicks) {
    // The steps must ascend, since the first that fits wins. For 24 hours and at most 6 marks,
    // 24/1, 24/2 and 24/3 give 24, 12 and 8, and 24/4 gives 6, so the step is 4.
    for (const int step : steps) {
        if (units / step <= maxTicks) {
            return step;
        }
    }
    return *(steps.end() - 1);
}

std::vector<TimeTick> HourTicks(const QDateTime& since, const QDateTime& until, int maxTicks) {
    const QLocale locale;
    const int step = PickStep({1, 2, 3, 4, 6, 12}, since.secsTo(until) / 3600, maxTicks);
    std::vector<TimeTick> ticks;
    QDateTime at(since.date(), QTime(since.time().hour(), 0));
    if (at < since) {
        at = at.addSecs(3600);
    }
    // Walks every hour and tests the local clock instead of jumping by the step. A clock change
    // would shift all later marks off the multiples of the step if whole steps were added.
    for (; at <= until; at = at.addSecs(3600)) {
        const int hour = at.time().hour();
        if (hour % step != 0 || at.time().minute() != 0) {
            continue;
        }
        // Midnight names the day it starts, so the operator knows which day is which.
        const QString label = hour == 0 ? locale.toString(at.date(), QStringLiteral("d MMM"))
                                        : locale.toString(at.time(), QStringLiteral("HH:mm"));
        ticks.push_back({at, label});
    }
    return ticks;
}

std::vector<TimeTick> DayTicks(HistorySpan span, const QDateTime& since, const QDateTime& until,
                               int maxTicks) {
    const QLocale locale;
    const qint64 days = since.daysTo(until);
    const int step = PickStep({1, 2, 3, 5, 7, 10, 15}, days, maxTicks);
    const QString format =
        span == HistorySpan::Week ? QStringLiteral("ddd d") : QStringLiteral("d MMM");
    std::vector<TimeTick> ticks;
    for (QDate day = since.date(); day <= until.date(); day = day.addDays(1)) {
        const QDateTime at = day.startOfDay();
        // Counting by Julian day ties the marks to fixed dates. With a step of 2 the same days
        // stay marked as the span moves on, where counting from since would swap them daily.
        if (at < since || at > until || day.toJulianDay() % step != 0) {
            continue;
        }
        ticks.push_back({at, locale.toString(day, format)});
    }
    return ticks;
}

std::vector<TimeTick> MonthTicks(const QDateTime& since, const QDateTime& until, int maxTicks) {
    const QLocale locale;
    // A year is taken as 12 months whatever the exact dates. With room for 5 marks, 12 and 6 are
    // too many and 12/3 = 4 fits, which marks January, April, July and October.
    const int step = PickStep({1, 2, 3, 6}, 12, maxTicks);
    std::vector<TimeTick> ticks;
    for (QDate month(since.date().year(), since.date().month(), 1); month <= until.date();
         month = month.addMonths(1)) {
        const QDateTime at = month.startOfDay();
        // The walk starts at the first of since's month, which mostly lies before since and is
        // then left out. Subtracting 1 makes January divisible by every step, so the year label is
        // kept at each step.
        if (at < since || (month.month() - 1) % step != 0) {
            continue;
        }
        // January carries the year, so that a year's chart reads across the change.
        const QString label = month.month() == 1 ? QString::number(month.year())
                                                 : locale.toString(month, QStringLiteral("MMM"));
        ticks.push_back({at, label});
    }
    return ticks;
}

} // namespace

std::vector<TimeTick> TimeTicks(HistorySpan span, const QDateTime& since, const QDateTime& until,
                                int maxTicks) {
    maxTicks = std::max(maxTicks, 1);
    switch (span) {
    case HistorySpan::Day:
        return HourTicks(since, until, maxTicks);
    case HistorySpan::Week:
    case HistorySpan::Month:
        return DayTicks(span, since, until, maxTicks);
    case HistorySpan::Year:
        return MonthTicks(since, until, maxTicks);
    }
    return {};
}

ResponseAxis RoundResponseAxis(double highest, int maxSteps) {
    // A very low plot can ask for zero steps or fewer; at least one keeps the division below
    // defined.
    maxSteps = std::max(maxSteps, 1);
    // Written as a negation so that NaN, as well as zero and negative values, falls back to 1.
    if (!(highest > 0)) {
        highest = 1;
    }
    // The power of ten at or below the ideal step. For a highest of 130 and 4 steps the ideal is
    // 32.5 and the magnitude 10. Steps of 10, 20 and 25 would need 13, 7 and 6 of them; 50 needs
    // 3, so the axis ends at 150.
    const double magnitude = std::pow(10.0, std::floor(std::log10(highest / maxSteps)));
    for (const double factor : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        const double step = std::max(factor * magnitude, 1.0);
        // The small subtraction keeps a rounding error from adding a whole step when highest is
        // already a multiple of step.
        const double top = std::ceil(highest / step - 1e-9) * step;
        if (top / step <= maxSteps + 1e-9) {
            return {top, step};
        }
    }
    return {highest, highest};
}

QString ResponseTickText(double ms) {
    // Steps of 2.5 ms show their half; all others are whole.
    const bool whole = std::abs(ms - std::round(ms)) < 1e-6;
    return QLocale().toString(ms, 'f', whole ? 0 : 1) + QStringLiteral(" ms");
}

double ResponseCeiling(const std::vector<ResponsePoint>& points, bool withBand) {
    double highest = 0;
    std::vector<double> maxima;
    for (const ResponsePoint& point : points) {
        if (point.meanMs) {
            highest = std::max(highest, *point.meanMs);
        }
        if (withBand && point.maxMs) {
            maxima.push_back(*point.maxMs);
        }
    }
    if (!maxima.empty()) {
        // For an even count this is the upper of the two middle values: of 10, 20, 30 and 900 it
        // picks 30. nth_element reorders the vector, which does no harm because maxima is a local
        // copy.
        const auto middle = maxima.begin() + maxima.size() / 2;
        std::nth_element(maxima.begin(), middle, maxima.end());
        highest = std::max(highest, *middle);
    }
    return highest;
}

bool AreSummaries(const std::vector<ResponsePoint>& points) {
    return std::any_of(points.begin(), points.end(),
                       [](const ResponsePoint& point) { return point.checks > 1; });
}

// Expects ascending times. The middle spacing is used because one long pause would stretch an
// average. Checks a minute apart give 60,000 * 7 / 2 = 210,000 ms. With fewer than two times the
// limit is 0.
qint64 GapLimitMs(const std::vector<qint64>& atMs) {
    std::vector<qint64> spacings;
    spacings.reserve(atMs.size());
    for (std::size_t i = 1; i < atMs.size(); ++i) {
        spacings.push_back(atMs[i] - atMs[i - 1]);
    }
    if (spacings.empty()) {
        return 0;
    }
    const auto middle = spacings.begin() + spacings.size() / 2;
    std::nth_element(spacings.begin(), middle, spacings.end());
    // A check may come late by most of an interval when a round is slow; three intervals
    // and a half leave room for that and still show a missed round or two as a gap.
    return *middle * 7 / 2;
}

// Needs atMs to run parallel to points. With times of 0, 60, 120 and 600 seconds, a response at
// each and a limit of 210 seconds, the runs are [0, 3) and [3, 4).
std::vector<std::pair<std::size_t, std::size_t>> LineRuns(const std::vector<ResponsePoint>& points,
                                                          const std::vector<qint64>& atMs,
                                                          qint64 gapLimitMs) {
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    std::size_t first = 0;
    bool open = false;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (!points[i].meanMs) {
            if (open) {
                runs.emplace_back(first, i);
                open = false;
            }
            continue;
        }
        // An open run means the point before belongs to it, so i - 1 is a valid index here. After
        // a gap the same point goes on to open the next run.
        if (open && atMs[i] - atMs[i - 1] > gapLimitMs) {
            runs.emplace_back(first, i);
            open = false;
        }
        if (!open) {
            first = i;
            open = true;
        }
    }
    if (open) {
        runs.emplace_back(first, points.size());
    }
    return runs;
}

ChartSeries MakeChartSeries(HistorySpan span, const QDateTime& since, const QDateTime& until,
                            std::vector<ResponsePoint> points,
                            const std::vector<OutageRecord>& outages) {
    ChartSeries series;
    series.span = span;
    series.since = since;
    series.until = until;
    series.sinceMs = since.toMSecsSinceEpoch();
    series.untilMs = until.toMSecsSinceEpoch();
    series.points = std::move(points);
    series.atMs.reserve(series.points.size());
    for (const ResponsePoint& point : series.points) {
        series.atMs.push_back(point.at.toMSecsSinceEpoch());
    }
    for (const OutageRecord& outage : outages) {
        const qint64 start = std::max(outage.start.toMSecsSinceEpoch(), series.sinceMs);
        const qint64 end = outage.end.isValid()
                               ? std::min(outage.end.toMSecsSinceEpoch(), series.untilMs)
                               : series.untilMs;
        // An outage wholly outside the span comes out of the clamping with its start after its end
        // and is dropped. One that ended before since, for example, gets sinceMs as its start.
        if (start <= end) {
            series.outagesMs.emplace_back(start, end);
        }
    }
    series.gapLimitMs = GapLimitMs(series.atMs);
    series.runs = LineRuns(series.points, series.atMs, series.gapLimitMs);
    series.summaries = AreSummaries(series.points);
    return series;
}

} // namespace tarvik
