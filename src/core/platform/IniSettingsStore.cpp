#include "core/platform/IniSettingsStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvik {
namespace {

// A write that could not be made is tried again after these pauses, doubling between them.
constexpr int kFirstRetryMs = 50;
constexpr int kLastRetryMs = 5000;
// How long the last try, when the store goes, waits for another process's lock.
constexpr int kLastLockWaitMs = 5000;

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

    // Returns 0 once the lock is held, EWOULDBLOCK when another process still holds it after
    // waitMs, else the errno of the failure.
    int acquire(const QByteArray& path, int waitMs) {
        // Owner-only: anyone who can open the file can hold the lock and so stop every write.
        // Not blocking, should a named pipe stand in its place.
        fd_ = ::open(path.constData(),
                     O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK, 0600);
        if (fd_ < 0) {
            return errno;
        }
        struct stat st {};
        if (::fstat(fd_, &st) != 0) {
            return errno;
        }
        if (!S_ISREG(st.st_mode)) {
            return EINVAL;
        }
        if (st.st_uid == ::geteuid() && (st.st_mode & 077) != 0) {
            // A lock file made open to others earlier is closed to them from now on.
            ::fchmod(fd_, 0600);
        }
        QElapsedTimer waited;
        waited.start();
        int pauseMs = 1;
        while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno != EWOULDBLOCK || waited.elapsed() >= waitMs) {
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

IniSettingsStore::IniSettingsStore(QString root, ProblemReport report)
    : root_(std::move(root)), report_(std::move(report)), retryMs_(kFirstRetryMs) {
    releaser_.setMaxThreadCount(1);
    retry_.setSingleShot(true);
    QObject::connect(&retry_, &QTimer::timeout, &retry_, [this] { retry(); });
}

IniSettingsStore::~IniSettingsStore() {
    writeWaitingValues(kLastLockWaitMs);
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

void IniSettingsStore::refresh(File& f) {
    const SettingsFileReading reading =
        ReadSettingsFile(f.path, f.loaded && f.usable ? &f.stamp : nullptr);
    switch (reading.outcome) {
    case SettingsFileReading::Outcome::Unchanged:
        return;
    case SettingsFileReading::Outcome::Refused:
        // Keep what was last read; nothing is written until the file can be read again.
        f.usable = false;
        reportProblem(f.readProblem,
                      reading.problem + QStringLiteral("; using the values last read, and "
                                                       "keeping new ones until it can be read"));
        return;
    case SettingsFileReading::Outcome::Missing:
        f.document = IniDocument();
        f.stamp = FileStamp{};
        break;
    case SettingsFileReading::Outcome::Read:
        f.document = IniDocument::parse(reading.bytes);
        f.stamp = reading.stamp;
        break;
    }
    f.loaded = true;
    f.usable = true;
    f.readProblem.clear();
}

QString IniSettingsStore::value(const QString& application, const QString& section,
                                const QString& key) {
    File& f = file(application);
    refresh(f);
    for (const Waiting& w : f.waiting) {
        if (w.section.compare(section, Qt::CaseInsensitive) == 0 &&
            w.key.compare(key, Qt::CaseInsensitive) == 0) {
            return w.value;
        }
    }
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
    if (f.usable && f.waiting.empty() && std::all_of(values.begin(), values.end(), held)) {
        return true;
    }
    hold(f, section, values);
    if (openBatches_ > 0) {
        return true;
    }
    if (writeWaiting(f, 0)) {
        return true;
    }
    retryLater();
    return false;
}

void IniSettingsStore::openBatch() {
    ++openBatches_;
}

void IniSettingsStore::closeBatch() {
    if (--openBatches_ == 0 && !writeWaitingValues(0)) {
        retryLater();
    }
}

void IniSettingsStore::hold(File& f, const QString& section, const SettingValues& values) {
    for (const auto& entry : values) {
        const auto same = std::find_if(f.waiting.begin(), f.waiting.end(), [&](const Waiting& w) {
            return w.section.compare(section, Qt::CaseInsensitive) == 0 &&
                   w.key.compare(entry.first, Qt::CaseInsensitive) == 0;
        });
        if (same != f.waiting.end()) {
            same->value = entry.second;
        } else {
            f.waiting.push_back({section, entry.first, entry.second});
        }
    }
}

bool IniSettingsStore::hasWaitingValues() const {
    return std::any_of(files_.begin(), files_.end(),
                       [](const auto& entry) { return !entry.second.waiting.empty(); });
}

bool IniSettingsStore::writeWaitingValues(int lockWaitMs) {
    bool written = true;
    for (auto& [name, f] : files_) {
        written = writeWaiting(f, lockWaitMs) && written;
    }
    return written;
}

// Writes every value that waits for f in one replacement of the file; true when none wait
// any more.
bool IniSettingsStore::writeWaiting(File& f, int lockWaitMs) {
    if (f.waiting.empty()) {
        return true;
    }
    refresh(f);
    if (!f.usable) {
        return false;
    }
    const QByteArray lockPath = QFile::encodeName(f.path + QStringLiteral(".lock"));
    WriteLock lock;
    int error = lock.acquire(lockPath, lockWaitMs);
    if (error == ENOENT) {
        const QString folder = QFileInfo(f.path).absolutePath();
        if (!QDir().mkpath(folder)) {
            reportProblem(f.writeProblem, QStringLiteral("cannot create %1").arg(folder));
            return false;
        }
        error = lock.acquire(lockPath, lockWaitMs);
    }
    if (error == EWOULDBLOCK) {
        reportProblem(f.writeProblem,
                      QStringLiteral("%1 is locked by another process; new values are kept "
                                     "until it is free")
                          .arg(f.path));
        return false;
    }
    if (error != 0) {
        reportProblem(f.writeProblem,
                      QStringLiteral("cannot lock %1: %2").arg(f.path, errorText(error)));
        return false;
    }
    refresh(f);
    if (!f.usable) {
        return false;
    }
    bool changed = false;
    for (const Waiting& w : f.waiting) {
        changed = f.document.setValue(w.section, w.key, w.value) || changed;
    }
    if (changed && !replace(f, f.document.serialize())) {
        f.loaded = false; // the file still holds the old text: read it again when next needed
        return false;
    }
    f.waiting.clear();
    f.writeProblem.clear();
    return true;
}

void IniSettingsStore::retryLater() {
    if (!retry_.isActive()) {
        retry_.start(retryMs_);
    }
}

void IniSettingsStore::retry() {
    if (writeWaitingValues(0)) {
        retryMs_ = kFirstRetryMs;
        return;
    }
    retryMs_ = std::min(retryMs_ * 2, kLastRetryMs);
    retry_.start(retryMs_);
}

// Writes bytes to a new file at temporary, with the mode and owner of the file it is to
// replace (f's, when that exists), and forces its data to disk. Returns 0, or the errno of
// the failure, in which case nothing is left at temporary.
int IniSettingsStore::writeTemporary(const File& f, const QByteArray& temporary,
                                     const QByteArray& bytes) {
    const FileStamp& old = f.stamp;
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
            reportOnce(
                QStringLiteral("cannot keep the owner of %1: %2").arg(f.path, errorText(errno)));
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
        reportProblem(f.writeProblem, QStringLiteral("cannot write %1: %2; keeping the new values "
                                                     "until it can be written")
                                          .arg(f.path, errorText(error)));
        return false;
    }
    // No other writer can come between: the lock is still held.
    struct stat st {};
    f.stamp = ::stat(path.constData(), &st) == 0 ? FileStamp::of(st) : FileStamp{};
    return true;
}

// Reports a problem once while it lasts: slot holds the one last reported, and is cleared
// when the problem is over.
void IniSettingsStore::reportProblem(QString& slot, const QString& problem) {
    if (slot != problem) {
        slot = problem;
        report_(problem);
    }
}

void IniSettingsStore::reportOnce(const QString& message) {
    if (!reported_.contains(message)) {
        reported_.insert(message);
        report_(message);
    }
}

} // namespace tarvik
