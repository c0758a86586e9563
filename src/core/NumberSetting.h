#pragma once

#include "core/ProblemReport.h"
#include "core/platform/SettingsStore.h"

#include <QString>
#include <optional>

namespace tarvik {

// A setting of section Mon that holds a whole number within bounds. Absent or blank, it has
// its default; any other text outside the bounds is a bad value, and the default is used.
struct NumberSetting {
    QString key;
    int least;
    int most;
    int absent;
    // What the default means where a bad value is ignored, for the problem's sentence.
    QString whenBad;

    // The value the text holds; nothing for a bad value.
    std::optional<int> read(const QString& text) const;
    // The sentence that tells of a bad value.
    QString problem(const QString& text) const;
};

namespace Setting {
extern const NumberSetting ServerFailuresBeforeAlarm;
extern const NumberSetting GateWayFailuresBeforeAlarm;
extern const NumberSetting CertWarningDays;
extern const NumberSetting HistoryRawDays;
extern const NumberSetting HistorySummaryDays;
} // namespace Setting

// Reads a number setting from the store each time it is asked, and tells of each bad value
// it meets once, until the setting changes.
class NumberSettingReader final {
public:
    NumberSettingReader(SettingsStore& store, const NumberSetting& setting, ProblemReport report);

    int value();

private:
    SettingsStore& store_;
    const NumberSetting& setting_;
    ProblemReport report_;
    QString reportedValue_;
};

// An on/off setting: "1", "on", "yes", "true" and "0", "off", "no", "false" in any letter case;
// blank is on. Nothing for any other text.
std::optional<bool> ReadSwitch(const QString& text);
// The sentence that tells of a switch's bad value, and what is done instead.
QString SwitchProblem(const QString& key, const QString& text, const QString& whenBad);

// Whether speech is on when the program starts (SpeechAtStart; on unless switched off). A bad
// value is told and speech is on.
bool SpeechAtStart(SettingsStore& store, const ProblemReport& report);

} // namespace tarvik
