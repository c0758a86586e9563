#include "monitor/EntryList.h"

#include "core/MonSettings.h"
#include "core/NumberText.h"

namespace tarvik {

EntryList::EntryList(SettingsStore& store, EntryKind kind)
    : store_(store), kind_(kind), fields_(FieldsOf(kind)) {}

int EntryList::count() const {
    return ReadCount(GetMonSetting(store_, fields_.countKey));
}

int EntryList::lastSlot() const {
    return LastSlot(GetMonSetting(store_, fields_.countKey));
}

void EntryList::storeCount(int count) {
    SaveMonSetting(store_, fields_.countKey, QString::number(count));
}

QString EntryList::value(int slot, const QString& field) const {
    return GetMonSetting(store_, SlotKey(field, slot));
}

void EntryList::setValue(int slot, const QString& field, const QString& value) {
    SaveMonSetting(store_, SlotKey(field, slot), value);
}

bool EntryList::forgetAcknowledgement(int slot) {
    if (value(slot, fields_.ackSince).isEmpty() && value(slot, fields_.ackReason).isEmpty()) {
        return false;
    }
    setValue(slot, fields_.ackSince, QString());
    setValue(slot, fields_.ackReason, QString());
    return true;
}

void EntryList::add(int slot, const Values& values, int count) {
    update(slot, values);
    storeCount(count);
}

void EntryList::update(int slot, const Values& values) {
    for (const auto& [field, value] : values) {
        setValue(slot, field, value);
    }
}

std::optional<QString> EntryList::remove(int slot, int count) {
    const int last = count - 1;
    if (slot < 0 || slot > last) {
        return std::nullopt;
    }
    const QString removed = name(slot);
    for (int moved = slot; moved <= last; ++moved) {
        for (const QString& field : fields_.all) {
            // The slot past the list holds no entry; whatever a hand-edited store keeps
            // there is not moved in.
            setValue(moved, field, moved < last ? value(moved + 1, field) : QString());
        }
        // Fields most entries lack are written only where one of the two slots holds a value,
        // so that a file that never had them does not gain them.
        for (const QString& field : fields_.optional) {
            const QString next = moved < last ? value(moved + 1, field) : QString();
            if (!next.isEmpty() || !value(moved, field).isEmpty()) {
                setValue(moved, field, next);
            }
        }
    }
    storeCount(last);
    return removed;
}

} // namespace tarvik
