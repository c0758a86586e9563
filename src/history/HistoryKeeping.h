#pragma once

#include "core/NumberSetting.h"
#include "core/ProblemReport.h"
#include "core/platform/SettingsStore.h"
#include "history/HistoryDatabase.h"

namespace tarvik {

// How long the history keeps every check, and its hourly summaries and outages.
struct HistoryKeeping {
    qint64 rawMs = HistoryDatabase::kRawKeptMs;
    qint64 summaryMs = HistoryDatabase::kSummaryKeptMs;

    bool operator==(const HistoryKeeping&) const = default;
};

// Reads the keeping from the settings (HistoryRawDays, HistorySummaryDays) each time it is
// asked, telling of each bad value once. Used on the thread that owns the store.
class HistoryKeepingReader final {
public:
    HistoryKeepingReader(SettingsStore& store, ProblemReport report);

    HistoryKeeping read();

private:
    NumberSettingReader raw_;
    NumberSettingReader summary_;
};

} // namespace tarvik
