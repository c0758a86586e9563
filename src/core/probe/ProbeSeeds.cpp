/*
 * Reads the two scrambling seeds from the settings store, with a default for each seed on its own.
 * Both public functions share one reader and differ only in whether a missing seed is written
 * back.
 */
#include "core/probe/ProbeSeeds.h"

#include "core/MonSettings.h"
#include "core/NumberText.h"

namespace tarvik {
namespace {

qint16 readSeed(SettingsStore& store, const QString& key, qint16 fallback, bool writeDefault) {
    const QString text = GetMonSetting(store, key);
    // Blank text counts as not stored, so a key holding only spaces gets the default too.
    if (text.trimmed().isEmpty()) {
        if (writeDefault) {
            SaveMonSetting(store, key, QString::number(fallback));
        }
        return fallback;
    }
    return RoundToInt16(LeadingNumber(text));
}

ProbeSeeds readSeeds(SettingsStore& store, bool writeDefaults) {
    return {readSeed(store, kProbeSeed1Key, kDefaultProbeSeeds.first, writeDefaults),
            readSeed(store, kProbeSeed2Key, kDefaultProbeSeeds.second, writeDefaults)};
}

} // namespace

ProbeSeeds ReadProbeSeeds(SettingsStore& store) {
    return readSeeds(store, false);
}

ProbeSeeds ProbeSeedsForSending(SettingsStore& store) {
    return readSeeds(store, true);
}

} // namespace tarvik
