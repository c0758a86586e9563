#include "core/platform/FlockSingleInstance.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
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
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists()) {
        return runtime + QStringLiteral("/tarvik.lock");
    }
    return QDir::tempPath() + QStringLiteral("/tarvik-%1.lock").arg(::getuid());
}

SingleInstance::Claim FlockSingleInstance::claim() {
    if (fd_ >= 0) {
        return Claim::Acquired;
    }
    // O_NOFOLLOW: in a shared temporary folder another user could plant a link.
    const int fd = ::open(QFile::encodeName(path_).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        problem_ = QStringLiteral("cannot open the lock file %1: %2")
                       .arg(path_, QString::fromLocal8Bit(std::strerror(errno)));
        return Claim::Unavailable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) {
            return Claim::OtherInstance;
        }
        problem_ = QStringLiteral("cannot lock %1: %2")
                       .arg(path_, QString::fromLocal8Bit(std::strerror(error)));
        return Claim::Unavailable;
    }
    fd_ = fd;
    return Claim::Acquired;
}

} // namespace tarvik
