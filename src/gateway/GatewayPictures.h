#pragma once

#include <QIcon>
#include <QString>

class QToolButton;
class QWidget;

namespace tarvik {

// The pictures of the gateway window's and the gateway editor's image buttons.
QIcon AddServerPicture();
QIcon ResetAlarmsPicture();
QIcon ManualPingPicture();
QIcon HidePicture();
QIcon OkPicture();
QIcon CancelPicture();

// A flat 480 x 480 twips picture button placed in twips, named and with its tooltip.
QToolButton* PlaceGatewayButton(QWidget& parent, const QString& name, double left, double top,
                                const QString& tooltip, const QIcon& picture);

} // namespace tarvik
