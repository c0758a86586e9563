/*
 * Keeps the stored times of an entry's failures and of the outage they belong to. RecordFailure()
 * stores each failure but sets the outage start only if none is held, and builds the warning from
 * the stored values; EndOutage() clears the start.
 */
#include "core/Outage.h"

#include "core/DateTimeText.h"
#include "core/DurationText.h"
#include "core/EntryKeys.h"
#include "core/MonSettings.h"
#include "core/Services.h"

namespace tarvik {

QString RecordFailure(const Services& services, const OutageFields& fields, int slot,
                      const QString& checkField) {
    SettingsStore& store = services.store;
    // The failure and the outage it starts are one moment, also when the writes between
    // them cross into the next second.
    const QString failed = DateTimeText(services.clock.now());
    const QString failKey = SlotKey(fields.lastFail, slot);
    SaveMonSetting(store, failKey, failed);
    // An empty checkField means that no check time is stored.
    if (!checkField.isEmpty()) {
        SaveMonSetting(store, SlotKey(checkField, slot), DateTimeText(services.clock.now()));
    }
    const QString downKey = SlotKey(fields.downSince, slot);
    // A start that can be read is kept, so repeated failures extend one outage; unreadable text is
    // replaced.
    if (!ParseDateTimeText(GetMonSetting(store, downKey))) {
        SaveMonSetting(store, downKey, failed);
    }
    return WarningSentence(GetMonSetting(store, SlotKey(fields.name, slot)),
                           GetMonSetting(store, failKey), GetMonSetting(store, downKey),
                           services.clock.now());
}

// Without this, the next failure would be counted into the outage that is over.
void EndOutage(const Services& services, const OutageFields& fields, int slot) {
    SaveMonSetting(services.store, SlotKey(fields.downSince, slot), QString());
}

} // namespace tarvik
