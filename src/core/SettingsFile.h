#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

struct stat;

namespace tarvik {

// What stat says of a file; any change to it (content, mode, owner, another file renamed
// over it) changes the stamp.
struct FileStamp {
    bool exists = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 mtimeNs = 0;
    qint64 ctimeNs = 0;
    quint32 mode = 0;
    quint32 uid = 0;
    quint32 gid = 0;
    bool operator==(const FileStamp&) const = default;

    static FileStamp of(const struct stat& st);
};

// The most a settings file may hold: far beyond any real one, and little enough to hold in
// memory.
inline constexpr qint64 kSettingsFileLimit = 16 * 1024 * 1024;

// One reading of a settings file.
struct SettingsFileReading {
    enum class Outcome {
        Missing,   // no file there (nor the folder it would be in)
        Unchanged, // the file still has the stamp the caller knows: not read again
        Refused,   // something that is not a settings file stands there, or it cannot be read
        Read,
    };
    Outcome outcome = Outcome::Missing;
    QString problem;  // when refused: why, naming the file
    QByteArray bytes; // when read
    FileStamp stamp;  // when read: of the very file read; when unchanged: the known one
};

// Reads the settings file at path, following links. Only a regular file of at most
// kSettingsFileLimit bytes is read: anything else there (a named pipe, a device, a file that
// grows without end) is refused, a pipe or device without being opened, so that reading never
// blocks and never holds more than the limit. When known is given and the file still has that
// stamp, it is not read again.
SettingsFileReading ReadSettingsFile(const QString& path, const FileStamp* known = nullptr);

} // namespace tarvik
