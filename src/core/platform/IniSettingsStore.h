#pragma once

#include "core/IniDocument.h"
#include "core/platform/SettingsStore.h"

#include <QSet>
#include <QString>
#include <map>

struct stat;

namespace tarvik {

// One INI file per application: <root>/<application>/<application>.ini.
// Writes go through a lock file and replace the file atomically (temporary file, fsync,
// rename), so a writer killed half-way leaves the old or the new file, and two processes
// writing different keys lose nothing. The file is read again only when it changed on disk.
// A file that exists but cannot be read is never replaced: writes to it fail instead.
class IniSettingsStore final : public SettingsStore {
public:
    explicit IniSettingsStore(QString root);

    // $XDG_CONFIG_HOME, else ~/.config.
    static QString defaultRoot();

    QString value(const QString& application, const QString& section, const QString& key) override;
    bool setValue(const QString& application, const QString& section, const QString& key,
                  const QString& value) override;

    QString filePath(const QString& application) const;

private:
    struct Stamp {
        bool exists = false;
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 mtimeNs = 0;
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
    static Stamp stampOfPath(const QString& path);
    File& file(const QString& application);
    void refresh(File& file);
    void report(const QString& message);

    QString root_;
    std::map<QString, File> files_; // by application name in lower case
    QSet<QString> reported_;
};

} // namespace tarvik
