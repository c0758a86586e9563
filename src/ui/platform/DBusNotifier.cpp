#include "ui/platform/DBusNotifier.h"

#include "core/AppTitle.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QStringList>
#include <QVariantMap>

namespace tarvik {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
constexpr int kServerDecidesExpiry = -1;

// Where neither the environment nor the user's runtime folder names a session bus, the bus
// library would launch a bus of its own for the display, a daemon that outlives the monitor:
// without a session bus there are no notifications.
bool SessionBusKnown() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        return true;
    }
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

} // namespace

bool DBusNotifier::connected() {
    if (!lookedForBus_) {
        lookedForBus_ = true;
        if (SessionBusKnown()) {
            bus_ = QDBusConnection::sessionBus();
        }
    }
    return bus_ && bus_->isConnected();
}

// One call per entry at a time: a notice asked for while the entry's call is out waits for
// that call's id, so that it replaces the notification instead of stacking beside it. Only the
// latest of those waits, since it would replace the others at once anyway.
void DBusNotifier::notify(const QString& entry, const QString& title, const QString& body) {
    if (!connected()) {
        return;
    }
    EntryState& state = entries_[entry];
    if (state.asking) {
        state.next = Notice{title, body};
        return;
    }
    send(entry, Notice{title, body});
}

void DBusNotifier::send(const QString& entry, const Notice& notice) {
    EntryState& state = entries_[entry];
    state.asking = true;
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    call << ApplicationTitle() << state.id << QStringLiteral("tarvik") << notice.title
         << notice.body << QStringList() << QVariantMap() << kServerDecidesExpiry;
    auto* watcher = new QDBusPendingCallWatcher(bus_->asyncCall(call), &calls_);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &calls_,
                     [this, entry](QDBusPendingCallWatcher* finished) {
                         answered(entry, *finished);
                         finished->deleteLater();
                     });
}

// An error (no notification service, or one that failed) is not the operator's concern: the
// failure is logged and alarmed by other means.
void DBusNotifier::answered(const QString& entry, QDBusPendingCallWatcher& watcher) {
    EntryState& state = entries_[entry];
    const QDBusPendingReply<quint32> reply = watcher;
    if (reply.isValid()) {
        state.id = reply.value();
    }
    state.asking = false;
    if (state.next) {
        const Notice next = *state.next;
        state.next.reset();
        send(entry, next);
    }
}

} // namespace tarvik
