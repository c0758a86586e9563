#pragma once

#include "ui/platform/ClickPairing.h"
#include "ui/platform/TrayIcon.h"

#include <QElapsedTimer>
#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>

namespace tarvik {

// The tray icon over QSystemTrayIcon. Its properties hold what was written also where the
// desktop has no tray.
//
// The right-button menu opens on both kinds of Linux tray: a StatusNotifier host draws the
// menu given to setMenu itself, and one that asks for a menu instead raises MouseDown(2); an
// XEmbed tray has Qt open that menu at the press, so the press raises no second menu.
//
// A visible icon docks by itself in an XEmbed tray that starts after it. Qt chooses a
// StatusNotifier host only when the icon is made, so a host that appears later stays unused.
//
// Qt tells nobody when a tray comes or goes, so whether one is there is looked at every two
// seconds (one small question to the X server or the session bus) and a change is reported
// by availableChanged.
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
    void setMenu(QMenu* menu) override;
    bool available() const override;

    // What the tray reports, turned into the icon's mouse events.
    void onActivated(QSystemTrayIcon::ActivationReason reason);

private:
    void watchAvailability();

    QSystemTrayIcon icon_;
    QTimer availabilityWatch_;
    bool available_ = false;
    bool intray_ = false;
    QString tip_;
    const QIcon* picture_ = nullptr;
    QPointer<QMenu> menu_;
    ClickPairing pairing_;
    QElapsedTimer clicks_;
};

} // namespace tarvik
