/*
 * Supplies the button pictures as icons built from SVG resources and places them on windows as
 * labels. A caller passes one of the picture functions, not an icon, and it is called while the
 * label is built.
 */
#include "ui/ButtonPictures.h"

#include "ui/Twips.h"

#include <QLabel>

namespace tarvik {

QIcon AddServerPicture() {
    return QIcon(QStringLiteral(":/pictures/add.svg"));
}

QIcon ResetAlarmsPicture() {
    return QIcon(QStringLiteral(":/pictures/reset.svg"));
}

QIcon ManualPingPicture() {
    return QIcon(QStringLiteral(":/pictures/ping.svg"));
}

QIcon HidePicture() {
    return QIcon(QStringLiteral(":/pictures/hide.svg"));
}

QIcon OkPicture() {
    return QIcon(QStringLiteral(":/pictures/ok.svg"));
}

QIcon CancelPicture() {
    return QIcon(QStringLiteral(":/pictures/cancel.svg"));
}

QLabel* PlacePictureButton(QWidget& parent, const QString& name, double left, double top,
                           QIcon (*picture)()) {
    constexpr double kSizeTwips = 480;
    auto* button = new QLabel(&parent);
    button->setObjectName(name);
    button->setGeometry(TwipsRect(left, top, kSizeTwips, kSizeTwips));
    // Drawn with as many pixels as the screen shows in that square, so it stays sharp at 2x.
    const int side = TwipsToPixels(kSizeTwips);
    button->setPixmap(picture().pixmap(QSize(side, side), button->devicePixelRatioF()));
    button->setScaledContents(true);
    // The parent widget owns the label, so the returned pointer is good only while that parent
    // lives.
    return button;
}

} // namespace tarvik
