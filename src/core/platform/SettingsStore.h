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

protected:
    friend class SettingsBatch;
    // See SettingsBatch. A store that writes nothing to disk need not hold anything.
    virtual void openBatch() {}
    virtual void closeBatch() {}
};

// Holds back the store's writes from its construction to its end, and makes them then, in
// one replacement of each file: for a round of writes in one step of the event loop, which
// other processes need not see one by one. Reads in between see the held values. A write
// made inside returns true once its values are held; a failure to write them at the end is
// reported and tried again later, as any other. Batches may nest: the outermost one writes.
class SettingsBatch final {
public:
    explicit SettingsBatch(SettingsStore& store) : store_(store) { store_.openBatch(); }
    ~SettingsBatch() { store_.closeBatch(); }
    SettingsBatch(const SettingsBatch&) = delete;
    SettingsBatch& operator=(const SettingsBatch&) = delete;

private:
    SettingsStore& store_;
};

} // namespace tarvik
