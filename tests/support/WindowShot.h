#pragma once

#include "support/Children.h"
#include "ui/MonitorWindow.h"

#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QString>
#include <QTest>
#include <QWidget>

namespace tarvik::test {

// Where the picture of a window goes: name.png at 96 DPI, name@2x.png on a display scaled
// twice (QT_SCALE_FACTOR=2), so one run per scale fills the folder without overwriting.
inline QString ShotPath(const QWidget& window, const QString& folder, const QString& name) {
    const qreal ratio = window.devicePixelRatio();
    const QString scale = ratio == 1 ? QString() : QStringLiteral("@%1x").arg(ratio);
    return folder + u'/' + name + scale + QStringLiteral(".png");
}

// Shows a window on the running display and saves what the screen shows of it, in the
// display's own pixels, under the window's name.
inline bool SaveWindowShot(QWidget& window, const QString& folder) {
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        return false;
    }
    QTest::qWait(200);
    const QPixmap shot = window.screen()->grabWindow(window.winId());
    return shot.save(ShotPath(window, folder, window.objectName()));
}

// Stops the banner's own timer and steps it by hand until it stands in the middle of its
// window, so that a picture shows the whole caption and two runs show it alike.
inline void CentreBanner(MonitorWindow& window) {
    Timer(window, QStringLiteral("tmrScroll")).stop();
    const QLabel* banner = Label(window, QStringLiteral("lblScroll"));
    // One round of the banner is about a thousand ticks; more means it never gets there.
    for (int tick = 0; tick < 1100 && 2 * banner->x() < window.width() - banner->width(); ++tick) {
        window.tmrScroll_Timer();
    }
}

} // namespace tarvik::test
