#include "historyview/ChartScale.h"
#include "historyview/HistoryChart.h"
#include "historyview/HistoryTexts.h"

#include <QImage>
#include <QLocale>
#include <QPalette>
#include <QTest>
#include <cmath>

using namespace tarvik;

namespace {

const QDateTime kNow(QDate(2026, 12, 14), QTime(15, 40));

QDateTime Hours(double hours) {
    return kNow.addSecs(-24 * 3600).addSecs(qint64(hours * 3600));
}

ResponsePoint Check(const QDateTime& at, std::optional<double> ms) {
    ResponsePoint point;
    point.at = at;
    point.meanMs = ms;
    point.minMs = ms;
    point.maxMs = ms;
    point.checks = 1;
    point.failures = ms ? 0 : 1;
    return point;
}

QPalette Colours(bool dark) {
    QPalette palette;
    const QColor window = dark ? QColor(45, 45, 48) : QColor(239, 239, 239);
    const QColor base = dark ? QColor(30, 30, 32) : QColor(255, 255, 255);
    const QColor text = dark ? QColor(230, 230, 230) : QColor(20, 20, 20);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Text, text);
    return palette;
}

// The chart as a person sees it: the widget's own picture at the screen's pixel ratio, or
// painted into an image of twice as many pixels.
QImage Picture(HistoryChart& chart, bool twice) {
    if (!twice) {
        return chart.grab().toImage();
    }
    QImage image(chart.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(chart.palette().color(QPalette::Window));
    chart.render(&image);
    return image;
}

// The colour at a logical point of a picture of any pixel ratio.
QColor At(const QImage& picture, qreal x, qreal y) {
    const qreal ratio = picture.devicePixelRatio();
    return picture.pixelColor(int(x * ratio), int(y * ratio));
}

bool IsShaded(const QColor& colour) {
    return colour.red() - colour.blue() > 15;
}

bool IsLine(const QColor& colour) {
    return colour.blue() - colour.red() > 50;
}

// The device pixels of a column of the plot that the line covers.
std::vector<int> LineRows(const QImage& picture, const HistoryChart& chart, qreal x) {
    const qreal ratio = picture.devicePixelRatio();
    const QRectF plot = chart.plotArea();
    std::vector<int> rows;
    for (int y = int(plot.top() * ratio) + 2; y < int(plot.bottom() * ratio) - 2; ++y) {
        if (IsLine(picture.pixelColor(int(x * ratio), y))) {
            rows.push_back(y);
        }
    }
    return rows;
}

} // namespace

Q_DECLARE_METATYPE(tarvik::HistorySpan)

