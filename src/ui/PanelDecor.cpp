/*
 * Paints rounded frames and thin lines on a child widget laid over the whole window. Shapes are
 * stored in twips and converted when drawn. A paint first asks drawsIn whether the area touches a
 * shape; the lower layer then copies from a cached pixmap, while the upper one draws directly.
 * Adding a shape or resizing empties the cache, and the next paint that needs it rebuilds it.
 */
#include "ui/PanelDecor.h"

#include "ui/Twips.h"

#include <QPaintEvent>
#include <QPainter>

namespace tarvik {
namespace {

qreal pixelsPerTwip() {
    return TwipsToPixelsF(1.0);
}

QPointF pixelPoint(const QPointF& twips) {
    return twips * pixelsPerTwip();
}

} // namespace

PanelDecor::PanelDecor(QWidget& window, Layer layer) : QWidget(&window) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Taken once, so the window needs its final size before the layer is made.
    setGeometry(window.rect());
    if (layer == Layer::UnderControls) {
        keepsPicture_ = true;
        lower();
    } else {
        raise();
    }
}

void PanelDecor::addFrame(const QRectF& twips) {
    frames_.append(twips);
    drawn_ = QPixmap();
    update();
}

void PanelDecor::addLine(const QLineF& twips, const QColor& colour) {
    lines_.append({twips, colour});
    drawn_ = QPixmap();
    update();
}

void PanelDecor::resizeEvent(QResizeEvent* event) {
    drawn_ = QPixmap();
    QWidget::resizeEvent(event);
}

// The layer covers the whole window but draws only along its frames and lines: a repaint
// elsewhere, such as the strip the banner scrolls over, costs it nothing.
bool PanelDecor::drawsIn(const QRect& area) const {
    // The corner radius plus the 2-pixel pen. At 15 twips to the pixel this is 8 + 2 = 10 pixels,
    // and an area at least that far inside a frame meets no stroke.
    const qreal band = pixelsPerTwip() * 120 + 2;
    for (const QRectF& frame : frames_) {
        const QRectF outer(pixelPoint(frame.topLeft()), pixelPoint(frame.bottomRight()));
        const QRectF inner = outer.adjusted(band, band, -band, -band);
        if (outer.intersects(area) && !inner.contains(QRectF(area))) {
            return true;
        }
    }
    for (const Line& line : lines_) {
        const QRectF box =
            QRectF(pixelPoint(line.twips.p1()), pixelPoint(line.twips.p2())).normalized();
        // A level or upright line has a box without height or width, which intersects nothing; a
        // pixel on each side gives it an area.
        if (box.adjusted(-1, -1, 1, 1).intersects(area)) {
            return true;
        }
    }
    return false;
}

void PanelDecor::paintEvent(QPaintEvent* event) {
    if (!drawsIn(event->rect())) {
        return;
    }
    if (!keepsPicture_) {
        QPainter painter(this);
        draw(painter);
        return;
    }
    const qreal ratio = devicePixelRatioF();
    if (drawn_.isNull() || drawn_.devicePixelRatio() != ratio) {
        drawn_ = QPixmap(size() * ratio);
        drawn_.setDevicePixelRatio(ratio);
        drawn_.fill(Qt::transparent);
        QPainter onPixmap(&drawn_);
        draw(onPixmap);
    }
    QPainter painter(this);
    const QRect area = event->rect();
    // The target is in logical pixels, the source in the pixmap's own: at ratio 2, an area of 100
    // by 30 at (10, 20) is copied from 200 by 60 at (20, 40).
    painter.drawPixmap(area, drawn_,
                       QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio));
}

void PanelDecor::draw(QPainter& painter) const {
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal radius = pixelsPerTwip() * 120;
    painter.setPen(QPen(QColor(0, 0, 96), 2));
    painter.setBrush(Qt::NoBrush);
    for (const QRectF& frame : frames_) {
        const QRectF pixels(pixelPoint(frame.topLeft()), pixelPoint(frame.bottomRight()));
        // Drawn 1 pixel in, so the 2-pixel pen stays within the rectangle that drawsIn tests.
        painter.drawRoundedRect(pixels.adjusted(1, 1, -1, -1), radius, radius);
    }
    // Without smoothing, a 1-pixel line at a fractional position stays sharp.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const Line& line : lines_) {
        painter.setPen(QPen(line.colour, 1));
        painter.drawLine(pixelPoint(line.twips.p1()), pixelPoint(line.twips.p2()));
    }
}

} // namespace tarvik
