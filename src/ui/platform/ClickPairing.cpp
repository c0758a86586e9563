/*
 * Remembers an unpaired click's time: at interval 400, clicks at 0, 300 and 500 give false, true,
 * false.
 */
#include "ui/platform/ClickPairing.h"

namespace tarvik {

bool ClickPairing::click(qint64 atMs, int intervalMs) {
    if (first_ && atMs - *first_ <= intervalMs) {
        first_.reset();
        return true;
    }
    first_ = atMs;
    return false;
}

} // namespace tarvik
