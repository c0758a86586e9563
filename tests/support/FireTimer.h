#pragma once

#include <QMetaObject>
#include <QTimer>

namespace tarvik::test {

// Runs a timer's tick now, as if its interval had passed, whatever its state.
inline void FireTimer(QTimer& timer) {
    QMetaObject::invokeMethod(&timer, "timeout", Qt::DirectConnection);
}

} // namespace tarvik::test
