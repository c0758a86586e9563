#pragma once

#include "core/platform/SingleInstance.h"

#include <QString>

namespace tarvik {

// An exclusive flock on a file in $XDG_RUNTIME_DIR (else the temporary folder), held while
// the program runs. The kernel lets go of it when the holder ends, however it ends, so what
// the file holds never matters: an empty or damaged file left behind blocks nobody.
class FlockSingleInstance final : public SingleInstance {
public:
    explicit FlockSingleInstance(QString lockPath = defaultLockPath());
    ~FlockSingleInstance() override;
    FlockSingleInstance(const FlockSingleInstance&) = delete;
    FlockSingleInstance& operator=(const FlockSingleInstance&) = delete;

    Claim claim() override;
    QString problem() const override { return problem_; }

    static QString defaultLockPath();

private:
    QString path_;
    QString problem_;
    int fd_ = -1;
};

} // namespace tarvik
