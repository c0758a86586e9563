/*
 * Sets up the monitor's services over one temporary folder and reads back what they leave there.
 * Settings go through the stored file rather than through the rig's own store object, and log
 * lines are looked up by the fake clock's date.
 */
#include "support/MonitorRig.h"

#include "core/EntryKeys.h"
#include "support/StoredFiles.h"

#include <QDir>
#include <QFile>

namespace tarvik::test {

// The members are built in the order they are declared: dir comes first because the store and log
// paths derive from it, and clock precedes the log that takes it.
MonitorRig::MonitorRig()
    : store(dir.path() + QStringLiteral("/config")),
      log(clock, {dir.path() + QStringLiteral("/bin"), dir.path() + QStringLiteral("/state")}) {
    QDir().mkpath(dir.path() + QStringLiteral("/bin"));
}

Services MonitorRig::services() {
    return {clock,    store, log,     beeper,   http,  dialogs,
            launcher, echo,  sockets, notifier, state, dir.path() + QStringLiteral("/bin")};
}

QString MonitorRig::mon(const QString& key) const {
    return ReadStored(dir.path() + QStringLiteral("/config"), kMonSection, key);
}

void MonitorRig::setMon(const QString& key, const QString& value) {
    WriteStored(dir.path() + QStringLiteral("/config"), kMonSection, key, value);
}

QString MonitorRig::sayThis() const {
    return ReadStored(dir.path() + QStringLiteral("/config"), kSpeechSection, kSayThisKey);
}

QStringList MonitorRig::logLines() const {
    return LogLinesOf(dir.path() + QStringLiteral("/bin"), clock.now().date());
}

QByteArray MonitorRig::settingsFileText() const {
    QFile file(dir.path() + QStringLiteral("/config/Quorlin/Quorlin.ini"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace tarvik::test
