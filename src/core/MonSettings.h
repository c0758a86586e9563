#pragma once

#include "core/platform/SettingsStore.h"

#include <QString>

namespace tarvik {

// The value under application Quorlin, section Mon; empty text when there is none.
QString GetMonSetting(SettingsStore& store, const QString& key);
// Stores a value under application Quorlin, section Mon, whatever the letter case of the key.
void SaveMonSetting(SettingsStore& store, const QString& key, const QString& value);

} // namespace tarvik
