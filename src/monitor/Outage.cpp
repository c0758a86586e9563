#include "monitor/Outage.h"

#include "core/AppTitle.h"
#include "core/DateTimeText.h"
#include "core/DurationText.h"
#include "core/EntryKeys.h"
#include "core/MonSettings.h"
#include "core/NumberSetting.h"
#include "core/Services.h"

namespace tarvik {
namespace {

// On unless the operator has switched them off; anything unrecognised leaves them on, since
// a missed failure costs more than an unwanted notice.
bool NotificationsOn(SettingsStore& store) {
    return ReadSwitch(GetMonSetting(store, MonKey::Notify)).value_or(true);
}

// Names the entry for the notifier, so that each entry keeps one notification on screen.
QString EntryOf(const OutageFields& fields, int slot) {
    const QString kind =
        fields.name == ServerField::MName ? QStringLiteral("web ") : QStringLiteral("gateway ");
    return kind + QString::number(slot);
}

} // namespace

QString RecordFailure(const Services& services, const OutageFields& fields, int slot,
                      const QString& checkField, const std::optional<QDateTime>& outageStart,
                      bool notify) {
    SettingsStore& store = services.store;
    // The failure and the outage it starts are one moment, also when the writes between
    // them cross into the next second.
    const QString failed = DateTimeText(services.clock.now());
    const QString failKey = SlotKey(fields.lastFail, slot);
    SaveMonSetting(store, failKey, failed);
    if (!checkField.isEmpty()) {
        SaveMonSetting(store, SlotKey(checkField, slot), DateTimeText(services.clock.now()));
    }
    const QString downKey = SlotKey(fields.downSince, slot);
    if (!ParseDateTimeText(GetMonSetting(store, downKey))) {
        SaveMonSetting(store, downKey, outageStart ? DateTimeText(*outageStart) : failed);
    }
    if (!notify) {
        return StoredWarning(services, fields, slot);
    }
    return WarnOfFailure(services, fields, slot);
}

QString StoredWarning(const Services& services, const OutageFields& fields, int slot) {
    SettingsStore& store = services.store;
    return WarningSentence(GetMonSetting(store, SlotKey(fields.name, slot)),
                           GetMonSetting(store, SlotKey(fields.lastFail, slot)),
                           GetMonSetting(store, SlotKey(fields.downSince, slot)),
                           services.clock.now());
}

QString WarnOfFailure(const Services& services, const OutageFields& fields, int slot) {
    const QString sentence = StoredWarning(services, fields, slot);
    if (NotificationsOn(services.store)) {
        services.notifier.notify(EntryOf(fields, slot), ApplicationTitle(), sentence);
    }
    return sentence;
}

void EndOutage(const Services& services, const OutageFields& fields, int slot) {
    SaveMonSetting(services.store, SlotKey(fields.downSince, slot), QString());
}

} // namespace tarvik
