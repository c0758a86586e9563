#include "core/platform/IniSettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvik {
namespace {

constexpr int kLockWaitMs = 5000;

void syncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

IniSettingsStore::IniSettingsStore(QString root) : root_(std::move(root)) {}

QString IniSettingsStore::defaultRoot() {
    const QString configured = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!configured.isEmpty() && QDir::isAbsolutePath(configured)) {
        return configured;
    }
    return QDir::homePath() + QStringLiteral("/.config");
}

QString IniSettingsStore::filePath(const QString& application) const {
    return root_ + u'/' + application + u'/' + application + QStringLiteral(".ini");
}

IniSettingsStore::File& IniSettingsStore::file(const QString& application) {
    auto [it, inserted] = files_.try_emplace(application.toLower());
    if (inserted) {
        it->second.path = filePath(application);
    }
    return it->second;
}

IniSettingsStore::Stamp IniSettingsStore::stampOf(const struct stat& st) {
    Stamp stamp;
    stamp.exists = true;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.mtimeNs = static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return stamp;
}

IniSettingsStore::Stamp IniSettingsStore::stampOfPath(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        return {};
    }
    return stampOf(st);
}

void IniSettingsStore::refresh(File& f) {
    const Stamp now = stampOfPath(f.path);
    if (f.loaded && now == f.stamp) {
        return;
    }
    if (!now.exists) {
        f.document = IniDocument();
        f.stamp = now;
        f.loaded = true;
        f.readable = true;
        return;
    }
    QFile in(f.path);
    if (!in.open(QIODevice::ReadOnly)) {
        // Keep what was last read; writes are refused until the file can be read again.
        f.readable = false;
        report(QStringLiteral("cannot read %1: %2").arg(f.path, in.errorString()));
        return;
    }
    // Stamp what was actually opened: a rename after the stat above must not be missed.
    struct stat st {};
    const Stamp opened = ::fstat(in.handle(), &st) == 0 ? stampOf(st) : Stamp{};
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError) {
        f.readable = false;
        report(QStringLiteral("cannot read %1: %2").arg(f.path, in.errorString()));
        return;
    }
    f.document = IniDocument::parse(bytes);
    f.stamp = opened;
    f.loaded = true;
    f.readable = true;
}

QString IniSettingsStore::value(const QString& application, const QString& section,
                                const QString& key) {
    File& f = file(application);
    refresh(f);
    return f.document.value(section, key).value_or(QString());
}

bool IniSettingsStore::setValue(const QString& application, const QString& section,
                                const QString& key, const QString& value) {
    File& f = file(application);
    const QString folder = QFileInfo(f.path).absolutePath();
    if (!QDir().mkpath(folder)) {
        report(QStringLiteral("cannot create %1").arg(folder));
        return false;
    }
    QLockFile lock(f.path + QStringLiteral(".lock"));
    if (!lock.tryLock(kLockWaitMs)) {
        report(QStringLiteral("cannot lock %1 (error %2)").arg(f.path).arg(lock.error()));
        return false;
    }
    refresh(f);
    if (!f.readable) {
        report(QStringLiteral("not writing %1: it cannot be read, so it is left as it is")
                   .arg(f.path));
        return false;
    }
    IniDocument changed = f.document;
    if (!changed.setValue(section, key, value)) {
        return true;
    }
    QSaveFile out(f.path);
    if (!out.open(QIODevice::WriteOnly)) {
        report(QStringLiteral("cannot write %1: %2").arg(f.path, out.errorString()));
        return false;
    }
    out.write(changed.serialize());
    if (!out.flush() || ::fsync(out.handle()) != 0 || !out.commit()) {
        report(QStringLiteral("cannot write %1: %2").arg(f.path, out.errorString()));
        return false;
    }
    syncFolder(folder);
    f.document = std::move(changed);
    f.stamp = stampOfPath(f.path); // no other writer can come between: the lock is still held
    return true;
}

void IniSettingsStore::report(const QString& message) {
    if (!reported_.contains(message)) {
        reported_.insert(message);
        std::fprintf(stderr, "tarvik: settings: %s\n", qPrintable(message));
    }
}

} // namespace tarvik
