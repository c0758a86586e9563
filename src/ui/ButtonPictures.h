#pragma once

#include <QPixmap>

namespace tarvik {

// The pictures of the image buttons, drawn square at the given size in pixels.
QPixmap AddServerPicture(int size);
QPixmap ResetAlarmsPicture(int size);
QPixmap ManualPingPicture(int size);
QPixmap HidePicture(int size);
QPixmap OkPicture(int size);
QPixmap CancelPicture(int size);

} // namespace tarvik
