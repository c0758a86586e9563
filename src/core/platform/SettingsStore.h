#pragma once

#include <QString>

namespace tarvik {

// Text values addressed by application, section and key. Keys and sections compare without
// regard to letter case; an absent value reads as empty text. A write is visible to other
// processes when it returns.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual QString value(const QString& application, const QString& section,
                          const QString& key) = 0;
    // Returns false when the value could not be stored; the reason has been reported.
    virtual bool setValue(const QString& application, const QString& section, const QString& key,
                          const QString& value) = 0;
};

} // namespace tarvik
