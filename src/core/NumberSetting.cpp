/*
 * Turns the text of Mon settings into bounded numbers and on/off switches, and words the complaint
 * for text that cannot be used. The parsers, NumberSetting::read() and ReadSwitch(), only tell
 * good from bad by returning nothing for bad text. Their callers here,
 * NumberSettingReader::value() and SpeechAtStart(), fetch the text, choose the fallback and
 * report.
 */
#include "core/NumberSetting.h"

#include "core/EntryKeys.h"
#include "core/MonSettings.h"

namespace tarvik {

std::optional<int> NumberSetting::read(const QString& text) const {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return absent;
    }
    bool number = false;
    const int value = trimmed.toInt(&number, 10);
    // toInt() also fails on a number too large for int, so that counts as bad. It would accept a
    // leading plus, which is refused here. With bounds 0 to 3650, "0" passes while "3651" and "+5"
    // give nothing.
    if (!number || trimmed.startsWith(u'+') || value < least || value > most) {
        return std::nullopt;
    }
    return value;
}

QString NumberSetting::problem(const QString& text) const {
    return QStringLiteral("The setting %1=%2 is not a whole number from %3 to %4, so %5.")
        .arg(key, text)
        .arg(least)
        .arg(most)
        .arg(whenBad);
}

namespace Setting {
const NumberSetting ServerFailuresBeforeAlarm{MonKey::ServerFailuresBeforeAlarm, 1, 99, 1,
                                              QStringLiteral("every failure is reported")};
const NumberSetting GateWayFailuresBeforeAlarm{MonKey::GateWayFailuresBeforeAlarm, 1, 99, 1,
                                               QStringLiteral("every failure is reported")};
// The order is key, least, most, absent, whenBad. The sentence repeats the default in words, so
// the 14 and the text must change together.
const NumberSetting CertWarningDays{MonKey::CertWarningDays, 0, 3650, 14,
                                    QStringLiteral("certificates are warned of 14 days ahead")};
const NumberSetting HistoryRawDays{MonKey::HistoryRawDays, 1, 366, 14,
                                   QStringLiteral("every check is kept 14 days")};
const NumberSetting HistorySummaryDays{MonKey::HistorySummaryDays, 1, 7300, 730,
                                       QStringLiteral("hourly summaries are kept 730 days")};
} // namespace Setting

// Store and setting are held by reference and must outlive the reader.
NumberSettingReader::NumberSettingReader(SettingsStore& store, const NumberSetting& setting,
                                         ProblemReport report)
    : store_(store), setting_(setting), report_(std::move(report)) {}

int NumberSettingReader::value() {
    const QString text = GetMonSetting(store_, setting_.key);
    if (const std::optional<int> value = setting_.read(text)) {
        // Forgetting the reported text makes a bad value that returns be told again: "abc" is
        // reported, a second "abc" is not, "5" clears it, and a later "abc" is reported anew.
        // Blank text never counts as bad, so an empty reportedValue_ can stand for nothing
        // reported.
        reportedValue_.clear();
        return *value;
    }
    if (text != reportedValue_) {
        reportedValue_ = text;
        report_(setting_.problem(text));
    }
    return setting_.absent;
}

// Nothing is returned for unknown text, so that each caller picks its own fallback.
std::optional<bool> ReadSwitch(const QString& text) {
    const QString value = text.trimmed();
    if (value.isEmpty()) {
        return true;
    }
    for (const char* on : {"1", "on", "yes", "true"}) {
        if (value.compare(QLatin1StringView(on), Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    for (const char* off : {"0", "off", "no", "false"}) {
        if (value.compare(QLatin1StringView(off), Qt::CaseInsensitive) == 0) {
            return false;
        }
    }
    return std::nullopt;
}

QString SwitchProblem(const QString& key, const QString& text, const QString& whenBad) {
    return QStringLiteral("The setting %1=%2 is not on or off (1, on, yes, true or 0, off, no, "
                          "false), so %3.")
        .arg(key, text, whenBad);
}

// Keeps no memory of what it has told, unlike NumberSettingReader: each call with a bad value
// reports again.
bool SpeechAtStart(SettingsStore& store, const ProblemReport& report) {
    const QString text = GetMonSetting(store, MonKey::SpeechAtStart);
    if (const std::optional<bool> on = ReadSwitch(text)) {
        return *on;
    }
    report(SwitchProblem(MonKey::SpeechAtStart, text, QStringLiteral("speech is on at start")));
    return true;
}

} // namespace tarvik
