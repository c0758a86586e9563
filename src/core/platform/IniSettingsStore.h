#pragma once

#include "core/IniDocument.h"
#include "core/ProblemReport.h"
#include "core/SettingsFile.h"
#include "core/platform/SettingsStore.h"

#include <QSet>
#include <QString>
#include <QThreadPool>
#include <QTimer>
#include <map>
#include <vector>

namespace tarvik {

// One INI file per application: <root>/<application>/<application>.ini.
// A write holds an flock on <file>.lock, writes the whole text to <file>.tmp, forces it to
// disk and renames it over the file. So readers in any process see the old or the new text,
// two processes writing different keys lose nothing, and a killed writer or a power cut
// leaves the old or the new file, never a torn one. A failed or short write leaves the old
// file. The replacement keeps the file's mode and owner, and a link stays a link. The file
// is read again only when it changed on disk.
//
// The file is read only when it is a regular file of at most kSettingsFileLimit bytes.
// Anything else in its place (a named pipe, a device, a huge file, one that cannot be read) is
// reported once, the values last read stand, and it is never written over.
//
// Nothing waits for another process. A write that cannot be made at once (another process
// holds the lock, the file is refused, the disk is full) keeps its values in memory, where
// reads see them over what the file holds, and is made again later: at the next write, or
// from a timer while the event loop runs. The newest value of each key wins, and all the
// values that wait for a file go in one replacement, so values written together are seen
// together. A write returns true only once its values are in the file, for other processes
// to read, or, inside a SettingsBatch, once they are held for its end.
class IniSettingsStore final : public SettingsStore {
public:
    explicit IniSettingsStore(
        QString root, ProblemReport report = StandardErrorReport(QStringLiteral("settings")));
    // Values that still wait are tried once more, waiting a while for the lock; what cannot be
    // written then is lost, its problem having been reported.
    ~IniSettingsStore() override;
    IniSettingsStore(const IniSettingsStore&) = delete;
    IniSettingsStore& operator=(const IniSettingsStore&) = delete;

    // $XDG_CONFIG_HOME, else ~/.config.
    static QString defaultRoot();

    QString value(const QString& application, const QString& section, const QString& key) override;
    bool setValue(const QString& application, const QString& section, const QString& key,
                  const QString& value) override;
    bool setValues(const QString& application, const QString& section,
                   const SettingValues& values) override;

    QString filePath(const QString& application) const;

    // Whether values wait in memory for their file.
    bool hasWaitingValues() const;
    // Writes the values that wait, waiting up to lockWaitMs for another process to let go of
    // the lock: for a program with no event loop to try again from. True when none wait.
    bool writeWaitingValues(int lockWaitMs);

protected:
    void openBatch() override;
    void closeBatch() override;

private:
    struct Waiting {
        QString section;
        QString key;
        QString value;
    };
    struct File {
        QString path;
        IniDocument document; // as last read, or as last written
        FileStamp stamp;
        bool loaded = false;
        bool usable = true; // false while what stands at path is refused
        std::vector<Waiting> waiting;
        QString readProblem;  // reported, until the file reads again
        QString writeProblem; // reported, until a write goes through
    };

    File& file(const QString& application);
    void refresh(File& file);
    static void hold(File& file, const QString& section, const SettingValues& values);
    bool writeWaiting(File& file, int lockWaitMs);
    void retryLater();
    void retry();
    int writeTemporary(const File& file, const QByteArray& temporary, const QByteArray& bytes);
    bool replace(File& file, const QByteArray& bytes);
    void reportProblem(QString& slot, const QString& problem);
    void reportOnce(const QString& message);

    QString root_;
    ProblemReport report_;
    std::map<QString, File> files_; // by application name in lower case
    QSet<QString> reported_;
    QTimer retry_;
    int retryMs_;
    int openBatches_ = 0;
    QThreadPool releaser_; // one thread that closes the last handle on replaced files
};

} // namespace tarvik
