/*
 * Paints the button pictures in code and places the buttons that carry them. Each picture function
 * passes a badge colour and a drawing routine to drawPicture, which runs the routine once per icon
 * size. The routines therefore use coordinates of the 16 x 16 grid, not pixels, and must draw the
 * same thing on every call.
 */
#include "gateway/GatewayPictures.h"

#include "core/Twips.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QToolButton>
#include <functional>

namespace tarvik {
namespace {

constexpr double kButtonTwips = 480;

// Draws on a 16 x 16 grid scaled to each size, on a round badge of the given colour.
QIcon drawPicture(const QColor& badge, const std::function<void(QPainter&)>& draw) {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // Pen widths scale along with the shapes: at size 48 the factor is 3, so the 2.0 pen draws
        // 6 pixels wide.
        painter.scale(size / 16.0, size / 16.0);
        painter.setPen(QPen(Qt::black, 0.8));
        painter.setBrush(badge);
        // Half of the 0.8 pen falls outside the ellipse, so the badge reaches from 0.2 to 15.8 and
        // is not cut off at the edge.
        painter.drawEllipse(QRectF(0.6, 0.6, 14.8, 14.8));
        painter.setBrush(Qt::NoBrush);
        // The pen a routine starts with; it may set its own, as each size gets a new painter.
        painter.setPen(QPen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        draw(painter);
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

QIcon AddServerPicture() {
    return drawPicture(QColor(0, 150, 0), [](QPainter& p) {
        p.drawLine(QPointF(8, 4), QPointF(8, 12));
        p.drawLine(QPointF(4, 8), QPointF(12, 8));
    });
}

QIcon ResetAlarmsPicture() {
    return drawPicture(QColor(200, 120, 0), [](QPainter& p) {
        // A bell.
        QPainterPath bell;
        // The two curves mirror each other about x = 8, so a change to one side needs the same
        // change on the other.
        bell.moveTo(4.5, 11);
        bell.cubicTo(5.5, 9.5, 5, 4, 8, 4);
        bell.cubicTo(11, 4, 10.5, 9.5, 11.5, 11);
        bell.closeSubpath();
        p.setPen(QPen(Qt::white, 1.2));
        p.setBrush(Qt::white);
        p.drawPath(bell);
        p.drawEllipse(QPointF(8, 12.2), 1, 1);
        // Struck through.
        p.setPen(QPen(QColor(160, 0, 0), 1.6, Qt::SolidLine, Qt::RoundCap));
        // Drawn last so that the stroke lies over the bell.
        p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
    });
}

QIcon ManualPingPicture() {
    return drawPicture(QColor(30, 90, 200), [](QPainter& p) {
        p.setPen(QPen(Qt::white, 1.3, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(4.5, 11.5), 1.3, 1.3);
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree from three o'clock, counter-clockwise, so
        // this is the upper right quarter. Both rectangles are centred on the dot at (4.5, 11.5),
        // with radii 4 and 8; the larger one starts off the grid, but its visible quarter does
        // not.
        p.drawArc(QRectF(0.5, 7.5, 8, 8), 0, 90 * 16);
        p.drawArc(QRectF(-3.5, 3.5, 16, 16), 0, 90 * 16);
    });
}

QIcon HidePicture() {
    return drawPicture(QColor(90, 90, 90), [](QPainter& p) {
        p.drawLine(QPointF(8, 4), QPointF(8, 11));
        // The arrow's tip at 11.5 stays above the bar at 13.
        p.drawPolyline(QPolygonF({QPointF(5, 8.5), QPointF(8, 11.5), QPointF(11, 8.5)}));
        p.drawLine(QPointF(4.5, 13), QPointF(11.5, 13));
    });
}

QIcon OkPicture() {
    return drawPicture(QColor(0, 150, 0), [](QPainter& p) {
        p.drawPolyline(QPolygonF({QPointF(4.5, 8.5), QPointF(7, 11), QPointF(11.5, 5)}));
    });
}

QIcon CancelPicture() {
    return drawPicture(QColor(190, 0, 0), [](QPainter& p) {
        p.drawLine(QPointF(5, 5), QPointF(11, 11));
        p.drawLine(QPointF(11, 5), QPointF(5, 11));
    });
}

QToolButton* PlaceGatewayButton(QWidget& parent, const QString& name, double left, double top,
                                const QString& tooltip, const QIcon& picture) {
    auto* button = new QToolButton(&parent);
    button->setObjectName(name);
    button->setGeometry(TwipsRect(left, top, kButtonTwips, kButtonTwips));
    button->setAutoRaise(true);
    button->setIcon(picture);
    // Reads the size that setGeometry has just set, so it has to come after it.
    button->setIconSize(button->size());
    button->setToolTip(tooltip);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace tarvik
