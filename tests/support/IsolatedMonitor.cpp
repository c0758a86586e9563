/*
 * Runs a copy of the monitor inside a temporary folder tree and lets a test watch it from outside,
 * through its standard error, settings and log files. prepare() must succeed before start(), which
 * launches the copy with its XDG folders pointing into that tree. Standard error is drained into
 * one full record and one filtered record, while settings go through a store opened anew for each
 * call.
 */
#include "support/IsolatedMonitor.h"

#include "core/EntryKeys.h"
#include "core/platform/IniSettingsStore.h"

#include <QDir>
#include <QFile>

namespace tarvik::test {

bool IsolatedMonitor::prepare(const QString& builtMonitor) {
    const QString runtime = runtimeFolder();
    for (const QString& folder :
         {binFolder(), configFolder(), runtime, root_.path() + QStringLiteral("/state")}) {
        if (!QDir().mkpath(folder)) {
            return false;
        }
    }
    // The runtime folder is open to its owner alone, as XDG_RUNTIME_DIR requires. QFile::copy()
    // does not overwrite, so a second prepare() on the same object returns false.
    return QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) &&
           QFile::copy(builtMonitor, binFolder() + QStringLiteral("/tarvik"));
}

bool IsolatedMonitor::start(const QString& platform) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configFolder());
    environment.insert(QStringLiteral("XDG_STATE_HOME"), root_.path() + QStringLiteral("/state"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    // Comes last, so a test can override or remove anything set above.
    if (adjustEnvironment) {
        adjustEnvironment(environment);
    }
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(binFolder() + QStringLiteral("/tarvik"), arguments);
    return process.waitForStarted();
}

void IsolatedMonitor::stop() {
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
}

QString IsolatedMonitor::fullStandardError() {
    // Called for its side effect: it moves unread output into all_, which also keeps platform
    // lines and an unfinished last line.
    standardError();
    return all_;
}

QString IsolatedMonitor::standardError() {
    const QString read = QString::fromLocal8Bit(process.readAllStandardError());
    all_ += read;
    // Only whole lines are judged: a line may come in two reads.
    pending_ += read;
    // For "a\nbc" end is 2: "a" is judged and "bc" waits for its line end. With no line end,
    // lastIndexOf() gives -1, end is 0 and nothing is judged.
    const qsizetype end = pending_.lastIndexOf(u'\n') + 1;
    const QString whole = pending_.left(end);
    pending_.remove(0, end);
    for (const QString& line : whole.split(u'\n', Qt::SkipEmptyParts)) {
        // What the platform says of itself: Qt's tray icon where there is no tray, a window
        // shown where there is no screen (the main window, for want of a tray), and the
        // monitor where the machine has no sound card (the alarm's beeps).
        const bool platform =
            line.contains(QStringLiteral("QPlatformNativeInterface::systemTrayWindowChanged")) ||
            line == QStringLiteral("This plugin does not support raise()") ||
            line.endsWith(QStringLiteral("the alarm bell falls back to the display's bell"));
        if (!platform) {
            errors_ += line + u'\n';
        }
    }
    return errors_;
}

QString IsolatedMonitor::mon(const QString& key) const {
    return IniSettingsStore(configFolder()).value(kApplication, kMonSection, key);
}

void IsolatedMonitor::setMon(const QString& key, const QString& value) const {
    IniSettingsStore(configFolder()).setValue(kApplication, kMonSection, key, value);
}

QString IsolatedMonitor::sayThis() const {
    return IniSettingsStore(configFolder()).value(kApplication, kSpeechSection, kSayThisKey);
}

// Lines are grouped file by file in name order, so lines of different files are not in order of
// time. A file that cannot be opened is skipped.
QStringList IsolatedMonitor::logLines() const {
    QStringList lines;
    const QDir folder(binFolder());
    for (const QString& name : folder.entryList({QStringLiteral("*.txt")}, QDir::Files)) {
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::ReadOnly)) {
            lines +=
                QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        }
    }
    return lines;
}

} // namespace tarvik::test
