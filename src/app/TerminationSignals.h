#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <memory>

namespace tarvik {

// Turns SIGTERM and SIGINT into a signal on the event loop's thread, where the program can end
// cleanly: the handler only writes a byte to a pipe the event loop watches. One at a time;
// the handlers stay installed for the rest of the process.
class TerminationSignals final : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // Empty when the handlers are in place, else why not.
    QString problem() const { return problem_; }

Q_SIGNALS:
    void terminationRequested(int signalNumber);

private:
    void readPipe();

    std::unique_ptr<QSocketNotifier> notifier_;
    QString problem_;
};

} // namespace tarvik
