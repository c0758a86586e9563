#include "ui/ButtonPictures.h"

#include "ui/Twips.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <functional>

namespace tarvik {
namespace {

// Each picture is drawn on a 16-unit grid over a rounded tile, so it reads at any size.
QPixmap drawTile(int size, const QColor& tile, const std::function<void(QPainter&)>& draw) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 16.0, size / 16.0);
    painter.setPen(QPen(QColor(20, 20, 60), 0.6));
    painter.setBrush(tile);
    painter.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    draw(painter);
    return pixmap;
}

QPen thickPen(const QColor& colour, qreal width) {
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

} // namespace

QPixmap AddServerPicture(int size) {
    return drawTile(size, QColor(230, 230, 240), [](QPainter& p) {
        p.setPen(QPen(Qt::black, 0.5));
        p.setBrush(QColor(90, 90, 110));
        p.drawRect(QRectF(2.5, 3, 8, 3));
        p.drawRect(QRectF(2.5, 7, 8, 3));
        p.setPen(thickPen(QColor(0, 150, 0), 2.2));
        p.drawLine(QPointF(11.5, 9), QPointF(11.5, 14));
        p.drawLine(QPointF(9, 11.5), QPointF(14, 11.5));
    });
}

QPixmap ResetAlarmsPicture(int size) {
    return drawTile(size, QColor(230, 230, 240), [](QPainter& p) {
        QPainterPath bell;
        bell.moveTo(3, 11.5);
        bell.cubicTo(4.5, 10, 4, 3, 8, 3);
        bell.cubicTo(12, 3, 11.5, 10, 13, 11.5);
        bell.closeSubpath();
        p.setPen(QPen(Qt::black, 0.5));
        p.setBrush(QColor(240, 200, 0));
        p.drawPath(bell);
        p.drawEllipse(QPointF(8, 12.8), 1.3, 1.3);
        p.setPen(thickPen(QColor(210, 0, 0), 1.6));
        p.drawLine(QPointF(2.5, 2.5), QPointF(13.5, 13.5));
    });
}

QPixmap ManualPingPicture(int size) {
    return drawTile(size, QColor(230, 230, 240), [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 90, 200));
        p.drawEllipse(QPointF(4, 12), 1.6, 1.6);
        p.setBrush(Qt::NoBrush);
        for (const qreal radius : {4.5, 7.5, 10.5}) {
            p.setPen(thickPen(QColor(0, 90, 200), 1.3));
            p.drawArc(QRectF(4 - radius, 12 - radius, 2 * radius, 2 * radius), 0, 90 * 16);
        }
    });
}

QPixmap HidePicture(int size) {
    return drawTile(size, QColor(230, 230, 240), [](QPainter& p) {
        p.setPen(QPen(Qt::black, 0.6));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2.5, 2.5, 11, 8));
        p.setBrush(QColor(128, 128, 255));
        p.drawRect(QRectF(2.5, 2.5, 11, 2));
        p.setPen(thickPen(QColor(40, 40, 40), 1.6));
        p.drawLine(QPointF(8, 6), QPointF(8, 13.5));
        p.drawLine(QPointF(5.5, 11), QPointF(8, 13.5));
        p.drawLine(QPointF(10.5, 11), QPointF(8, 13.5));
    });
}

QPixmap OkPicture(int size) {
    return drawTile(size, QColor(210, 245, 210), [](QPainter& p) {
        p.setPen(thickPen(QColor(0, 140, 0), 2.4));
        p.drawPolyline(QPolygonF({QPointF(3.5, 8.5), QPointF(6.8, 11.8), QPointF(12.5, 4.5)}));
    });
}

QPixmap CancelPicture(int size) {
    return drawTile(size, QColor(250, 215, 215), [](QPainter& p) {
        p.setPen(thickPen(QColor(200, 0, 0), 2.4));
        p.drawLine(QPointF(4.5, 4.5), QPointF(11.5, 11.5));
        p.drawLine(QPointF(11.5, 4.5), QPointF(4.5, 11.5));
    });
}

QLabel* PlacePictureButton(QWidget& parent, const QString& name, double left, double top,
                           QPixmap (*draw)(int size)) {
    constexpr double kSizeTwips = 480;
    auto* button = new QLabel(&parent);
    button->setObjectName(name);
    button->setGeometry(TwipsRect(left, top, kSizeTwips, kSizeTwips));
    button->setPixmap(draw(TwipsToPixels(kSizeTwips)));
    button->setScaledContents(true);
    return button;
}

} // namespace tarvik
