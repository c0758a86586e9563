#include "core/EntryKeys.h"
#include "monitor/EntryList.h"
#include "support/MonitorRig.h"

#include <QTest>

Q_DECLARE_METATYPE(tarvik::EntryKind)

using namespace tarvik;
using namespace tarvik::test;

class EntryListTest final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { rig = std::make_unique<MonitorRig>(); }
    void cleanup() { rig.reset(); }

    void removalShiftsEveryField_data() {
        QTest::addColumn<EntryKind>("kind");
        QTest::newRow("servers") << EntryKind::Server;
        QTest::newRow("gateways") << EntryKind::Gateway;
    }
    // Removing a middle entry moves each later one down by a slot, every field of it, empties
    // the slot past the list and lowers the stored count; another reader of the file sees it.
    void removalShiftsEveryField() {
        QFETCH(EntryKind, kind);
        EntryList list(rig->store, kind);
        const EntryFields& fields = list.fields();
        for (int slot = 0; slot < 3; ++slot) {
            EntryList::Values values;
            for (const QString& field : fields.all) {
                values.append({field, field + QString::number(slot)});
            }
            list.add(slot, values, slot + 1);
        }
        QCOMPARE(list.count(), 3);

        QCOMPARE(list.remove(1, 3), std::optional(fields.name + QStringLiteral("1")));
        QCOMPARE(rig->mon(fields.countKey), QStringLiteral("2"));
        for (const QString& field : fields.all) {
            QCOMPARE(rig->mon(SlotKey(field, 0)), field + QStringLiteral("0"));
            QCOMPARE(rig->mon(SlotKey(field, 1)), field + QStringLiteral("2"));
            QCOMPARE(rig->mon(SlotKey(field, 2)), QString());
        }
    }

    // An entry's alarm-handling fields go with it, and a file in which no entry has them does
    // not gain them: only the fields of the entry that had one are written.
    void removalMovesOptionalFieldsOnlyWhereStored() {
        EntryList list(rig->store, EntryKind::Server);
        for (int slot = 0; slot < 4; ++slot) {
            list.add(slot, {{ServerField::MName, QStringLiteral("Web%1").arg(slot)}}, slot + 1);
        }
        list.setValue(2, ServerField::Paused, QStringLiteral("1"));
        list.setValue(2, ServerField::AckReason, QStringLiteral("disk swap"));

        list.remove(0, 4);
        QCOMPARE(list.value(1, ServerField::Paused), QStringLiteral("1"));
        QCOMPARE(list.value(1, ServerField::AckReason), QStringLiteral("disk swap"));
        QCOMPARE(list.value(2, ServerField::Paused), QString());
        const QByteArray file = rig->settingsFileText();
        QVERIFY2(!file.contains("Paused0") && !file.contains("Paused3"), file.constData());
        QVERIFY2(!file.contains("CertExpires") && !file.contains("QuietHours"), file.constData());
    }

    // A slot outside the list names no entry: nothing is moved and the count stays.
    void removalOutsideTheListDoesNothing() {
        EntryList list(rig->store, EntryKind::Server);
        list.add(0, {{ServerField::MName, QStringLiteral("Web1")}}, 1);
        QCOMPARE(list.remove(1, 1), std::nullopt);
        QCOMPARE(list.remove(-1, 1), std::nullopt);
        QCOMPARE(list.count(), 1);
        QCOMPARE(list.name(0), QStringLiteral("Web1"));
    }

    // Every call reads the store anew: another process's change shows at once.
    void readsWhatOthersStore() {
        const EntryList list(rig->store, EntryKind::Gateway);
        QCOMPARE(list.count(), 0);
        rig->setMon(MonKey::NoOfGateWays, QStringLiteral("12"));
        rig->setMon(SlotKey(GatewayField::GateWayIP, 7), QStringLiteral("10.0.0.8"));
        QCOMPARE(list.count(), 8);
        QCOMPARE(list.lastSlot(), 7);
        QCOMPARE(list.address(7), QStringLiteral("10.0.0.8"));
    }

private:
    std::unique_ptr<MonitorRig> rig;
};

QTEST_GUILESS_MAIN(EntryListTest)
#include "tst_entrylist.moc"
