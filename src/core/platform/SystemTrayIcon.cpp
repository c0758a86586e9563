/*
 * Keeps the tray icon visible only while it is both wanted and has a picture; both setters test
 * this, so their order does not matter.
 */
#include "core/platform/SystemTrayIcon.h"

namespace tarvik {

SystemTrayIcon::SystemTrayIcon() = default;

void SystemTrayIcon::setIntray(bool shown) {
    intray_ = shown;
    icon_.setVisible(shown && picture_ != nullptr);
}

void SystemTrayIcon::setTraytip(const QString& tip) {
    tip_ = tip;
    icon_.setToolTip(tip);
}

void SystemTrayIcon::setTrayicon(const QIcon* picture) {
    // Kept as a pointer and not owned; icon_ gets a copy.
    picture_ = picture;
    icon_.setIcon(picture != nullptr ? *picture : QIcon());
    icon_.setVisible(intray_ && picture_ != nullptr);
}

} // namespace tarvik
