/*
 * Rounds pass from the threads that hand them over to one writer thread through a bounded queue
 * guarded by mutex_, and that thread alone opens, writes, prunes and closes the store. hand()
 * queues a round, run() takes it out and gives it to write(), which records it and then prunes
 * when that is due. The counters handed_ and done_ let flush() wait without looking into the
 * queue. A failed opening, recording or pruning goes through failed(), which starts a retry period
 * in which write() drops rounds without touching the file.
 */
#include "history/HistoryWriter.h"

#include "history/HistoryDatabase.h"

#include <cstdlib>

namespace tarvik {
namespace {

QString RetryText(std::chrono::milliseconds after) {
    using namespace std::chrono;
    if (after <= milliseconds::zero()) {
        return QStringLiteral("trying again at the next round");
    }
    // Only whole minutes are told as minutes: 300000 ms gives "5 minutes", while 90000 ms falls
    // through to "90 s".
    if (after >= minutes(1) && after % minutes(1) == milliseconds::zero()) {
        const auto count = duration_cast<minutes>(after).count();
        return QStringLiteral("trying again at the next round after %1 minute%2")
            .arg(count)
            .arg(count == 1 ? "" : "s");
    }
    // Rounds up, so that 1 ms reads as 1 s and not 0 s, and 1500 ms as 2 s.
    const auto count = duration_cast<seconds>(after + seconds(1) - milliseconds(1)).count();
    return QStringLiteral("trying again at the next round after %1 s").arg(count);
}

// The round's latest time, which decides when pruning is due.
std::optional<QDateTime> RoundTime(const CheckRound& round) {
    std::optional<QDateTime> latest;
    for (const CheckOutcome& outcome : round) {
        if (outcome.at.isValid() && (!latest || outcome.at > *latest)) {
            latest = outcome.at;
        }
    }
    // Empty when the round has no outcome with a valid time; pruneIfDue() then leaves pruning to a
    // later round.
    return latest;
}

} // namespace

HistoryWriter::HistoryWriter(QString path, HistoryWriterSettings settings, Notice notice)
    : store_(std::move(path), settings.lockWaitMs), settings_(settings),
      notice_(std::move(notice)) {
    // Started in the body, once every other member is initialised, because run() uses the store,
    // the queue and the notice straight away.
    thread_ = std::thread(&HistoryWriter::run, this);
}

HistoryWriter::~HistoryWriter() {
    stop();
}

void HistoryWriter::hand(CheckRound round, HistoryKeeping keeping) {
    {
        const std::lock_guard lock(mutex_);
        if (stopping_) {
            return;
        }
        if (waiting_.size() >= settings_.mostWaitingRounds) {
            // The dropped round counts as done, since the writer will never see it and flush()
            // would otherwise wait for it forever.
            waiting_.pop_front();
            ++overflowed_;
            ++done_;
        }
        waiting_.push_back({std::move(round), keeping});
        ++handed_;
    }
    roundsWaiting_.notify_one();
}

void HistoryWriter::flush() {
    std::unique_lock lock(mutex_);
    // Taken once, so that rounds handed over during the wait do not prolong it.
    const quint64 target = handed_;
    roundsDone_.wait(lock, [&] { return done_ >= target; });
}

void HistoryWriter::stop() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    roundsWaiting_.notify_one();
    // Lets the destructor call stop() again after an explicit stop().
    if (thread_.joinable()) {
        thread_.join();
    }
}

void HistoryWriter::run() {
    // Opened at once, so that a damaged or unwritable file is found before the first round.
    const HistoryFault opening = store_.open();
    tellMovedAside();
    if (opening) {
        failed(opening);
    }
    {
        const std::lock_guard lock(mutex_);
        ++done_;
    }
    roundsDone_.notify_all();
    for (;;) {
        Waiting round;
        quint64 overflowed = 0;
        {
            std::unique_lock lock(mutex_);
            roundsWaiting_.wait(lock, [&] { return !waiting_.empty() || stopping_; });
            // Being told to stop does not end the loop while rounds wait; it ends when the thread
            // wakes and finds nothing left.
            if (waiting_.empty()) {
                break;
            }
            round = std::move(waiting_.front());
            waiting_.pop_front();
            overflowed = std::exchange(overflowed_, 0);
        }
        // While writing fails, the overflow is only added to notRecorded_ and told with the notice
        // of recovery.
        if (overflowed > 0 && !failing_) {
            notice_(QStringLiteral("%1 rounds of checks were not recorded: writing them fell "
                                   "behind (%2)")
                        .arg(overflowed)
                        .arg(store_.path()));
        }
        notRecorded_ += overflowed;
        // Runs without the mutex, so that a slow disk or a lock wait does not hold up hand().
        write(round);
        {
            const std::lock_guard lock(mutex_);
            ++done_;
        }
        roundsDone_.notify_all();
    }
    store_.close();
}

void HistoryWriter::write(const Waiting& waiting) {
    // The steady clock keeps the retry time right when the wall clock is changed.
    if (failing_ && std::chrono::steady_clock::now() < retryAt_) {
        ++notRecorded_;
        return;
    }
    const HistoryFault fault = store_.record(waiting.round);
    tellMovedAside();
    if (fault) {
        ++notRecorded_;
        failed(fault);
        return;
    }
    // The count can be 0, because a failed prune also sets failing_ although its round was
    // recorded.
    if (failing_) {
        failing_ = false;
        notice_(QStringLiteral("history is being recorded again (%1); %2 rounds of checks in "
                               "between were not recorded")
                    .arg(store_.path())
                    .arg(notRecorded_));
    }
    notRecorded_ = 0;
    pruneIfDue(waiting);
}

void HistoryWriter::pruneIfDue(const Waiting& waiting) {
    const std::optional<QDateTime> now = RoundTime(waiting.round);
    if (!now) {
        return;
    }
    const qint64 nowMs = now->toMSecsSinceEpoch();
    // Also when the clock went back by more than a day, and at once when the keeping was
    // changed.
    if (lastPruneMs_ && std::llabs(nowMs - *lastPruneMs_) < HistoryDatabase::kDayMs &&
        waiting.keeping == lastPruneKeeping_) {
        return;
    }
    const HistoryFault fault = store_.prune(*now, waiting.keeping);
    tellMovedAside();
    if (fault) {
        failed(fault);
        return;
    }
    // Remembered only after success, so a failed prune is tried again with the next round that
    // gets recorded.
    lastPruneMs_ = nowMs;
    lastPruneKeeping_ = waiting.keeping;
}

void HistoryWriter::failed(const HistoryFault& fault) {
    // Each failure moves the retry time on, but only the first of a series is told.
    retryAt_ = std::chrono::steady_clock::now() + settings_.retryAfter;
    if (failing_) {
        return;
    }
    failing_ = true;
    notice_(QStringLiteral("history is not being recorded: %1 (%2); %3")
                .arg(fault.why, store_.path(), RetryText(settings_.retryAfter)));
}

void HistoryWriter::tellMovedAside() {
    for (const HistoryStore::MovedAside& moved : store_.takeMovedAside()) {
        notice_(QStringLiteral("the history database was damaged (%1); it was moved to %2 and "
                               "a new one started")
                    .arg(moved.why, moved.to));
    }
}

} // namespace tarvik
