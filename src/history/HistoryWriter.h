#pragma once

#include "history/HistoryStore.h"
#include "monitor/CheckOutcome.h"

#include <QString>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace tarvik {

struct HistoryWriterSettings {
    // After a failure, rounds are dropped until the first round this long after it, which
    // tries again.
    std::chrono::milliseconds retryAfter = std::chrono::minutes(5);
    // How long a write waits for another program's lock before it counts as failed.
    int lockWaitMs = 2000;
    // Rounds waiting to be written beyond which the oldest is dropped.
    std::size_t mostWaitingRounds = 64;
};

// Writes rounds of checks into the history database on a thread of its own, with its own
// connection, so that whoever hands a round over waits for nothing but a short lock. Prunes
// once a day of the rounds' own time. When writing fails, says so once, drops rounds until
// the retry time and says once more when writing works again.
class HistoryWriter final {
public:
    // Called on the writer's thread with each thing the user should be told.
    using Notice = std::function<void(const QString& notice)>;

    HistoryWriter(QString path, HistoryWriterSettings settings, Notice notice);
    // Stops, after writing what waits.
    ~HistoryWriter();
    HistoryWriter(const HistoryWriter&) = delete;
    HistoryWriter& operator=(const HistoryWriter&) = delete;

    // Queues the round and returns; ignored once stopped. The keeping goes with the round, so
    // that the writer's thread never reads the settings.
    void hand(CheckRound round, HistoryKeeping keeping = {});
    // Returns when the file was opened (or found unusable) and every round handed over
    // before the call is written or dropped.
    void flush();
    // Writes what waits, then ends the thread. Rounds handed over later are ignored.
    void stop();

private:
    void run();
    struct Waiting {
        CheckRound round;
        HistoryKeeping keeping;
    };

    void write(const Waiting& waiting);
    void pruneIfDue(const Waiting& waiting);
    void failed(const HistoryFault& fault);
    void tellMovedAside();

    HistoryStore store_;
    const HistoryWriterSettings settings_;
    const Notice notice_;

    std::mutex mutex_;
    std::condition_variable roundsWaiting_;
    std::condition_variable roundsDone_;
    std::deque<Waiting> waiting_;
    // Rounds handed over, and of those the ones written or dropped. The opening of the file
    // counts as one, so that flush() waits for it too.
    quint64 handed_ = 1;
    quint64 done_ = 0;
    // Rounds dropped from a full queue since the writer last looked.
    quint64 overflowed_ = 0;
    bool stopping_ = false;

    // The writer thread's own.
    bool failing_ = false;
    std::chrono::steady_clock::time_point retryAt_;
    quint64 notRecorded_ = 0;
    std::optional<qint64> lastPruneMs_;
    HistoryKeeping lastPruneKeeping_;

    std::thread thread_;
};

} // namespace tarvik
