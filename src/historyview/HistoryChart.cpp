/*
 * Draws response times over a span as a line, with a band, outage shading, axis labels and a
 * legend. layOut turns the series into pixel geometry and keeps it in mutable members; paintEvent
 * draws from these. New data, a resize or a font, palette or style change clears laidOut_, and the
 * next paint or coordinate query lays out again. Each run of points is first reduced to one column
 * per pixel, and the axis is scaled to those columns.
 */
#include "historyview/HistoryChart.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <cmath>

namespace tarvik {

namespace {

// Calm colours that read on light and dark windows alike; the line is lighter on dark.
bool IsDark(const QPalette& palette) {
    return palette.color(QPalette::Base).lightnessF() < 0.5;
}

QColor LineColour(const QPalette& palette) {
    return IsDark(palette) ? QColor(110, 176, 232) : QColor(38, 118, 186);
}

QColor BandColour(const QPalette& palette) {
    QColor colour = LineColour(palette);
    colour.setAlpha(IsDark(palette) ? 70 : 50);
    return colour;
}

QColor OutageColour(const QPalette& palette) {
    return IsDark(palette) ? QColor(240, 80, 70, 80) : QColor(220, 50, 40, 60);
}

QColor Faded(QColor colour, int alpha) {
    colour.setAlpha(alpha);
    return colour;
}

constexpr qreal kLineWidth = 1.6;
// The narrowest shaded range, so that a short outage shows on a year's chart.
constexpr qreal kNarrowestShade = 2.0;

// One pixel column's worth of points of a run.
struct Column {
    // The whole pixel the points fall in, used just to group them; the drawn position comes from
    // x().
    qreal pixel = 0;
    qreal xSum = 0;
    double meanSum = 0;
    double weight = 0;
    int count = 0;
    std::optional<double> leastSeen;
    std::optional<double> mostSeen;

