#include "support/MonitorRig.h"

#include "core/EntryKeys.h"

#include <QDir>
#include <QFile>

namespace tarvik::test {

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
    IniSettingsStore reader(dir.path() + QStringLiteral("/config"));
    return reader.value(kApplication, kMonSection, key);
}

void MonitorRig::setMon(const QString& key, const QString& value) {
    IniSettingsStore writer(dir.path() + QStringLiteral("/config"));
    writer.setValue(kApplication, kMonSection, key, value);
}

QString MonitorRig::sayThis() const {
    IniSettingsStore reader(dir.path() + QStringLiteral("/config"));
    return reader.value(kApplication, kSpeechSection, kSayThisKey);
}

QStringList MonitorRig::logLines() const {
    QFile file(dir.path() + QStringLiteral("/bin/") + EventLog::fileName(clock.now().date()));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

} // namespace tarvik::test
