/*
 * Passes rounds of checks to the writer and brings its notices back to this object's thread. The
 * writer's callback just adds to a list under a mutex and posts a call to tellNotices(), while
 * flush() and stop() empty the list directly.
 */
#include "history/HistoryRecorder.h"

namespace tarvik {

HistoryRecorder::HistoryRecorder(const QString& path, ProblemReport logLine,
                                 ProblemReport standardError, HistoryWriterSettings settings,
                                 QObject* parent)
    : QObject(parent), logLine_(std::move(logLine)), standardError_(std::move(standardError)) {
    writer_ = std::make_unique<HistoryWriter>(path, settings, [this](const QString& notice) {
        {
            const std::lock_guard lock(noticesMutex_);
            notices_ << notice;
        }
        // Dropped with this object if it goes first; stop() says what is left.
        QMetaObject::invokeMethod(this, &HistoryRecorder::tellNotices, Qt::QueuedConnection);
    });
}

HistoryRecorder::~HistoryRecorder() {
    stop();
}

void HistoryRecorder::record(const CheckRound& round) {
    // The keeping is read here, before the handover, so the settings are not touched from the
    // writer's thread.
    writer_->hand(round, keeping_ ? keeping_() : HistoryKeeping{});
}

void HistoryRecorder::flush() {
    writer_->flush();
    tellNotices();
}

void HistoryRecorder::stop() {
    writer_->stop();
    tellNotices();
}

void HistoryRecorder::tellNotices() {
    QStringList notices;
    {
        // Taken out under the lock but told outside it, so a slow report does not hold up the
        // writer. A posted call that finds the list already emptied does nothing.
        const std::lock_guard lock(noticesMutex_);
        notices.swap(notices_);
    }
    for (const QString& notice : notices) {
        if (standardError_) {
            standardError_(notice);
        }
        if (logLine_) {
            logLine_(notice);
        }
    }
}

} // namespace tarvik
