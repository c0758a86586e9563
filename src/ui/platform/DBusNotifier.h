#pragma once

#include "core/platform/Notifier.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>
#include <optional>

class QDBusPendingCallWatcher;

namespace tarvik {

// Notifications through the desktop's notification service on the session bus. Calls never
// wait for the service: its answer, the notification's id, arrives later and is passed back
// when the same entry is notified again, so that the new notification replaces the old one.
// Where no session bus or no notification service is found, nothing is shown and nothing said.
class DBusNotifier final : public Notifier {
public:
    DBusNotifier() = default;
    DBusNotifier(const DBusNotifier&) = delete;
    DBusNotifier& operator=(const DBusNotifier&) = delete;

    void notify(const QString& entry, const QString& title, const QString& body) override;

private:
    struct Notice {
        QString title;
        QString body;
    };
    struct EntryState {
        quint32 id = 0;      // the service's id of the entry's notification; 0 before the first
        bool asking = false; // a call is out, and its answer brings the id
        std::optional<Notice> next; // the latest notice asked for while a call was out
    };

    bool connected();
    void send(const QString& entry, const Notice& notice);
    void answered(const QString& entry, QDBusPendingCallWatcher& watcher);

    // Looked for at the first notification, once.
    bool lookedForBus_ = false;
    std::optional<QDBusConnection> bus_;
    QHash<QString, EntryState> entries_;
    // Owns the watchers of calls still out, and goes first, so no answer comes to a notifier
    // being destroyed.
    QObject calls_;
};

} // namespace tarvik
