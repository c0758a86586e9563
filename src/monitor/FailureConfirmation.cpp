#include "monitor/FailureConfirmation.h"

#include "core/MonSettings.h"

namespace tarvik {

FailureConfirmation::FailureConfirmation(SettingsStore& store, QString key, ProblemReport report)
    : store_(store), key_(std::move(key)), report_(std::move(report)) {}

std::optional<int> FailureConfirmation::Read(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return 1;
    }
    bool number = false;
    const int value = trimmed.toInt(&number, 10);
    if (!number || trimmed.startsWith(u'+') || value < 1 || value > kMostFailures) {
        return std::nullopt;
    }
    return value;
}

int FailureConfirmation::failuresBeforeAlarm() {
    const QString text = GetMonSetting(store_, key_);
    const std::optional<int> value = Read(text);
    if (value) {
        reportedValue_.clear();
        return *value;
    }
    if (text != reportedValue_) {
        reportedValue_ = text;
        report_(QStringLiteral("The setting %1=%2 is not a whole number from 1 to %3, so every "
                               "failure is reported.")
                    .arg(key_, text)
                    .arg(kMostFailures));
    }
    return 1;
}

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
    if (run.failures < 2) {
        return std::nullopt;
    }
    return run.since;
}

} // namespace tarvik
