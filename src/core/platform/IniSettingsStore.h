#pragma once

#include "core/IniDocument.h"
#include "core/platform/SettingsStore.h"

#include <QSet>
#include <QString>
#include <QThreadPool>
#include <map>

struct stat;

namespace tarvik {

// One INI file per application: <root>/<application>/<application>.ini.
// A write holds an flock on <file>.lock, writes the whole text to <file>.tmp, forces it to
// disk and renames it over the file. So readers in any process see the old or the new text,
// two processes writing different keys lose nothing, and a killed writer or a power cut
// leaves the old or the new file, never a torn one. A failed or short write leaves the old
// file. The replacement keeps the file's mode and owner, and a link stays a link. The file
// is read again only when it changed on disk. A file that exists but cannot be read is never
// replaced: writes to it fail instead.
class IniSettingsStore final : public SettingsStore {
public:
    explicit IniSettingsStore(QString root);

    // $XDG_CONFIG_HOME, else ~/.config.
    static QString defaultRoot();

    QString value(const QString& application, const QString& section, const QString& key) override;
    bool setValue(const QString& application, const QString& section, const QString& key,
                  const QString& value) override;
    bool setValues(const QString& application, const QString& section,
                   const SettingValues& values) override;

    QString filePath(const QString& application) const;

private:
    // What stat says of the file; any change to it (content, mode, owner) changes the stamp.
    struct Stamp {
        bool exists = false;
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 mtimeNs = 0;
        qint64 ctimeNs = 0;
        quint32 mode = 0;
        quint32 uid = 0;
        quint32 gid = 0;
        bool operator==(const Stamp&) const = default;
    };
    struct File {
        QString path;
        IniDocument document;
        Stamp stamp;
        bool loaded = false;
        bool readable = true;
    };

    static Stamp stampOf(const struct stat& st);
    File& file(const QString& application);
    void refresh(File& file);
    int writeTemporary(const File& file, const QByteArray& temporary, const QByteArray& bytes);
    bool replace(File& file, const QByteArray& bytes);
    void report(const QString& message);

    QString root_;
    std::map<QString, File> files_; // by application name in lower case
    QSet<QString> reported_;
    QThreadPool releaser_; // one thread that closes the last handle on replaced files
};

} // namespace tarvik
