/*
 * Tells whether another instance runs by trying for a lock file once, without waiting. A lock that
 * was won stays in lock_, so later calls answer false at once.
 */
#include "core/platform/LockFileSingleInstance.h"

#include <QDir>
#include <unistd.h>

namespace tarvik {

LockFileSingleInstance::LockFileSingleInstance(QString lockPath) : path_(std::move(lockPath)) {}

QString LockFileSingleInstance::defaultLockPath() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists()) {
        return runtime + QStringLiteral("/tarvik.lock");
    }
    // The user id keeps users apart in the shared temporary folder.
    return QDir::tempPath() + QStringLiteral("/tarvik-%1.lock").arg(::getuid());
}

bool LockFileSingleInstance::otherInstanceRunning() {
    if (lock_) {
        return false;
    }
    auto lock = std::make_unique<QLockFile>(path_);
    lock->setStaleLockTime(0); // only a dead holder makes the lock stale
    if (!lock->tryLock(0)) {
        // Other failures, such as a missing permission, answer false; lock_ stays empty, so the
        // next call tries again.
        return lock->error() == QLockFile::LockFailedError;
    }
    lock_ = std::move(lock);
    return false;
}

} // namespace tarvik
