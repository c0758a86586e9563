#pragma once

#include <QString>
#include <QtGlobal>

namespace tarvik {

class SettingsStore;

// The two seeds of the first two scrambling passes. They are a key shared by the monitor and
// its gateway peers, kept in the settings store (section Mon) rather than in the program.
struct ProbeSeeds {
    qint16 first = 0;
    qint16 second = 0;
};

inline const QString kProbeSeed1Key = QStringLiteral("ProbeSeed1");
inline const QString kProbeSeed2Key = QStringLiteral("ProbeSeed2");
// The seeds a store without them starts with.
inline constexpr ProbeSeeds kDefaultProbeSeeds{23917, -7321};

// The stored seeds, each read as a number rounded to 16 bits; the default where a seed is
// not stored. Writes nothing.
ProbeSeeds ReadProbeSeeds(SettingsStore& store);

// The same, but a seed that is not stored is written with its default first, so the
// operator finds the key in the store to copy to the peers.
ProbeSeeds ProbeSeedsForSending(SettingsStore& store);

} // namespace tarvik
