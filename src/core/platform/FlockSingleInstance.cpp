/*
 * Takes a non-blocking exclusive flock on a lock file and keeps the descriptor in fd_, so the lock
 * lasts until the object is destroyed. A failed claim() leaves fd_ at -1, so a later call tries
 * again from the start.
 */
#include "core/platform/FlockSingleInstance.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

namespace tarvik {

FlockSingleInstance::FlockSingleInstance(QString lockPath) : path_(std::move(lockPath)) {}

FlockSingleInstance::~FlockSingleInstance() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

QString FlockSingleInstance::defaultLockPath() {
    // Qt makes and checks both folders as the base directory rules ask of a runtime folder,
    // and warns on standard error about one it refuses.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // An empty folder stays empty; appending to it would name /tarvik.lock in the root directory.
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/tarvik.lock");
}

SingleInstance::Claim FlockSingleInstance::claim() {
    // Opening the file again would create a separate open file description, whose flock conflicts
    // with our own and would report OtherInstance.
    if (fd_ >= 0) {
        return Claim::Acquired;
    }
    if (path_.isEmpty()) {
        // Rebuilt only for the message; the numeric user id stands in when the user has no passwd
        // entry.
        const passwd* user = ::getpwuid(::geteuid());
        const QString fallback =
            QDir::tempPath() + QStringLiteral("/runtime-") +
            (user != nullptr ? QFile::decodeName(user->pw_name) : QString::number(::geteuid()));
        problem_ = QStringLiteral("no folder of yours alone to hold the lock file: "
                                  "XDG_RUNTIME_DIR names none that is usable, and %1 is not yours "
                                  "alone (it must be a folder of yours with mode 700, not a link)")
                       .arg(fallback);
        return Claim::Unavailable;
    }
    // O_NOFOLLOW: a link is never followed, wherever it came from.
    const int fd = ::open(QFile::encodeName(path_).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        problem_ = QStringLiteral("cannot open the lock file %1: %2")
                       .arg(path_, QString::fromLocal8Bit(std::strerror(errno)));
        return Claim::Unavailable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, since close() may overwrite errno.
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) {
            return Claim::OtherInstance;
        }
        problem_ = QStringLiteral("cannot lock %1: %2")
                       .arg(path_, QString::fromLocal8Bit(std::strerror(error)));
        return Claim::Unavailable;
    }
    // Stored only once locked, so a non-negative fd_ means the lock is held.
    fd_ = fd;
    return Claim::Acquired;
}

} // namespace tarvik
