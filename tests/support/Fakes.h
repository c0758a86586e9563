#pragma once

#include "support/CoreFakes.h"
#include "ui/platform/PopupMenus.h"
#include "ui/platform/TrayIcon.h"

#include <QAction>
#include <QList>
#include <QMenu>
#include <QPoint>
#include <QPointer>
#include <QString>

namespace tarvik::test {

// Holds the properties as written; tests raise the mouse events themselves and say whether
// the desktop has a tray (it has one unless told).
class FakeTrayIcon final : public TrayIcon {
public:
    bool intray() const override { return intray_; }
    void setIntray(bool shown) override { intray_ = shown; }
    QString traytip() const override { return tip_; }
    void setTraytip(const QString& tip) override { tip_ = tip; }
    const QIcon* trayicon() const override { return picture_; }
    void setTrayicon(const QIcon* picture) override { picture_ = picture; }
    void setMenu(QMenu* menu) override { menu_ = menu; }
    QMenu* menu() const { return menu_; }
    bool available() const override { return available_; }
    // Tells the program when the desktop's tray comes or goes, as the real icon does.
    void setAvailable(bool available) {
        if (available != available_) {
            available_ = available;
            Q_EMIT availableChanged(available);
        }
    }

private:
    bool available_ = true;
    bool intray_ = false;
    QString tip_;
    const QIcon* picture_ = nullptr;
    QPointer<QMenu> menu_;
};

// Records every menu popped and where; chooses the next queued item, if any, by triggering
// it before the popup returns, as a chosen item's command runs inside a real popup.
class FakePopupMenus final : public PopupMenus {
public:
    void popup(QMenu& menu, const QPoint& globalPosition) override {
        popped.append(&menu);
        positions.append(globalPosition);
        if (!choices.empty()) {
            QAction* choice = choices.front();
            choices.pop_front();
            choice->trigger();
        }
    }
    QList<QPointer<QMenu>> popped;
    QList<QPoint> positions;
    std::deque<QAction*> choices;
};
} // namespace tarvik::test
