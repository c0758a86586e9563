#include "ui/TrayPictures.h"

#include <QPainter>
#include <QPixmap>

namespace tarvik {
namespace {

QPixmap drawMonitor(int size, const QColor& screen, bool alert) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal unit = size / 16.0;
    // A screen on a stand.
    painter.setPen(QPen(Qt::black, unit));
    painter.setBrush(screen);
    painter.drawRoundedRect(QRectF(unit, unit, 14 * unit, 10 * unit), unit, unit);
    painter.setBrush(Qt::black);
    painter.drawRect(QRectF(7 * unit, 11 * unit, 2 * unit, 2 * unit));
    painter.drawRect(QRectF(4 * unit, 13.5 * unit, 8 * unit, 1.5 * unit));
    if (alert) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::yellow);
        painter.drawRect(QRectF(7 * unit, 2.5 * unit, 2 * unit, 4.5 * unit));
        painter.drawRect(QRectF(7 * unit, 8 * unit, 2 * unit, 1.5 * unit));
    } else {
        painter.setPen(QPen(QColor(0, 255, 0), 1.5 * unit));
        painter.drawPolyline(
            QPolygonF({QPointF(3 * unit, 7 * unit), QPointF(6 * unit, 7 * unit),
                       QPointF(7.5 * unit, 3.5 * unit), QPointF(9.5 * unit, 9 * unit),
                       QPointF(11 * unit, 6 * unit), QPointF(13 * unit, 6 * unit)}));
    }
    return pixmap;
}

QIcon drawIcon(const QColor& screen, bool alert) {
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64}) {
        icon.addPixmap(drawMonitor(size, screen, alert));
    }
    return icon;
}

} // namespace

QIcon RestingTrayPicture() {
    return drawIcon(QColor(40, 40, 160), false);
}

QIcon AlertTrayPicture() {
    return drawIcon(QColor(220, 0, 0), true);
}

} // namespace tarvik
