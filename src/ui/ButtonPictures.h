#pragma once

#include <QIcon>

class QLabel;
class QString;
class QWidget;

namespace tarvik {

// The pictures of the image buttons, drawn from the program's resources at any size.
QIcon AddServerPicture();
QIcon ResetAlarmsPicture();
QIcon ManualPingPicture();
QIcon HidePicture();
QIcon OkPicture();
QIcon CancelPicture();

// An image button: a label 480 twips square at the given place, showing the picture drawn
// for its size and its screen's pixel density. Its click is hooked up by the window that
// owns it.
QLabel* PlacePictureButton(QWidget& parent, const QString& name, double left, double top,
                           QIcon (*picture)());

} // namespace tarvik
