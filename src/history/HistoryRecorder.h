#pragma once

#include "core/ProblemReport.h"
#include "history/HistoryWriter.h"
#include "monitor/CheckOutcome.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <mutex>

namespace tarvik {

// Takes the monitors' rounds of checks on the event loop's thread and hands them to a writer
// thread, returning at once. What the user should be told about the history (it is not being
// recorded and why, it is recorded again, a damaged file was moved aside) is said once, on
// this object's thread: as a line for the day's log, and through the standard error report.
class HistoryRecorder final : public QObject {
    Q_OBJECT

public:
    // path: the database file, HistoryDatabase::standardPath() in the program. logLine: takes
    // each notice for the day's log.
    HistoryRecorder(const QString& path, ProblemReport logLine,
                    ProblemReport standardError = StandardErrorReport(QStringLiteral("history")),
                    HistoryWriterSettings settings = {}, QObject* parent = nullptr);
    // Stops as stop() does.
    ~HistoryRecorder() override;

    // Returns when every round recorded before the call is written or dropped, after saying
    // what the writer found meanwhile.
    void flush();
    // Writes what waits and ends the writer thread; later rounds are ignored. At exit: at
    // most one lock wait (HistoryWriterSettings::lockWaitMs) plus the rounds waiting.
    void stop();
    // Where each round's keeping is read, on this object's thread; without one, the
    // defaults.
    void setKeeping(std::function<HistoryKeeping()> keeping) { keeping_ = std::move(keeping); }

public Q_SLOTS:
    void record(const tarvik::CheckRound& round);

private:
    void tellNotices();

    ProblemReport logLine_;
    ProblemReport standardError_;
    std::function<HistoryKeeping()> keeping_;
    std::mutex noticesMutex_;
    QStringList notices_;
    // Last, so that its thread ends before anything it calls into goes.
    std::unique_ptr<HistoryWriter> writer_;
};

} // namespace tarvik
