#pragma once

#include "history/HistorySource.h"

#include <QDateTime>
#include <QThread>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace tarvik::test {

// A history that answers from fixed data and records every call with the thread it ran on.
// Held, a call waits until it is let go, so that a test sees the window while it reads.
class FakeHistorySource final : public HistorySource {
public:
    struct Call {
        // Empty for entries(), else the entry and span loaded.
        std::optional<qint64> entryId;
        HistorySpan span = HistorySpan::Day;
        QDateTime now;
        QThread* thread = nullptr;
    };

    std::vector<HistoryEntry> entries() override {
        std::unique_lock lock(mutex_);
        calls_.push_back({std::nullopt, HistorySpan::Day, {}, QThread::currentThread()});
        waitWhileHeld(lock);
        return entryList_;
    }

    EntryHistory load(qint64 entryId, HistorySpan span, const QDateTime& now) override {
        std::unique_lock lock(mutex_);
        calls_.push_back({entryId, span, now, QThread::currentThread()});
        waitWhileHeld(lock);
        return history_ ? history_(entryId, span, now) : EntryHistory{};
    }

    QString problem() const override {
        std::lock_guard lock(mutex_);
        return problem_;
    }

    void setEntries(std::vector<HistoryEntry> entries) {
        std::lock_guard lock(mutex_);
        entryList_ = std::move(entries);
    }
    // Makes the history of an entry over a span ending at now; called on the reading thread.
    void setHistory(std::function<EntryHistory(qint64, HistorySpan, const QDateTime&)> history) {
        std::lock_guard lock(mutex_);
        history_ = std::move(history);
    }
    void setProblem(const QString& problem) {
        std::lock_guard lock(mutex_);
        problem_ = problem;
    }

    // From now on each call waits until release() lets one go.
    void hold() {
        std::lock_guard lock(mutex_);
        held_ = true;
    }
    // Lets the waiting call, or the next one, go; held calls after it wait again.
    void release() {
        std::lock_guard lock(mutex_);
        ++releases_;
        changed_.notify_all();
    }
    // Lets every call go from now on.
    void releaseAll() {
        std::lock_guard lock(mutex_);
        held_ = false;
        changed_.notify_all();
    }
    int waiting() const {
        std::lock_guard lock(mutex_);
        return waiting_;
    }

    std::vector<Call> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    // The loads only, as (entry, span) pairs.
    std::vector<std::pair<qint64, HistorySpan>> loads() const {
        std::vector<std::pair<qint64, HistorySpan>> loads;
        for (const Call& call : calls()) {
            if (call.entryId) {
                loads.emplace_back(*call.entryId, call.span);
            }
        }
        return loads;
    }
    int entryReads() const {
        int count = 0;
        for (const Call& call : calls()) {
            count += call.entryId ? 0 : 1;
        }
        return count;
    }

private:
    void waitWhileHeld(std::unique_lock<std::mutex>& lock) {
        ++waiting_;
        changed_.wait(lock, [this] { return !held_ || releases_ > 0; });
        if (held_) {
            --releases_;
        }
        --waiting_;
    }

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<HistoryEntry> entryList_;
    std::function<EntryHistory(qint64, HistorySpan, const QDateTime&)> history_;
    QString problem_;
    std::vector<Call> calls_;
    bool held_ = false;
    int releases_ = 0;
    int waiting_ = 0;
};

} // namespace tarvik::test
