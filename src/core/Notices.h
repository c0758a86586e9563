#pragma once

#include "core/EntryKeys.h"
#include "core/ProblemReport.h"

#include <QString>
#include <QStringView>
#include <optional>

namespace tarvik {

struct Services;

// Raised by one with each sentence stored in SayThis, so that a listener can tell a repeated
// sentence from no new request. Section Speech, beside SayThis.
inline const QString kSayThisSerialKey = QStringLiteral("SayThisSerial");

// A stored request serial: plain decimal digits, blanks around them allowed. Anything else,
// empty text included, is no serial.
std::optional<quint64> ReadSpeechSerial(QStringView text);

// Hands a sentence to the outside speech program through the SayThis value, while the
// speech switch is on, and raises SayThisSerial once the sentence is stored.
void Speak(const Services& services, const QString& sentence);

// Shows the sentence as the entry's desktop notification, titled with the application's
// title, unless the Notify setting switches those off.
void NotifyDesktop(const Services& services, EntryKind kind, int slot, const QString& sentence);

// Appends a line to the day's log file.
void WriteLog(const Services& services, const QString& event);

// Where a setting that cannot be used is said: in the day's log and on standard error.
ProblemReport SettingsProblemReport(const Services& services);

} // namespace tarvik
