/*
 * Keeps one run of consecutive failures for each slot and tells the caller when the run is long
 * enough to report. The start of that run can be asked for once the failure that extended it has
 * been counted.
 */
#include "monitor/FailureConfirmation.h"

#include <algorithm>

namespace tarvik {

FailureConfirmation::FailureConfirmation(SettingsStore& store, const NumberSetting& setting,
                                         ProblemReport report)
    : setting_(store, setting, std::move(report)) {}

bool FailureConfirmation::failed(int slot, const QString& target, const QDateTime& at) {
    if (slot < 0 || slot >= kMaxEntries) {
        return true;
    }
    Run& run = runs_[static_cast<std::size_t>(slot)];
    if (run.target != target) {
        run = Run{target, 0, {}};
    }
    if (run.failures == 0) {
        run.since = at;
    }
    // Held below the bound, so a long outage cannot overflow it.
    run.failures = std::min(run.failures + 1, kMostFailures);
    return run.failures >= failuresBeforeAlarm();
}

void FailureConfirmation::succeeded(int slot) {
    if (slot >= 0 && slot < kMaxEntries) {
        runs_[static_cast<std::size_t>(slot)].failures = 0;
    }
}

std::optional<QDateTime> FailureConfirmation::earlierStart(int slot) const {
    if (slot < 0 || slot >= kMaxEntries) {
        return std::nullopt;
    }
    const Run& run = runs_[static_cast<std::size_t>(slot)];
    // With three failures required, checks failing at 10:00, 10:01 and 10:02 are reported at the
    // third, and 10:00 is returned. A single failure has no earlier start than itself.
    if (run.failures < 2) {
        return std::nullopt;
    }
    return run.since;
}

} // namespace tarvik
