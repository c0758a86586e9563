#include "core/platform/IniSettingsStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvik {
namespace {

constexpr int kLockWaitMs = 5000;

QString errorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// An exclusive flock on the store's lock file, held while the object lives. The kernel
// drops it when the holder dies, so a killed writer never leaves the store locked; the lock
// file itself stays, as removing a file others may be waiting on would let two writers in.
class WriteLock final {
public:
    WriteLock() = default;
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;
    ~WriteLock() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }

    // Returns 0 once the lock is held, else the errno of the failure.
    int acquire(const QByteArray& path) {
        fd_ = ::open(path.constData(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd_ >= 0) {
            // flock needs no more than a read handle: let every user who shares the store
            // open it, whatever the creator's umask.
            ::fchmod(fd_, 0644);
        } else if (errno == EEXIST) {
            fd_ = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        }
        if (fd_ < 0) {
            return errno;
        }
        QElapsedTimer waited;
        waited.start();
        int pauseMs = 1;
        while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno != EWOULDBLOCK || waited.elapsed() >= kLockWaitMs) {
                return errno;
            }
            ::usleep(pauseMs * 1000);
            pauseMs = std::min(pauseMs * 2, 20);
        }
        return 0;
    }

private:
    int fd_ = -1;
};

// Writes all of bytes, going on after a short write; returns 0 or the errno that stopped it.
int writeAll(int fd, const QByteArray& bytes) {
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return n < 0 ? errno : ENOSPC;
        }
        done += n;
    }
    return 0;
}

} // namespace

IniSettingsStore::IniSettingsStore(QString root) : root_(std::move(root)) {
    releaser_.setMaxThreadCount(1);
}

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
    stamp.ctimeNs = static_cast<qint64>(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec;
    stamp.mode = st.st_mode;
    stamp.uid = st.st_uid;
    stamp.gid = st.st_gid;
    return stamp;
}

void IniSettingsStore::refresh(File& f) {
    struct stat st {};
    if (::stat(QFile::encodeName(f.path).constData(), &st) != 0) {
        if (errno != ENOENT) {
            // It may well exist: treat it as unreadable rather than as absent.
            f.readable = false;
            report(QStringLiteral("cannot read %1: %2").arg(f.path, errorText(errno)));
            return;
        }
        f.document = IniDocument();
        f.stamp = Stamp{};
        f.loaded = true;
        f.readable = true;
        return;
    }
    if (f.loaded && f.readable && stampOf(st) == f.stamp) {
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
    return setValues(application, section, {{key, value}});
}

bool IniSettingsStore::setValues(const QString& application, const QString& section,
                                 const SettingValues& values) {
    File& f = file(application);
    refresh(f);
    // Values the file already holds need neither the lock nor a write.
    const auto held = [&f, &section](const std::pair<QString, QString>& entry) {
        return f.document.value(section, entry.first) == entry.second;
    };
    if (f.readable && std::all_of(values.begin(), values.end(), held)) {
        return true;
    }
    const QByteArray lockPath = QFile::encodeName(f.path + QStringLiteral(".lock"));
    WriteLock lock;
    int error = lock.acquire(lockPath);
    if (error == ENOENT) {
        const QString folder = QFileInfo(f.path).absolutePath();
        if (!QDir().mkpath(folder)) {
            report(QStringLiteral("cannot create %1").arg(folder));
            return false;
        }
        error = lock.acquire(lockPath);
    }
    if (error != 0) {
        report(QStringLiteral("cannot lock %1: %2").arg(f.path, errorText(error)));
        return false;
    }
    refresh(f);
    if (!f.readable) {
        report(QStringLiteral("not writing %1: it cannot be read, so it is left as it is")
                   .arg(f.path));
        return false;
    }
    bool changed = false;
    for (const auto& [key, value] : values) {
        changed = f.document.setValue(section, key, value) || changed;
    }
    if (!changed) {
        return true;
    }
    if (!replace(f, f.document.serialize())) {
        f.loaded = false; // the file still holds the old text: read it again when next needed
        return false;
    }
    return true;
}

// Writes bytes to a new file at temporary, with the mode and owner of the file it is to
// replace (f's, when that exists), and forces its data to disk. Returns 0, or the errno of
// the failure, in which case nothing is left at temporary.
int IniSettingsStore::writeTemporary(const File& f, const QByteArray& temporary,
                                     const QByteArray& bytes) {
    const Stamp& old = f.stamp;
    // A writer killed earlier may have left its temporary file: start afresh.
    ::unlink(temporary.constData());
    // Private until it takes the old file's mode, so it never shows more than the old did.
    const int fd =
        ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
               old.exists ? 0600 : 0666);
    if (fd < 0) {
        return errno;
    }
    int error = writeAll(fd, bytes);
    if (error == 0 && old.exists) {
        struct stat mine {};
        if (::fstat(fd, &mine) == 0 && (mine.st_uid != old.uid || mine.st_gid != old.gid) &&
            ::fchown(fd, old.uid, old.gid) != 0) {
            // Only the superuser may give a file away; the value matters more than its owner.
            report(QStringLiteral("cannot keep the owner of %1: %2").arg(f.path, errorText(errno)));
        }
        // After fchown, which clears set-id bits.
        if (::fchmod(fd, old.mode & 07777) != 0) {
            error = errno;
        }
    }
    // The data must be on the disk before the rename can be: no filesystem promises that
    // order by itself (ext4 commits an allocation before the data it will hold is written),
    // and a power cut in between would leave a file of the new size without its text. The
    // folder is not synced: that only decides whether a power cut keeps the old or the new
    // file, and either is whole.
    if (error == 0 && ::fdatasync(fd) != 0) {
        error = errno;
    }
    if (::close(fd) != 0 && error == 0 && errno != EINTR) {
        error = errno;
    }
    if (error != 0) {
        ::unlink(temporary.constData());
    }
    return error;
}

