#include "ui/platform/DBusNotifier.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantMap>

using namespace tarvik;

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kAloneArgument = QStringLiteral("--notify-alone");

struct NotifyCall {
    QString appName;
    uint replacesId = 0;
    QString icon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    int expireTimeout = 0;
    uint answeredId = 0; // the id the service gave back
};

// Stands in for the desktop's notification service: records each call and answers as the
// service does, with a new id, or with the id it was asked to replace.
class FakeNotificationService final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QList<NotifyCall> calls;

    NotifyCall byBody(const QString& body) const {
        for (const NotifyCall& call : calls) {
            if (call.body == body) {
                return call;
            }
        }
        return {};
    }

public Q_SLOTS:
    uint Notify(const QString& appName, uint replacesId, const QString& icon,
                const QString& summary, const QString& body, const QStringList& actions,
                const QVariantMap& hints, int expireTimeout) {
        const uint id = replacesId != 0 ? replacesId : ++lastId_;
        calls.append({appName, replacesId, icon, summary, body, actions, hints, expireTimeout, id});
        return id;
    }

private:
    uint lastId_ = 40;
};

// A call to the bus itself, which always answers. The bus answers a connection's calls in
// order, so its answer comes after the answers to every call sent before it.
QDBusPendingCallWatcher* AskTheBus() {
    return new QDBusPendingCallWatcher(
        QDBusConnection::sessionBus().asyncCall(QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId"))),
        QCoreApplication::instance());
}

// The child's part: notifies with no one to show it, waits until every call is answered, and
// ends; the parent reads what it printed. It must not end with a call out: an answer that
// comes while the process ends makes Qt's bus thread complain about its types, which are gone.
int NotifyAlone() {
    DBusNotifier notifier;
    notifier.notify(QStringLiteral("web 0"), QStringLiteral("Tarvik"), QStringLiteral("first"));
    notifier.notify(QStringLiteral("web 0"), QStringLiteral("Tarvik"), QStringLiteral("second"));
    notifier.notify(QStringLiteral("gateway 0"), QStringLiteral("Tarvik"), QStringLiteral("third"));
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") ||
        !QDBusConnection::sessionBus().isConnected()) {
        return 0;
    }
    // The entry's second notice goes out when its first is answered, before the first
    // question's answer is read; the second question comes after it.
    QObject::connect(AskTheBus(), &QDBusPendingCallWatcher::finished, QCoreApplication::instance(),
                     [] {
                         QObject::connect(AskTheBus(), &QDBusPendingCallWatcher::finished,
                                          QCoreApplication::instance(), &QCoreApplication::quit);
                     });
    return QCoreApplication::exec();
}

} // namespace

class DBusNotifierTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") ||
            !QDBusConnection::sessionBus().isConnected()) {
            QSKIP("needs a private session bus: run under dbus-run-session");
        }
    }

    // The service runs on a connection of its own, as another program's would: calls reach it
    // through the bus, never as a shortcut inside this process.
    void notificationsOfAnEntryReplaceEachOther() {
        QDBusConnection serviceBus =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("service"));
        FakeNotificationService service;
        QVERIFY(serviceBus.registerObject(kPath, &service, QDBusConnection::ExportAllSlots));
        QVERIFY(serviceBus.registerService(kService));
        const auto cleanup = qScopeGuard([&] {
            serviceBus.unregisterService(kService);
            serviceBus.unregisterObject(kPath);
            QDBusConnection::disconnectFromBus(QStringLiteral("service"));
        });

        DBusNotifier notifier;
        notifier.notify(QStringLiteral("web 3"), QStringLiteral("Tarvik"), QStringLiteral("one"));
        notifier.notify(QStringLiteral("web 3"), QStringLiteral("Tarvik"), QStringLiteral("two"));
        notifier.notify(QStringLiteral("gateway 1"), QStringLiteral("Tarvik"),
                        QStringLiteral("other"));
        // Nothing waited for the service: it has not run yet.
        QCOMPARE(service.calls.size(), 0);

        QTRY_COMPARE_WITH_TIMEOUT(service.calls.size(), 3, 20000);
        const NotifyCall one = service.byBody(QStringLiteral("one"));
        QCOMPARE(one.appName, QStringLiteral("Tarvik"));
        QCOMPARE(one.replacesId, 0u);
        QCOMPARE(one.icon, QStringLiteral("tarvik"));
        QCOMPARE(one.summary, QStringLiteral("Tarvik"));
        QCOMPARE(one.actions, QStringList());
        QCOMPARE(one.hints, QVariantMap());
        QCOMPARE(one.expireTimeout, -1);
        QCOMPARE(service.byBody(QStringLiteral("two")).replacesId, one.answeredId);
        const NotifyCall other = service.byBody(QStringLiteral("other"));
        QCOMPARE(other.replacesId, 0u);
        QCOMPARE(other.summary, QStringLiteral("Tarvik"));
        QVERIFY(other.answeredId != one.answeredId);

        // Later ones go on replacing the same notification.
        notifier.notify(QStringLiteral("gateway 1"), QStringLiteral("Tarvik"),
                        QStringLiteral("other again"));
        QTRY_COMPARE_WITH_TIMEOUT(service.calls.size(), 4, 20000);
        QCOMPARE(service.calls[3].body, QStringLiteral("other again"));
        QCOMPARE(service.calls[3].replacesId, other.answeredId);
    }

    // With no one to show notifications the monitor goes on without a word: a fresh process
    // notifies and must end cleanly with nothing on its outputs.
    void withoutServiceNothingIsSaid_data() {
        // Empty: the private bus, which has no notification service; "-": no address at all,
        // and a runtime folder without a bus in it.
        QTest::addColumn<QString>("busAddress");
        QTest::newRow("no notification service") << QString();
        QTest::newRow("no session bus") << "-";
        QTest::newRow("session bus gone") << "unix:path=%1/gone";
    }
    void withoutServiceNothingIsSaid() {
        QFETCH(QString, busAddress);
        QTemporaryDir runtime;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        if (busAddress == u'-') {
            environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        } else if (!busAddress.isEmpty()) {
            environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                               busAddress.arg(runtime.path()));
        }

        QProcess child;
        child.setProcessEnvironment(environment);
        const auto cleanup = qScopeGuard([&] {
            child.kill();
            child.waitForFinished();
        });
        child.start(QCoreApplication::applicationFilePath(), {kAloneArgument});
        QVERIFY(child.waitForFinished(20000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(QString::fromLocal8Bit(child.readAllStandardError()), QString());
        QCOMPARE(QString::fromLocal8Bit(child.readAllStandardOutput()), QString());
    }
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (app.arguments().contains(kAloneArgument)) {
        return NotifyAlone();
    }
    DBusNotifierTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dbusnotifier.moc"
