#pragma once

#include "core/platform/SingleInstance.h"

#include <QString>

namespace tarvik {

// An exclusive flock on a file in the user's runtime folder, held while the program runs. The
// kernel lets go of it when the holder ends, however it ends, so what the file holds never
// matters: an empty or damaged file left behind blocks nobody.
class FlockSingleInstance final : public SingleInstance {
public:
    // An empty path: there is no folder to hold the lock; claim() says so.
    explicit FlockSingleInstance(QString lockPath = defaultLockPath());
    ~FlockSingleInstance() override;
    FlockSingleInstance(const FlockSingleInstance&) = delete;
    FlockSingleInstance& operator=(const FlockSingleInstance&) = delete;

    Claim claim() override;
    QString problem() const override { return problem_; }

    // tarvik.lock in $XDG_RUNTIME_DIR, else in runtime-<user> in the temporary folder, each
    // only when it is a real folder owned by this user that nobody else may enter (mode 700;
    // the second is made so when missing). Empty when neither is: in a folder others can
    // write, another user could plant a link or a file of theirs that keeps the lock from
    // being taken.
    static QString defaultLockPath();

private:
    QString path_;
    QString problem_;
    int fd_ = -1;
};

} // namespace tarvik
