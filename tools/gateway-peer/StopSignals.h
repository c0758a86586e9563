#pragma once

#include <QSocketNotifier>
#include <memory>

namespace tarvik {

// While it lives, SIGTERM and SIGINT end the event loop instead of the process, so that the
// program ends as a return from main does: its objects go, and what they hold is saved. The
// handler only writes to a pipe that the event loop reads.
class StopSignals final {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // False when the signals could not be taken over; they then end the process as before.
    bool installed() const { return notifier_ != nullptr; }

private:
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace tarvik
