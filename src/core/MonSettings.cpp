#include "core/MonSettings.h"

#include "core/EntryKeys.h"

namespace tarvik {

QString GetMonSetting(SettingsStore& store, const QString& key) {
    return store.value(kApplication, kMonSection, key);
}

void SaveMonSetting(SettingsStore& store, const QString& key, const QString& value) {
    // A failed write has been reported by the store; monitoring goes on with the next step.
    store.setValue(kApplication, kMonSection, key, value);
}

} // namespace tarvik
