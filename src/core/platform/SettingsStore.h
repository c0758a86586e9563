#pragma once

#include <QList>
#include <QString>
#include <utility>

namespace tarvik {

// Keys and their values, written together.
using SettingValues = QList<std::pair<QString, QString>>;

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
    // Stores several values of a section at once: another process sees all of them or none.
    virtual bool setValues(const QString& application, const QString& section,
                           const SettingValues& values) = 0;
};

} // namespace tarvik
