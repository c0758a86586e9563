#pragma once

#include <QtGlobal>
#include <optional>

namespace tarvik {

// Tells new speech requests from the serials read in the settings file. Any serial other
// than the last one taken is a new request, a lower one too: the monitor counts on from
// whatever the file holds, so a lower serial means the file was started afresh. No serial
// (absent or damaged) is no request.
class RequestSerials final {
public:
    struct Request {
        quint64 serial = 0;
        // Requests between the last one taken and this one, whose sentences were replaced
        // before they could be read.
        quint64 missed = 0;
    };

    // The serial that stands for what was requested before the watch began.
    explicit RequestSerials(quint64 baseline = 0) : last_(baseline) {}

    std::optional<Request> take(std::optional<quint64> serial);

private:
    quint64 last_;
};

} // namespace tarvik