// Called with the lock held and f.stamp describing the file on disk.
bool IniSettingsStore::replace(File& f, const QByteArray& bytes) {
    QByteArray path = QFile::encodeName(f.path);
    // A settings file that is a link to one kept elsewhere stays a link: its target is replaced.
    struct stat link {};
    if (::lstat(path.constData(), &link) == 0 && S_ISLNK(link.st_mode)) {
        if (char* target = ::realpath(path.constData(), nullptr)) {
            path = target;
            std::free(target);
        }
    }
    const QByteArray temporary = path + ".tmp";
    int error = writeTemporary(f, temporary, bytes);
    if (error == ENOSPC || error == EDQUOT) {
        // Files replaced a moment ago may still hold their space: wait until they are let go.
        releaser_.waitForDone();
        error = writeTemporary(f, temporary, bytes);
    }
    // Hold the file about to be replaced, so that the rename does not free it: freeing its
    // blocks waits for writeback still under way and, on filesystems mounted with discard, for
    // the device, which behind other writes took up to 100 ms.
    const int replaced =
        error == 0 ? ::open(path.constData(), O_PATH | O_CLOEXEC | O_NOFOLLOW) : -1;
    if (error == 0 && ::rename(temporary.constData(), path.constData()) != 0) {
        error = errno;
        ::unlink(temporary.constData());
    }
    if (replaced >= 0) {
        releaser_.start([replaced] { ::close(replaced); });
    }
    if (error != 0) {
        report(QStringLiteral("cannot write %1: %2").arg(f.path, errorText(error)));
        return false;
    }
    // No other writer can come between: the lock is still held.
    struct stat st {};
    f.stamp = ::stat(path.constData(), &st) == 0 ? stampOf(st) : Stamp{};
    return true;
}

void IniSettingsStore::report(const QString& message) {
    if (!reported_.contains(message)) {
        reported_.insert(message);
        std::fprintf(stderr, "tarvik: settings: %s\n", qPrintable(message));
    }
}

} // namespace tarvik
