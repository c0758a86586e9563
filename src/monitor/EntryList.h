#pragma once

#include "core/EntryKeys.h"
#include "core/platform/SettingsStore.h"

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace tarvik {

// The stored entries of one kind: web servers or gateways, packed in slots 0 to count - 1.
// Nothing is kept in memory: every call reads or writes the store, so that what other
// processes store is seen.
class EntryList final {
public:
    // Field keys (without the slot number) and their values.
    using Values = QList<QPair<QString, QString>>;

    EntryList(SettingsStore& store, EntryKind kind);

    EntryKind kind() const { return kind_; }
    const EntryFields& fields() const { return fields_; }

    // The stored count as a count of slots, held to 0..8.
    int count() const;
    // The last slot a loop over the stored count visits, -1 when there is none.
    int lastSlot() const;
    void storeCount(int count);

    // A field of the entry in a slot; empty text when there is none.
    QString value(int slot, const QString& field) const;
    void setValue(int slot, const QString& field, const QString& value);
    QString name(int slot) const { return value(slot, fields_.name); }
    QString address(int slot) const { return value(slot, fields_.address); }
    // Ends an acknowledgement of the entry's failure; nothing is written when there is none.
    // Returns whether there was one.
    bool forgetAcknowledgement(int slot);
    // Whether the entry's checks are paused.
    bool paused(int slot) const { return value(slot, fields_.paused) == QStringLiteral("1"); }

    // Writes the fields of a new entry in a slot, then stores count as the entry count.
    void add(int slot, const Values& values, int count);
    // Writes the fields of the entry in a slot.
    void update(int slot, const Values& values);
    // Removes the entry in a slot of a list of count entries: every later entry moves down
    // one slot, field by field, the slot past the list is emptied and the count lowered.
    // Returns the removed entry's name; nothing happens to a slot outside the list.
    std::optional<QString> remove(int slot, int count);

private:
    SettingsStore& store_;
    EntryKind kind_;
    EntryFields fields_;
};

} // namespace tarvik
