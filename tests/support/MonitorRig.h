#pragma once

#include "core/EventLog.h"
#include "core/Services.h"
#include "core/SharedState.h"
#include "core/platform/IniSettingsStore.h"
#include "support/CoreFakes.h"

#include <QStringList>
#include <QTemporaryDir>

namespace tarvik::test {

// The services a monitor runs on, without any window: fakes for the clock, the bell, the
// fetcher and the desktop, and a real settings file and log folder in a temporary folder.
class MonitorRig final {
public:
    MonitorRig();

    Services services();

    QString mon(const QString& key) const;
    void setMon(const QString& key, const QString& value);
    QString sayThis() const;
    // The settings file as it stands on disk.
    QByteArray settingsFileText() const;
    // Lines of the log file of the clock's day.
    QStringList logLines() const;

    QTemporaryDir dir;
    FakeClock clock;
    IniSettingsStore store;
    EventLog log;
    FakeBeeper beeper;
    FakeHttpFetcher http;
    FakeDialogs dialogs;
    FakeLauncher launcher;
    FakeIcmpEcho echo;
    FakeSocketLibrary sockets;
    FakeNotifier notifier;
    SharedState state;
};

} // namespace tarvik::test
