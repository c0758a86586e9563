#pragma once

#include "history/HistorySource.h"
#include "historyview/ChartScale.h"
#include "historyview/HistoryExport.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace tarvik {

// What the window asks to see: one entry over one span ending at now.
struct HistoryRequest {
    qint64 entryId = 0;
    HistorySpan span = HistorySpan::Day;
    QDateTime now;
};

// Reads the history for the window on a thread of its own, one call at a time, and hands the
// results back on the window's thread. Only the latest read of an entry is wanted: one asked
// for while another runs waits for it and replaces any that waits already; the window drops
// a result that is no longer of its selection. Exports are never dropped; they go first when
// several wait.
class HistoryLoader final : public QObject {
    Q_OBJECT
public:
    explicit HistoryLoader(HistorySource& source, QObject* parent = nullptr);
    // Waits for a call under way; its result is dropped.
    ~HistoryLoader() override;
    HistoryLoader(const HistoryLoader&) = delete;
    HistoryLoader& operator=(const HistoryLoader&) = delete;

    void readEntries();
    void read(const HistoryRequest& request);
    void exportSpan(const ExportFunction& exporter, const QString& path, const QDateTime& since,
                    const QDateTime& until);
    // Whether a read is under way or waits.
    bool reading() const { return runningRead_ || entriesWanted_ || wanted_.has_value(); }

Q_SIGNALS:
    void entriesRead(const std::vector<HistoryEntry>& entries, const QString& problem);
    // The history but its points, which the chart's series holds, prepared on the worker.
    void historyRead(const HistoryRequest& request, const EntryHistory& history,
                     const ChartSeries& series, const QString& problem);
    void exported(const QString& path, const QString& error);
    void readingChanged(bool reading);

private:
    struct Export {
        ExportFunction exporter;
        QString path;
        QDateTime since;
        QDateTime until;
    };
    // Work for the worker thread; what it returns runs on the loader's thread afterwards.
    using Job = std::function<std::function<void()>()>;

    void startNext();
    void run(Job job, bool isRead);
    void noteReading(bool wasReading);

    HistorySource& source_;
    bool running_ = false;
    bool runningRead_ = false;
    bool entriesWanted_ = false;
    std::optional<HistoryRequest> wanted_;
    std::deque<Export> exports_;
    QThreadPool worker_;
};

} // namespace tarvik
