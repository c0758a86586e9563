#include "core/Notices.h"

#include "core/AppTitle.h"
#include "core/EntryKeys.h"
#include "core/MonSettings.h"
#include "core/NumberSetting.h"
#include "core/Services.h"

#include <algorithm>

namespace tarvik {

std::optional<quint64> ReadSpeechSerial(QStringView text) {
    const QStringView digits = text.trimmed();
    if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(),
                                         [](QChar c) { return c >= u'0' && c <= u'9'; })) {
        return std::nullopt;
    }
    bool ok = false;
    const quint64 serial = digits.toULongLong(&ok);
    return ok ? std::optional(serial) : std::nullopt;
}

void Speak(const Services& services, const QString& sentence) {
    if (!services.state.speechOn) {
        return;
    }
    SettingsStore& store = services.store;
    // One write for both: a listener never reads a new sentence under the old serial, nor a
    // new serial over the old sentence.
    const quint64 serial =
        ReadSpeechSerial(store.value(kApplication, kSpeechSection, kSayThisSerialKey)).value_or(0);
    store.setValues(kApplication, kSpeechSection,
                    {{kSayThisKey, sentence}, {kSayThisSerialKey, QString::number(serial + 1)}});
}

void NotifyDesktop(const Services& services, EntryKind kind, int slot, const QString& sentence) {
    // On unless the operator has switched them off; anything unrecognised leaves them on,
    // since a missed failure costs more than an unwanted notice.
    if (!ReadSwitch(GetMonSetting(services.store, MonKey::Notify)).value_or(true)) {
        return;
    }
    // Names the entry for the notifier, so that each entry keeps one notification on screen.
    const QString entry =
        (kind == EntryKind::Server ? QStringLiteral("web ") : QStringLiteral("gateway ")) +
        QString::number(slot);
    services.notifier.notify(entry, ApplicationTitle(), sentence);
}

void WriteLog(const Services& services, const QString& event) {
    services.log.write(event);
}

ProblemReport SettingsProblemReport(const Services& services) {
    return [services, standardError =
                          StandardErrorReport(QStringLiteral("settings"))](const QString& problem) {
        WriteLog(services, problem);
        standardError(problem);
    };
}

} // namespace tarvik
