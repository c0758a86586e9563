#pragma once

#include <QColor>
#include <QLineF>
#include <QList>
#include <QPixmap>
#include <QRectF>
#include <QWidget>

namespace tarvik {

// The drawn parts of a monitor window, placed in twips: rounded frames around its panels
// and thin lines between rows. It covers the whole window and lets the mouse through to
// what lies under it. Frames go on a layer under the window's controls, lines on a layer
// over them, so the lines show between labels that touch; make the upper layer after the
// controls.
class PanelDecor final : public QWidget {
public:
    enum class Layer { UnderControls, OverControls };
    PanelDecor(QWidget& window, Layer layer);

    void addFrame(const QRectF& twips);
    void addLine(const QLineF& twips, const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Line {
        QLineF twips;
        QColor colour;
    };
    bool drawsIn(const QRect& area) const;
    void draw(QPainter& painter) const;

    QList<QRectF> frames_;
    QList<Line> lines_;
    // The frames under the controls, drawn once: the banner scrolls across the frame around
    // it, and a copy of the strip it repaints costs less than drawing the frames anew. The
    // lines over the controls are drawn as needed: the banner's strip never reaches them.
    bool keepsPicture_ = false;
    QPixmap drawn_;
};

} // namespace tarvik
