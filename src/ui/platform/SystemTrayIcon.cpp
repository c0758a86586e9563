/*
 * Keeps one QSystemTrayIcon in step with the stored properties and turns its activations into
 * mouse-button signals. Each setter stores its value before passing it on, so the getters answer
 * from the members. A repeating timer compares the tray's presence with the last known state and
 * signals only a difference.
 */
#include "ui/platform/SystemTrayIcon.h"

#include <QGuiApplication>
#include <QStyleHints>

namespace tarvik {
namespace {
constexpr int kLeftButton = 1;
constexpr int kRightButton = 2;
constexpr int kAvailabilityWatchMs = 2000;
} // namespace

SystemTrayIcon::SystemTrayIcon() : available_(QSystemTrayIcon::isSystemTrayAvailable()) {
    clicks_.start();
    connect(&icon_, &QSystemTrayIcon::activated, this, &SystemTrayIcon::onActivated);
    availabilityWatch_.setInterval(kAvailabilityWatchMs);
    connect(&availabilityWatch_, &QTimer::timeout, this, &SystemTrayIcon::watchAvailability);
    availabilityWatch_.start();
}

void SystemTrayIcon::watchAvailability() {
    const bool now = available();
    if (now != available_) {
        // Stored before the signal, so that a tick arriving while a slot runs its own event loop
        // does not report the same change twice.
        available_ = now;
        Q_EMIT availableChanged(now);
    }
}

void SystemTrayIcon::setIntray(bool shown) {
    intray_ = shown;
    // The icon shows only when it is both wanted and has a picture; setTrayicon applies the same
    // test, so the two may be called in either order.
    icon_.setVisible(shown && picture_ != nullptr);
}

void SystemTrayIcon::setTraytip(const QString& tip) {
    tip_ = tip;
    icon_.setToolTip(tip);
}

void SystemTrayIcon::setTrayicon(const QIcon* picture) {
    picture_ = picture;
    // The tray icon takes a copy, while picture_ keeps only the caller's address. A picture
    // altered in place shows after it is set again.
    icon_.setIcon(picture != nullptr ? *picture : QIcon());
    icon_.setVisible(intray_ && picture_ != nullptr);
}

void SystemTrayIcon::setMenu(QMenu* menu) {
    menu_ = menu;
    icon_.setContextMenu(menu);
}

// On X11: a StatusNotifier host on the session bus, or an XEmbed tray's selection owner.
bool SystemTrayIcon::available() const {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void SystemTrayIcon::onActivated(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        // Sent for each activation, so a double-click reported as two gives MouseDown, MouseDown,
        // MouseDblClick.
        Q_EMIT MouseDown(kLeftButton);
        // StatusNotifier hosts report a double-click as two activations.
        if (pairing_.click(clicks_.elapsed(),
                           QGuiApplication::styleHints()->mouseDoubleClickInterval())) {
            Q_EMIT MouseDblClick(kLeftButton);
        }
        break;
    case QSystemTrayIcon::DoubleClick:
        pairing_.reset();
        Q_EMIT MouseDblClick(kLeftButton);
        break;
    case QSystemTrayIcon::Context:
        // An XEmbed tray has already opened the menu when it tells of the press.
        if (menu_ == nullptr || !menu_->isVisible()) {
            Q_EMIT MouseDown(kRightButton);
        }
        break;
    default:
        break;
    }
}

} // namespace tarvik
