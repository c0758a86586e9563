/*
 * Keeps a slot's outage in the settings store and builds its warning from there. A failure writes
 * its times first and then reads them back for the sentence, so the order of these steps matters.
 * The outage lasts until an answer empties its stored start.
 */
#include "monitor/Outage.h"

#include "core/DateTimeText.h"
#include "core/DurationText.h"
#include "core/EntryKeys.h"
#include "core/MonSettings.h"
#include "core/Notices.h"
#include "core/Services.h"

namespace tarvik {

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
    // An outage that began at 10:00 keeps that start when a check fails again at 10:03; only the
    // last failure moves on.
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
    // The entry kind is told from the name field alone: whatever is not the server's name field
    // counts as a gateway.
    NotifyDesktop(services,
                  fields.name == ServerField::MName ? EntryKind::Server : EntryKind::Gateway, slot,
                  sentence);
    return sentence;
}

void EndOutage(const Services& services, const OutageFields& fields, int slot) {
    // Empty text is no date-time, so the next recorded failure starts a new outage.
    SaveMonSetting(services.store, SlotKey(fields.downSince, slot), QString());
}

} // namespace tarvik
