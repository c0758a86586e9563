#pragma once

#include "historyview/ChartScale.h"

#include <QDateTime>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <utility>
#include <vector>

namespace tarvik {

// The response-time chart of one entry over one span, painted anew at every paint in
// logical coordinates, so that it is sharp at any device pixel ratio. Outages and failed
// checks shade the chart's height in a soft red; the line of mean response breaks where
// checks are missing or failed; summarised points add a light band from the least to the
// most. What the data gives (the lines, bands and marks) is worked out once per size and
// data, not at each paint. Until it is given a series it shows an empty frame.
class HistoryChart final : public QWidget {
    Q_OBJECT
public:
    explicit HistoryChart(QWidget* parent = nullptr);

    void setSeries(ChartSeries series);

    // Where a time and a response fall, in the chart's logical coordinates.
    QRectF plotArea() const;
    qreal xAt(const QDateTime& moment) const;
    qreal yAt(double ms) const;

    QSize sizeHint() const override { return {640, 260}; }
    QSize minimumSizeHint() const override { return {360, 160}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Mark {
        qreal at;
        QString label;
    };

    // Works out the plot's frame, the marks, the shaded ranges, the band and the line for
    // the present size, font and data.
    void layOut() const;
    void layOutShading() const;
    void paintLegend(QPainter& painter) const;
    qreal xAtMs(qint64 ms) const;

    ChartSeries series_;
    bool hasData_ = false;

    // Worked out from the above by layOut().
    mutable bool laidOut_ = false;
    mutable QRectF plot_;
    mutable double top_ = 1;
    mutable std::vector<Mark> timeMarks_;
    mutable std::vector<Mark> responseMarks_;
    mutable std::vector<std::pair<qreal, qreal>> shaded_;
    mutable std::vector<QPolygonF> bands_;
    mutable std::vector<QPolygonF> lines_;
    mutable std::vector<QPointF> dots_;
    mutable bool withBand_ = false;
};

} // namespace tarvik
