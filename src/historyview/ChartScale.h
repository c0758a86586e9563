#pragma once

#include "history/HistoryData.h"

#include <QDateTime>
#include <QString>
#include <utility>
#include <vector>

namespace tarvik {

// A mark on the chart's time axis.
struct TimeTick {
    QDateTime at;
    QString label;
};

// Marks at whole local hours (24 hours), days (7 and 30 days) or months (a year) between
// since and until, spaced so that no more than maxTicks fit; each step is a round one
// (3 hours, 2 days, a quarter), and days and months start at local midnight.
std::vector<TimeTick> TimeTicks(HistorySpan span, const QDateTime& since, const QDateTime& until,
                                int maxTicks);

// The response axis: from zero to top in round steps (1, 2, 2.5 or 5 times a power of ten).
struct ResponseAxis {
    double top = 0;
    double step = 0;
};
ResponseAxis RoundResponseAxis(double highest, int maxSteps);
QString ResponseTickText(double ms);

// The highest response the axis must hold: the highest mean, and with the band the middle
// of the maxima. The band is cut at the top where it goes higher: a single slow check in
// many an hour would otherwise flatten the line of means against the bottom.
double ResponseCeiling(const std::vector<ResponsePoint>& points, bool withBand);

// Whether the points summarise several checks each, so that a band of their extremes says
// more than the line.
bool AreSummaries(const std::vector<ResponsePoint>& points);

// The widest spacing between points the line still joins: a few times the usual spacing,
// so that a pause of the monitor shows as a gap and the line never bridges it. Times are in
// milliseconds since the epoch.
qint64 GapLimitMs(const std::vector<qint64>& atMs);

// The stretches of points the line joins, as [first, last) index ranges: consecutive points
// with a response, no further apart than gapLimitMs. A point without a response (all its
// checks failed) breaks the line as a gap does.
std::vector<std::pair<std::size_t, std::size_t>> LineRuns(const std::vector<ResponsePoint>& points,
                                                          const std::vector<qint64>& atMs,
                                                          qint64 gapLimitMs);

// What the chart draws of one span, with every time in milliseconds since the epoch: local
// date-times are slow to compare by the thousand, so they are converted once, on the thread
// that read them, and the chart works with whole numbers.
struct ChartSeries {
    HistorySpan span = HistorySpan::Day;
    QDateTime since;
    QDateTime until;
    qint64 sinceMs = 0;
    qint64 untilMs = 0;
    std::vector<ResponsePoint> points;
    std::vector<qint64> atMs;
    // The outages within the span, an ongoing one up to its end.
    std::vector<std::pair<qint64, qint64>> outagesMs;
    qint64 gapLimitMs = 0;
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    bool summaries = false;
};

ChartSeries MakeChartSeries(HistorySpan span, const QDateTime& since, const QDateTime& until,
                            std::vector<ResponsePoint> points,
                            const std::vector<OutageRecord>& outages);

} // namespace tarvik
