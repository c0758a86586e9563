#pragma once

#include "core/NumberSetting.h"
#include "core/NumberText.h"

#include <QDateTime>
#include <QString>
#include <array>
#include <optional>

namespace tarvik {

// "Failures before alarm" of one kind of entry: a failure is reported (label, log, alarm,
// warning) only at the entry's Nth failed check in a row; the first success ends the run. N
// comes from a setting of section Mon and is read at every check, so a change takes effect
// at once; without the setting it is 1 and every failure is reported. A run belongs to the
// entry checked: when another target takes the slot (an edit, a removal that moved entries
// down), its run starts afresh.
class FailureConfirmation final {
public:
    static constexpr int kMostFailures = 99;

    // report: told once of each bad value the setting takes.
    FailureConfirmation(SettingsStore& store, const NumberSetting& setting, ProblemReport report);

    // A failed check of the target in the slot at that moment: whether it is to be reported.
    bool failed(int slot, const QString& target, const QDateTime& at);
    void succeeded(int slot);
    // The first failure of a reported run that began before the check that reported it;
    // nothing for a run of one.
    std::optional<QDateTime> earlierStart(int slot) const;

    // The setting as it stands: 1 when absent, and when not a whole number from 1 to
    // kMostFailures (said once).
    int failuresBeforeAlarm() { return setting_.value(); }

private:
    struct Run {
        QString target;
        int failures = 0;
        QDateTime since;
    };

    NumberSettingReader setting_;
    std::array<Run, kMaxEntries> runs_;
};

} // namespace tarvik
