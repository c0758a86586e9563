#include "RequestWatch.h"

#include "Console.h"
#include "core/EntryKeys.h"
#include "core/IniDocument.h"
#include "core/Notices.h"
#include "core/SettingsFile.h"

#include <QDir>
#include <QFileInfo>

namespace tarvik {

RequestWatch::RequestWatch(const QString& settingsFile)
    : file_(QDir::cleanPath(QFileInfo(settingsFile).absoluteFilePath())),
      folder_(QFileInfo(file_).absolutePath()) {
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &RequestWatch::changed);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &RequestWatch::changed);
    lookAgain_.setInterval(1000);
    connect(&lookAgain_, &QTimer::timeout, this, &RequestWatch::changed);
}

void RequestWatch::waitWhileMissing(const Reading& reading) {
    if (reading.outcome == Reading::Outcome::Missing) {
        lookAgain_.start();
    } else {
        lookAgain_.stop();
    }
}

bool RequestWatch::start() {
    if (!watch()) {
        return false;
    }
    const Reading now = read();
    if (now.outcome == Reading::Outcome::Unreadable) {
        report(now.error);
        return false;
    }
    waitWhileMissing(now);
    if (now.outcome == Reading::Outcome::Missing) {
        report(QStringLiteral("waiting for %1 to appear").arg(file_));
    }
    baseline_ = now.serial.value_or(0);
    serials_ = RequestSerials(baseline_);
    return true;
}

// One read of the file gives the serial and the sentence of one version of it: the monitor
// replaces the whole file at each write.
RequestWatch::Reading RequestWatch::read() const {
    Reading reading;
    const SettingsFileReading file = ReadSettingsFile(file_);
    if (file.outcome == SettingsFileReading::Outcome::Missing) {
        return reading;
    }
    if (file.outcome != SettingsFileReading::Outcome::Read) {
        reading.outcome = Reading::Outcome::Unreadable;
        reading.error = file.problem;
        return reading;
    }
    const IniDocument document = IniDocument::parse(file.bytes);
    reading.outcome = Reading::Outcome::Read;
    reading.serial =
        ReadSpeechSerial(document.value(kSpeechSection, kSayThisSerialKey).value_or(QString()));
    reading.sentence = document.value(kSpeechSection, kSayThisKey).value_or(QString());
    return reading;
}

bool RequestWatch::watch() {
    // Watches are set anew each time: a watch follows the file or folder it was set on, which
    // may since have been replaced or removed and made again under the same name.
    const QStringList watched = watcher_.files() + watcher_.directories();
    if (!watched.isEmpty()) {
        watcher_.removePaths(watched);
    }
    bool usable = true;
    for (;;) {
        QString target = folder_;
        const QFileInfo folder(folder_);
        if (!folder.isDir()) {
            if (folder.exists()) {
                report(QStringLiteral("%1 is not a folder").arg(folder_));
                usable = false;
            } else {
                // Gone with its folder: a file made anew counts its requests from 1 again,
                // and it may be there already by the time it is read.
                serials_ = RequestSerials();
                report(QStringLiteral("waiting for %1 to appear").arg(file_));
            }
            do {
                target = QFileInfo(target).absolutePath();
            } while (!QFileInfo(target).isDir());
        }
        if (watcher_.addPath(target)) {
            if (target == folder_ && QFileInfo::exists(file_)) {
                watcher_.addPath(file_);
            }
            return usable;
        }
        if (QFileInfo(target).isDir()) {
            report(QStringLiteral("cannot watch %1").arg(target));
            return false;
        }
        // The folder went away meanwhile: look again.
    }
}

void RequestWatch::changed() {
    if (!watch()) {
        return;
    }
    const Reading now = read();
    waitWhileMissing(now);
    switch (now.outcome) {
    case Reading::Outcome::Missing:
        // A file made anew counts its requests from 1 again.
        serials_ = RequestSerials();
        report(QStringLiteral("waiting for %1 to appear").arg(file_));
        return;
    case Reading::Outcome::Unreadable:
        report(now.error);
        return;
    case Reading::Outcome::Read:
        reported_.clear();
        break;
    }
    if (const auto request = serials_.take(now.serial)) {
        Q_EMIT requested(request->serial, request->missed, now.sentence);
    }
}

void RequestWatch::report(const QString& problem) {
    if (problem != reported_) {
        reported_ = problem;
        PrintError(problem);
    }
}

} // namespace tarvik
