/*
 * Turns the day counts of the two settings into milliseconds, the unit pruning subtracts from the
 * clock: 14 days become 1,209,600,000.
 */
#include "history/HistoryKeeping.h"

namespace tarvik {

HistoryKeepingReader::HistoryKeepingReader(SettingsStore& store, ProblemReport report)
    : raw_(store, Setting::HistoryRawDays, report),
      summary_(store, Setting::HistorySummaryDays, report) {}

HistoryKeeping HistoryKeepingReader::read() {
    return {raw_.value() * HistoryDatabase::kDayMs, summary_.value() * HistoryDatabase::kDayMs};
}

} // namespace tarvik