class HistoryChartTest final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }

    // Each span is marked in its own unit, at whole hours, midnights or firsts of months,
    // in the smallest round step that keeps the marks within the room given.
    void timeTicks_data() {
        QTest::addColumn<HistorySpan>("span");
        QTest::addColumn<int>("room");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("first");
        QTest::newRow("24 hours, 3-hourly") << HistorySpan::Day << 8 << 8 << 3 << "18:00";
        QTest::newRow("24 hours, hourly") << HistorySpan::Day << 30 << 24 << 1 << "16:00";
        QTest::newRow("7 days, daily") << HistorySpan::Week << 8 << 7 << 1 << "Tue 8";
        QTest::newRow("30 days, every 5 days") << HistorySpan::Month << 8 << 6 << 5 << "15 Nov";
        QTest::newRow("a year, every other month") << HistorySpan::Year << 8 << 6 << 2 << "2026";
        QTest::newRow("a year, monthly") << HistorySpan::Year << 12 << 12 << 1 << "2026";
    }
    void timeTicks() {
        QFETCH(HistorySpan, span);
        QFETCH(int, room);
        QFETCH(int, count);
        QFETCH(int, step);
        QFETCH(QString, first);
        const QDateTime since = kNow.addSecs(-SpanSeconds(span));
        const std::vector<TimeTick> ticks = TimeTicks(span, since, kNow, room);
        QCOMPARE(int(ticks.size()), count);
        QCOMPARE(ticks.front().label, first);
        for (std::size_t i = 0; i < ticks.size(); ++i) {
            const QDateTime& at = ticks[i].at;
            QVERIFY(at >= since && at <= kNow);
            QCOMPARE(at.time().minute(), 0);
            if (span == HistorySpan::Day) {
                QCOMPARE(at.time().hour() % step, 0);
            } else {
                QCOMPARE(at.time(), QTime(0, 0));
            }
            if (span == HistorySpan::Year) {
                QCOMPARE(at.date().day(), 1);
            }
            if (i > 0 && span != HistorySpan::Year) {
                const qint64 apart = ticks[i - 1].at.secsTo(at);
                QCOMPARE(apart, qint64(step) * (span == HistorySpan::Day ? 3600 : 86400));
            }
        }
    }

    // Round steps from zero past the highest response, within the steps there is room for.
    void responseAxis_data() {
        QTest::addColumn<double>("highest");
        QTest::addColumn<int>("room");
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("step");
        QTest::newRow("180 ms") << 180.0 << 5 << 200.0 << 50.0;
        QTest::newRow("95 ms") << 95.0 << 6 << 100.0 << 20.0;
        QTest::newRow("1234 ms") << 1234.0 << 5 << 1250.0 << 250.0;
        QTest::newRow("3.2 ms: no step under 1 ms") << 3.2 << 4 << 4.0 << 1.0;
        QTest::newRow("nothing") << 0.0 << 5 << 1.0 << 1.0;
    }
    void responseAxis() {
        QFETCH(double, highest);
        QFETCH(int, room);
        QFETCH(double, top);
        QFETCH(double, step);
        const ResponseAxis axis = RoundResponseAxis(highest, room);
        QCOMPARE(axis.top, top);
        QCOMPARE(axis.step, step);
    }

    // The line joins checks a minute apart, breaks where ten minutes are missing and where a
    // check failed.
    void lineRunsBreakAtGapsAndFailures() {
        std::vector<ResponsePoint> points;
        for (int minute = 0; minute < 10; ++minute) {
            points.push_back(Check(Hours(minute / 60.0), 100));
        }
        for (int minute = 20; minute < 30; ++minute) {
            points.push_back(
                Check(Hours(minute / 60.0), minute == 25 ? std::nullopt : std::optional(100.0)));
        }
        const ChartSeries series = MakeChartSeries(HistorySpan::Day, Hours(0), kNow, points, {});
        QCOMPARE(series.gapLimitMs, qint64(210'000));
        using Runs = std::vector<std::pair<std::size_t, std::size_t>>;
        QCOMPARE(series.runs, (Runs{{0, 10}, {10, 15}, {16, 20}}));
    }

    // Hourly summaries where a slow check now and then sets the most of an hour: the axis
    // holds the means and the usual most, and cuts the band of the slow hours.
    void slowChecksDoNotFlattenTheLine() {
        std::vector<ResponsePoint> hours;
        for (int hour = 0; hour < 100; ++hour) {
            hours.push_back({Hours(hour), 120 + hour % 7, 90, hour % 3 == 0 ? 1500 : 260, 72, 0});
        }
        QCOMPARE(ResponseCeiling(hours, true), 260.0);
        QCOMPARE(ResponseCeiling(hours, false), 126.0);
        hours[50].meanMs = 900;
        QCOMPARE(ResponseCeiling(hours, true), 900.0);
    }

    void outageDurations_data() {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << "0 s";
        QTest::newRow("59") << qint64(59) << "59 s";
        QTest::newRow("60") << qint64(60) << "1 min 00 s";
        QTest::newRow("3599") << qint64(3599) << "59 min 59 s";
        QTest::newRow("3600") << qint64(3600) << "1 h 00 min";
        QTest::newRow("a day and an hour") << qint64(90061) << "1 d 1 h";
        QTest::newRow("negative") << qint64(-5) << "0 s";
    }
    void outageDurations() {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(OutageDurationText(seconds), text);
    }

    // Checks every five minutes at 100 ms, none from hour 6 to hour 9, all failing from hour
    // 15 to 16: the outage is shaded across the chart's height and nowhere else, the line
    // runs at 100 ms and does not cross the gap; a thin line stays thin at twice the pixels,
    // on a light and on a dark window.
    void outagesShadeAndGapsBreakTheLine_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("twice");
        QTest::newRow("light, on screen") << false << false;
        QTest::newRow("light, at 2x") << false << true;
        QTest::newRow("dark, on screen") << true << false;
        QTest::newRow("dark, at 2x") << true << true;
    }
    void outagesShadeAndGapsBreakTheLine() {
        QFETCH(bool, dark);
        QFETCH(bool, twice);
        std::vector<ResponsePoint> points;
        for (int minute = 0; minute < 24 * 60; minute += 5) {
            const double hour = minute / 60.0;
            if (hour >= 6 && hour < 9) {
                continue;
            }
            const bool down = hour >= 15 && hour < 16;
            points.push_back(Check(Hours(hour), down ? std::nullopt : std::optional(100.0)));
        }
        HistoryChart chart;
        chart.setPalette(Colours(dark));
        chart.resize(720, 300);
        chart.setSeries(
            MakeChartSeries(HistorySpan::Day, Hours(0), kNow, points,
                            {{Hours(15), Hours(16), 3600, QStringLiteral("no answer"), {}, {}}}));
        const QImage picture = Picture(chart, twice);
        const qreal ratio = picture.devicePixelRatio();
        const QRectF plot = chart.plotArea();
        const qreal high = plot.top() + plot.height() / 4;

        QVERIFY(IsShaded(At(picture, chart.xAt(Hours(15.5)), high)));
        QVERIFY(IsShaded(At(picture, chart.xAt(Hours(15.5)), plot.bottom() - 3)));
        QVERIFY(!IsShaded(At(picture, chart.xAt(Hours(12)), high)));
        QVERIFY(!IsShaded(At(picture, chart.xAt(Hours(7.5)), high)));

        const std::vector<int> answered = LineRows(picture, chart, chart.xAt(Hours(3)));
        QVERIFY(!answered.empty());
        QVERIFY(std::abs(answered.front() / ratio - chart.yAt(100)) < 3);
        // About the line's width in device pixels: drawn at the picture's own resolution,
        // not a smaller picture enlarged.
        QVERIFY2(int(answered.size()) <= int(2 * ratio + 1),
                 qPrintable(QString::number(answered.size())));
        QVERIFY(LineRows(picture, chart, chart.xAt(Hours(7.5))).empty());
        QVERIFY(LineRows(picture, chart, chart.xAt(Hours(15.5))).empty());
    }

    // A year of hourly summaries: a light band between the least and the most, and an
    // outage of three minutes still shaded where it happened.
    void aYearShowsItsBandAndAShortOutage() {
        const QDateTime since = kNow.addSecs(-SpanSeconds(HistorySpan::Year));
        const QDateTime outage = since.addDays(200).addSecs(1800);
        std::vector<ResponsePoint> points;
        for (QDateTime at = since; at < kNow; at = at.addSecs(3600)) {
            ResponsePoint point;
            point.at = at;
            point.meanMs = 120;
            point.minMs = 90;
            point.maxMs = 300;
            point.checks = 72;
            point.failures = at.secsTo(outage) >= 0 && at.secsTo(outage) < 3600 ? 4 : 0;
            points.push_back(point);
        }
        HistoryChart chart;
        chart.setPalette(Colours(false));
        chart.resize(720, 300);
        chart.setSeries(MakeChartSeries(
            HistorySpan::Year, since, kNow, points,
            {{outage, outage.addSecs(180), 180, QStringLiteral("no answer"), {}, {}}}));
        const QImage picture = Picture(chart, true);
        const QRectF plot = chart.plotArea();
        const qreal high = plot.top() + 3;

        QVERIFY(IsShaded(At(picture, chart.xAt(outage.addSecs(90)), high)));
        QVERIFY(!IsShaded(At(picture, chart.xAt(outage.addDays(20)), high)));
        const QColor band = At(picture, chart.xAt(since.addDays(100)), chart.yAt(250));
        QVERIFY2(band.blue() - band.red() > 15 && !IsLine(band), qPrintable(band.name()));
        QVERIFY(!LineRows(picture, chart, chart.xAt(since.addDays(100))).empty());
    }
};

QTEST_MAIN(HistoryChartTest)
#include "tst_historychart.moc"