    // The point must have a mean, which holds for the points LineRuns puts in a run. Means are
    // weighted by answered checks: a mean of 100 from 60 checks and one of 180 from 30 checks with
    // 10 failed give (6000 + 3600) / 80 = 120.
    void add(qreal x, const ResponsePoint& point) {
        // A summary weighs as many checks as it answered for.
        const double w = std::max(point.checks - point.failures, 1);
        xSum += x;
        ++count;
        meanSum += *point.meanMs * w;
        weight += w;
        // A point without extremes counts with its mean, so leastSeen and mostSeen are set once a
        // point was added.
        const double low = point.minMs.value_or(*point.meanMs);
        const double high = point.maxMs.value_or(*point.meanMs);
        leastSeen = leastSeen ? std::min(*leastSeen, low) : low;
        mostSeen = mostSeen ? std::max(*mostSeen, high) : high;
    }
    // Averages the true positions, so a column is not snapped to its pixel's edge. Neither this
    // nor mean() may be called on an empty column; Columns adds a point to each as it creates it.
    qreal x() const { return xSum / count; }
    double mean() const { return meanSum / weight; }
};

// The points of a run, one column per pixel, so that a year of points draws as fast as a
// day's.
template <typename XAt>
std::vector<Column> Columns(const ChartSeries& series, std::size_t first, std::size_t last,
                            const XAt& xAt) {
    std::vector<Column> columns;
    // Compares with the last column alone, so the points must be in time order; otherwise one
    // pixel could get several columns.
    for (std::size_t i = first; i < last; ++i) {
        const qreal x = xAt(series.atMs[i]);
        if (columns.empty() || columns.back().pixel != std::floor(x)) {
            columns.emplace_back();
            columns.back().pixel = std::floor(x);
        }
        columns.back().add(x, series.points[i]);
    }
    return columns;
}

} // namespace

HistoryChart::HistoryChart(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void HistoryChart::setSeries(ChartSeries series) {
    series_ = std::move(series);
    hasData_ = true;
    laidOut_ = false;
    update();
}

QRectF HistoryChart::plotArea() const {
    layOut();
    return plot_;
}

qreal HistoryChart::xAt(const QDateTime& moment) const {
    return xAtMs(moment.toMSecsSinceEpoch());
}

// Times outside the span are not clamped and land outside the plot, so callers cut them where it
// matters. The minimum of 1 avoids dividing by zero before a series is set. With the plot's left
// at 60 and a width of 600, a quarter of the span falls at 210.
qreal HistoryChart::xAtMs(qint64 ms) const {
    layOut();
    const qint64 spanMs = std::max<qint64>(series_.untilMs - series_.sinceMs, 1);
    return plot_.left() + plot_.width() * double(ms - series_.sinceMs) / double(spanMs);
}

// A response above the axis is held at the top edge, which is how the band gets cut. top_ is never
// zero, because RoundResponseAxis returns a positive top.
qreal HistoryChart::yAt(double ms) const {
    layOut();
    return plot_.bottom() - plot_.height() * std::clamp(ms / top_, 0.0, 1.0);
}

// No update() is needed, since Qt paints a widget after its resize.
void HistoryChart::resizeEvent(QResizeEvent* event) {
    laidOut_ = false;
    QWidget::resizeEvent(event);
}

void HistoryChart::changeEvent(QEvent* event) {
    // Fonts and styles can change the label widths and with them the left margin. Colours are read
    // at paint time.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange ||
        event->type() == QEvent::StyleChange) {
        laidOut_ = false;
        update();
    }
    QWidget::changeEvent(event);
}

void HistoryChart::layOut() const {
    if (laidOut_) {
        return;
    }
    // Set before the work is done, because xAtMs and yAt call layOut again from within it. Were it
    // set at the end, they would recurse without end. Until then they work with the plot_ and top_
    // of the moment.
    laidOut_ = true;
    const QFontMetricsF metrics(font());
    const qreal line = metrics.height();

    // Top to bottom: the legend, the plot, the time labels.
    const qreal top = std::round(line + 10);
    const qreal bottom = std::round(height() - line - 8);
    const qreal right = std::round(width() - 14);
    const bool drawable = hasData_ && series_.untilMs > series_.sinceMs;
    withBand_ = drawable && series_.summaries;

    // The axis is scaled to the columns as drawn, which depend on the plot's width, which
    // depends on the axis' labels: a second round settles it when the labels' width changed.
    qreal left = std::round(metrics.horizontalAdvance(ResponseTickText(1000)) + 12);
    // Kept outside the loop because the lines and bands below are built from the last round's
    // columns. Those match plot_ and top_ even if that round would have liked another margin.
    std::vector<std::vector<Column>> runs;
    for (int round = 0; round < 2; ++round) {
        plot_ = QRectF(QPointF(left, top), QPointF(std::max(right, left + 1), bottom));
        runs.clear();
        std::vector<ResponsePoint> drawn;
        if (drawable) {
            for (const auto& [first, last] : series_.runs) {
                runs.push_back(
                    Columns(series_, first, last, [this](qint64 ms) { return xAtMs(ms); }));
                for (const Column& column : runs.back()) {
                    // Scaling to the column means instead of the raw points keeps a peak that is
                    // averaged away within one pixel from stretching the axis.
                    drawn.push_back({{}, column.mean(), column.leastSeen, column.mostSeen, 2, 0});
                }
            }
        }
        // A little room above the highest, so that the line never runs along the frame.
        const ResponseAxis axis = RoundResponseAxis(ResponseCeiling(drawn, withBand_) * 1.08,
                                                    int(plot_.height() / (line * 2.2)));
        // If the highest drawn response is 120 and five steps fit, 129.6 is rounded up to a top of
        // 150 in steps of 50.
        top_ = axis.top;
        responseMarks_.clear();
        qreal widest = 0;
        // The half step of tolerance keeps the top mark when repeated addition ends slightly above
        // axis.top.
        for (double value = 0; value <= axis.top + axis.step / 2; value += axis.step) {
            const QString label = ResponseTickText(value);
            widest = std::max(widest, metrics.horizontalAdvance(label));
            responseMarks_.push_back({value, label});
        }
        const qreal needed = std::round(widest + 12);
        // Both values are rounded to whole pixels, so comparing them exactly is reliable.
        if (needed == left) {
            break;
        }
        left = needed;
    }
    // Until here a response mark holds its value in milliseconds; now it becomes a pixel position.
    // This has to wait for the loop to end, as plot_ and top_ change between rounds.
    for (Mark& mark : responseMarks_) {
        mark.at = yAt(mark.at);
    }

    timeMarks_.clear();
    if (drawable) {
        // A sample label plus one line height of space sets how many time marks fit.
        const qreal labelWidth = metrics.horizontalAdvance(QStringLiteral("Wed 30 ")) + line;
        for (const TimeTick& tick : TimeTicks(series_.span, series_.since, series_.until,
                                              int(plot_.width() / labelWidth))) {
            timeMarks_.push_back({xAt(tick.at), tick.label});
        }
    }

    // Cleared before the early return, so that nothing of an earlier series stays on screen when
    // the new one cannot be drawn.
    shaded_.clear();
    bands_.clear();
    lines_.clear();
    dots_.clear();
    if (!drawable) {
        return;
    }
    layOutShading();
    for (const std::vector<Column>& columns : runs) {
        // A polyline of one point draws nothing, so a lone column becomes a dot. This also happens
        // to a run of several points that share one pixel.
        if (columns.size() == 1) {
            dots_.emplace_back(columns.front().x(), yAt(columns.front().mean()));
            continue;
        }
        QPolygonF polyline;
        QPolygonF band;
        for (const Column& column : columns) {
            polyline << QPointF(column.x(), yAt(column.mean()));
            band << QPointF(column.x(), yAt(*column.mostSeen));
        }
        lines_.push_back(polyline);
        if (withBand_) {
            // The band went left to right along the maxima; coming back along the minima closes it
            // into one polygon.
            for (auto column = columns.rbegin(); column != columns.rend(); ++column) {
                band << QPointF(column->x(), yAt(*column->leastSeen));
            }
            bands_.push_back(band);
        }
    }
}

// Collects pixel ranges, widens and cuts them, then sorts and merges them. The spacing undoes the
// factor of GapLimitMs: a limit of 210,000 ms times 2/7 gives back 60,000 ms, and subtracting the
// plot's left edge turns that position into a width.
void HistoryChart::layOutShading() const {
    // Outages and failed checks, merged so that overlaps are not shaded twice.
    std::vector<std::pair<qreal, qreal>> ranges;
    for (const auto& [start, end] : series_.outagesMs) {
        ranges.emplace_back(xAtMs(start), xAtMs(end));
    }
    // A failed check shades the usual spacing of checks from it.
    const qreal spacing = xAtMs(series_.sinceMs + series_.gapLimitMs * 2 / 7) - plot_.left();
    for (std::size_t i = 0; i < series_.points.size(); ++i) {
        const qint64 at = series_.atMs[i];
        // A summary with a single failed check is shaded like one where all failed.
        if (series_.points[i].failures > 0 && at >= series_.sinceMs && at <= series_.untilMs) {
            const qreal x = xAtMs(at);
            ranges.emplace_back(x, x + spacing);
        }
    }
    for (auto& [from, to] : ranges) {
        // Widened about its middle: 10 to 10.5 becomes 9.25 to 11.25. The cut to the plot comes
        // afterwards, so a range at the edge may end up narrower.
        if (to - from < kNarrowestShade) {
            const qreal middle = (from + to) / 2;
            from = middle - kNarrowestShade / 2;
            to = middle + kNarrowestShade / 2;
        }
        from = std::max(from, plot_.left());
        to = std::min(to, plot_.right());
    }
    // Outages and failed checks were appended one list after the other, while the merge looks at
    // the last range alone and so needs them ordered by start.
    std::sort(ranges.begin(), ranges.end());
    for (const auto& range : ranges) {
        // Gaps of up to half a pixel are closed too. The larger end is kept because a range can
        // lie inside the one before: 10 to 30 followed by 12 to 15 stays 10 to 30.
        if (!shaded_.empty() && range.first <= shaded_.back().second + 0.5) {
            shaded_.back().second = std::max(shaded_.back().second, range.second);
        } else {
            shaded_.push_back(range);
        }
    }
}

void HistoryChart::paintEvent(QPaintEvent*) {
    layOut();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colours = palette();
    const QColor text = colours.color(QPalette::WindowText);
    const QFontMetricsF metrics(font());

    painter.fillRect(plot_, colours.color(QPalette::Base));
    painter.save();
    // The clip holds for what is drawn inside the plot and must be lifted by restore() before the
    // frame and labels, which lie outside it.
    painter.setClipRect(plot_);

    // Grid lines on half pixels, so that a one-pixel line covers whole device pixels.
    painter.setPen(QPen(Faded(text, 36), 1));
    for (const Mark& mark : responseMarks_) {
        const qreal y = std::round(mark.at) - 0.5;
        painter.drawLine(QPointF(plot_.left(), y), QPointF(plot_.right(), y));
    }
    painter.setPen(QPen(Faded(text, 24), 1));
    for (const Mark& mark : timeMarks_) {
        const qreal x = std::round(mark.at) + 0.5;
        painter.drawLine(QPointF(x, plot_.top()), QPointF(x, plot_.bottom()));
    }

    painter.setPen(Qt::NoPen);
    painter.setBrush(BandColour(colours));
    for (const QPolygonF& band : bands_) {
        painter.drawPolygon(band);
    }
    // Outages over the band, which would otherwise hide them, and under the line.
    for (const auto& [from, to] : shaded_) {
        painter.fillRect(QRectF(from, plot_.top(), to - from, plot_.height()),
                         OutageColour(colours));
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(
        QPen(LineColour(colours), kLineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (const QPolygonF& polyline : lines_) {
        painter.drawPolyline(polyline);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(LineColour(colours));
    for (const QPointF& dot : dots_) {
        painter.drawEllipse(dot, kLineWidth, kLineWidth);
    }
    painter.restore();

    painter.setPen(QPen(Faded(text, 90), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(plot_.adjusted(-0.5, -0.5, 0.5, 0.5));

    painter.setPen(text);
    const qreal ascent = metrics.ascent();
    for (const Mark& mark : responseMarks_) {
        const qreal width = metrics.horizontalAdvance(mark.label);
        painter.drawText(QPointF(plot_.left() - 6 - width, mark.at + ascent / 2 - 1), mark.label);
    }
    // The right end of the last label drawn; the very low start lets the first one through. A
    // label closer than 6 pixels to it is left out, though its grid line stays.
    qreal taken = -1e9;
    for (const Mark& mark : timeMarks_) {
        const qreal width = metrics.horizontalAdvance(mark.label);
        // Keeps the labels of marks near the sides from running off the widget.
        const qreal x = std::clamp(mark.at - width / 2, 0.0, qreal(this->width()) - width);
        if (x < taken + 6) {
            continue;
        }
        taken = x + width;
        painter.drawText(QPointF(x, plot_.bottom() + 4 + ascent), mark.label);
    }

    // Tells a series without points from a chart that was given no series yet, which shows just
    // its frame.
    if (hasData_ && series_.points.empty()) {
        painter.setPen(Faded(text, 150));
        painter.drawText(plot_, Qt::AlignCenter, tr("No checks in this span"));
    }
    paintLegend(painter);
}

void HistoryChart::paintLegend(QPainter& painter) const {
    const QPalette& colours = palette();
    const QFontMetricsF metrics(font());
    const qreal baseline = plot_.top() - 7 - metrics.descent();
    const qreal middle = baseline - metrics.ascent() / 2 + 1;
    const qreal swatch = 14;

    struct Key {
        QString label;
        // 0 draws a line sample, 1 a box in the band's colour and 2 one in the outage colour.
        int kind;
    };
    std::vector<Key> keys{{withBand_ ? tr("Mean response") : tr("Response"), 0}};
    if (withBand_) {
        keys.push_back({tr("Least to most"), 1});
    }
    keys.push_back({tr("Outage"), 2});

    qreal x = plot_.right();
    // Laid out from the plot's right edge leftwards, so the keys are taken in reverse to read in
    // their listed order.
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
        x -= metrics.horizontalAdvance(key->label);
        painter.setPen(colours.color(QPalette::WindowText));
        painter.drawText(QPointF(x, baseline), key->label);
        x -= swatch + 5;
        const QRectF box(x, middle - 5, swatch, 10);
        if (key->kind == 0) {
            painter.setPen(QPen(LineColour(colours), kLineWidth, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(QPointF(box.left(), middle), QPointF(box.right(), middle));
        } else {
            painter.fillRect(box, key->kind == 1 ? BandColour(colours) : OutageColour(colours));
        }
        x -= 16;
    }
}

} // namespace tarvik
