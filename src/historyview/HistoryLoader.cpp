/*
 * Runs history reads and exports one at a time on a worker thread and reports each result by a
 * signal on the loader's own thread. Calls just note what is wanted; startNext picks the next job
 * when none is running: exports first, then the entries, then the chart read. Each finished job
 * calls startNext again, so waiting work follows by itself.
 */
#include "historyview/HistoryLoader.h"

namespace tarvik {

HistoryLoader::HistoryLoader(HistorySource& source, QObject* parent)
    : QObject(parent), source_(source) {
    // One thread, so that the source is never used by two jobs at once.
    worker_.setMaxThreadCount(1);
}

HistoryLoader::~HistoryLoader() {
    // The source outlives the window; the result the call posts to this object is discarded
    // with it.
    worker_.waitForDone();
}

void HistoryLoader::readEntries() {
    // The state before the change lets noteReading signal real changes alone.
    const bool was = reading();
    entriesWanted_ = true;
    noteReading(was);
    startNext();
}

void HistoryLoader::read(const HistoryRequest& request) {
    const bool was = reading();
    // Replaces a request still waiting, so of several quick ones just the newest is read. Exports
    // queue up instead, and none is dropped.
    wanted_ = request;
    noteReading(was);
    startNext();
}

void HistoryLoader::exportSpan(const ExportFunction& exporter, const QString& path,
                               const QDateTime& since, const QDateTime& until) {
    exports_.push_back({exporter, path, since, until});
    startNext();
}

void HistoryLoader::startNext() {
    if (running_) {
        return;
    }
    // The worker gets its own copies of everything it reads and the source, nothing else.
    HistorySource* source = &source_;
    if (!exports_.empty()) {
        Export job = std::move(exports_.front());
        exports_.pop_front();
        run(
            [this, job] {
                const QString error = job.exporter(job.path, job.since, job.until);
                return [this, path = job.path, error] { Q_EMIT exported(path, error); };
            },
            false);
    } else if (entriesWanted_) {
        // Cleared before the job starts, so that a call made while it runs asks for another read.
        entriesWanted_ = false;
        run(
            [this, source] {
                std::vector<HistoryEntry> entries = source->entries();
                const QString problem = source->problem();
                return [this, entries = std::move(entries), problem] {
                    Q_EMIT entriesRead(entries, problem);
                };
            },
            true);
    } else if (wanted_) {
        const HistoryRequest request = *wanted_;
        wanted_.reset();
        run(
            [this, source, request] {
                EntryHistory history = source->load(request.entryId, request.span, request.now);
                const QString problem = source->problem();
                ChartSeries series =
                    MakeChartSeries(request.span, request.now.addSecs(-SpanSeconds(request.span)),
                                    request.now, std::move(history.points), history.outages);
                // The points now live in the series; clearing leaves the moved-from vector in a
                // known, empty state.
                history.points.clear();
                return [this, request, history = std::move(history), series = std::move(series),
                        problem] { Q_EMIT historyRead(request, history, series, problem); };
            },
            true);
    }
}

void HistoryLoader::run(Job job, bool isRead) {
    running_ = true;
    runningRead_ = isRead;
    worker_.start([this, job = std::move(job)] {
        // The job does its slow work here on the worker and returns a closure, which emits the
        // signal later on the loader's thread.
        std::function<void()> deliver = job();
        QMetaObject::invokeMethod(
            this,
            [this, deliver = std::move(deliver)] {
                // The flags are cleared before delivery, so a slot that asks for more can start it
                // at once. noteReading comes last, so that a read already waiting follows without
                // a stop and start being signalled in between.
                const bool was = reading();
                running_ = false;
                runningRead_ = false;
                deliver();
                startNext();
                noteReading(was);
            },
            Qt::QueuedConnection);
    });
}

void HistoryLoader::noteReading(bool wasReading) {
    if (reading() != wasReading) {
        Q_EMIT readingChanged(reading());
    }
}

} // namespace tarvik
