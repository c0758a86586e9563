#pragma once

#include <QPixmap>

class QLabel;
class QString;
class QWidget;

namespace tarvik {

// The pictures of the image buttons, drawn square at the given size in pixels.
QPixmap AddServerPicture(int size);
QPixmap ResetAlarmsPicture(int size);
QPixmap ManualPingPicture(int size);
QPixmap HidePicture(int size);
QPixmap OkPicture(int size);
QPixmap CancelPicture(int size);

// An image button: a label 480 twips square at the given place, showing a picture drawn for
// its size. Its click is hooked up by the window that owns it.
QLabel* PlacePictureButton(QWidget& parent, const QString& name, double left, double top,
                           QPixmap (*draw)(int size));

} // namespace tarvik
