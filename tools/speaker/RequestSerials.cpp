/*
 * Counts the serials skipped since the last one taken: after 5, serial 8 gives 2 missed, and a
 * lower serial 3 also gives 2.
 */
#include "RequestSerials.h"

namespace tarvik {

std::optional<RequestSerials::Request> RequestSerials::take(std::optional<quint64> serial) {
    if (!serial || *serial == last_) {
        return std::nullopt;
    }
    // A file started afresh counted from 0.
    const quint64 from = *serial > last_ ? last_ : 0;
    const quint64 missed = *serial > from ? *serial - from - 1 : 0;
    last_ = *serial;
    return Request{*serial, missed};
}

} // namespace tarvik
