#pragma once

#include <QString>

namespace tarvik {

// The title of the program's message boxes and desktop notifications.
inline QString ApplicationTitle() {
    return QStringLiteral("Tarvik");
}

} // namespace tarvik
