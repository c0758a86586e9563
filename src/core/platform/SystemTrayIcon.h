#pragma once

#include "core/platform/TrayIcon.h"

#include <QSystemTrayIcon>

namespace tarvik {

// The tray icon over QSystemTrayIcon. Its properties hold what was written also where the
// desktop has no tray.
class SystemTrayIcon final : public TrayIcon {
    Q_OBJECT
public:
    SystemTrayIcon();

    bool intray() const override { return intray_; }
    void setIntray(bool shown) override;
    QString traytip() const override { return tip_; }
    void setTraytip(const QString& tip) override;
    const QIcon* trayicon() const override { return picture_; }
    void setTrayicon(const QIcon* picture) override;

private:
    QSystemTrayIcon icon_;
    bool intray_ = false;
    QString tip_;
    const QIcon* picture_ = nullptr;
};

} // namespace tarvik
