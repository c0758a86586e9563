#pragma once

#include <QPixmap>
#include <QScreen>
#include <QString>
#include <QTest>
#include <QWidget>

namespace tarvik::test {

// Shows a window on the running display and saves what the screen shows of it.
inline bool SaveWindowShot(QWidget& window, const QString& path) {
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        return false;
    }
    QTest::qWait(200);
    const QPixmap shot = window.screen()->grabWindow(window.winId());
    return shot.save(path);
}

} // namespace tarvik::test
