#pragma once

#include "ReplayGuard.h"
#include "ReplayRecordFile.h"

#include <QTimer>
#include <functional>
#include <optional>

namespace tarvik {

class PeerClock;

// The replay guard, kept in a file across restarts once told which one. Each answer is
// written at once, except that under a flood the file is written at most once a second; what
// waits is written when the object goes. A file that cannot be read or written is said once
// and the peer goes on without it.
class PersistentReplays final {
public:
    static constexpr qint64 kWriteEveryMs = 1000;
    using Say = std::function<void(const QString&)>;

    PersistentReplays(const PeerClock& clock, Say say);
    ~PersistentReplays();
    PersistentReplays(const PersistentReplays&) = delete;
    PersistentReplays& operator=(const PersistentReplays&) = delete;

    // Takes the file's record into the guard, for what remains of each refusal after the time
    // that has passed since it was written, and keeps the record there from now on.
    void keepIn(const QString& path);

    bool seen(quint8 keyHigh, quint8 keyLow, int slot) const;
    void answered(quint8 keyHigh, quint8 keyLow, int slot);

    // Writes the record now, if anything waits to be written.
    void save();

private:
    const PeerClock& clock_;
    Say say_;
    ReplayGuard guard_;
    std::optional<ReplayRecordFile> file_;
    QTimer later_;
    bool waiting_ = false;
    std::optional<qint64> writtenMs_;
    bool failing_ = false; // said once, until a write succeeds again
};

} // namespace tarvik
