#pragma once

#include "RequestSerials.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>
#include <optional>

namespace tarvik {

// Watches the settings file for speech requests: each new SayThisSerial, read together with
// the SayThis it stands for. The monitor replaces the file by renaming a new one over it, so
// the folder is watched, and the file too for changes made in place; while the folder is
// missing, the nearest folder above it that exists is watched instead, to see it made. After
// each change the watches are set anew and then the file is read, so that no change after
// the read goes unseen. A file that goes away and comes back is a new file: its serials
// count from 1 again.
class RequestWatch final : public QObject {
    Q_OBJECT
public:
    explicit RequestWatch(const QString& settingsFile);

    // Takes what was requested before as the baseline, never to be said, and starts watching.
    // A missing folder or file is waited for. False, with the reason reported, when the
    // folder is not a folder, cannot be watched or the file cannot be read.
    bool start();

    // The serial of the last request before the watch began; 0 for none.
    quint64 baseline() const { return baseline_; }

Q_SIGNALS:
    // `missed` requests came before this one and were replaced before they could be read.
    void requested(quint64 serial, quint64 missed, const QString& sentence);

private:
    struct Reading {
        enum class Outcome { Missing, Unreadable, Read } outcome = Outcome::Missing;
        QString error;
        std::optional<quint64> serial;
        QString sentence;
    };

    Reading read() const;
    bool watch();
    void changed();
    void report(const QString& problem);
    void waitWhileMissing(const Reading& reading);

    QString file_;
    QString folder_;
    QFileSystemWatcher watcher_;
    // While the file is missing it is also looked for once a second: a folder made and
    // filled in one go may come and go between two watches.
    QTimer lookAgain_;
    RequestSerials serials_;
    quint64 baseline_ = 0;
    QString reported_; // the problem last reported, each said once until it is over
};

} // namespace tarvik
