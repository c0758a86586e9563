#pragma once

#include <QIcon>
#include <QObject>
#include <QString>

class QMenu;

namespace tarvik {

// The notification-area icon. The picture property hands back the very picture object last
// written, so callers can tell which of their pictures is showing by comparing addresses.
class TrayIcon : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~TrayIcon() override = default;

    virtual bool intray() const = 0;
    virtual void setIntray(bool shown) = 0;
    virtual QString traytip() const = 0;
    virtual void setTraytip(const QString& tip) = 0;
    virtual const QIcon* trayicon() const = 0;
    virtual void setTrayicon(const QIcon* picture) = 0;
    // The menu for trays that open the icon's menu themselves at a right-button press; a
    // tray that does not raises MouseDown(2) instead.
    virtual void setMenu(QMenu* menu) = 0;
    // Whether the desktop has a notification area now. The icon needs none to hold its
    // properties; without one nobody sees it.
    virtual bool available() const = 0;

Q_SIGNALS:
    // The notification area went away (a panel that ended) or came (back).
    void availableChanged(bool available);
    // button: 1 left, 2 right, as the tray handlers expect.
    void MouseDown(int button);
    void MouseDblClick(int button);
};

} // namespace tarvik
