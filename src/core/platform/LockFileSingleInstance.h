#pragma once

#include "core/platform/SingleInstance.h"

#include <QLockFile>
#include <QString>
#include <memory>

namespace tarvik {

// A lock file in $XDG_RUNTIME_DIR (else the temporary folder), held while the program runs.
// A lock left by a program that died is taken over.
class LockFileSingleInstance final : public SingleInstance {
public:
    explicit LockFileSingleInstance(QString lockPath = defaultLockPath());
    bool otherInstanceRunning() override;

    static QString defaultLockPath();

private:
    QString path_;
    std::unique_ptr<QLockFile> lock_;
};

} // namespace tarvik
