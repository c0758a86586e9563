/*
 * Chooses the remove items of the server and gateway entry menus and checks what follows: stored
 * keys, labels, counts, the spoken sentence and the served metrics. Each test works on a fresh
 * TestProgram, fills its store with StartWith, picks the menu item with RightClick and then reads
 * the results back. Extra keys, dialog answers and fetcher settings have to be in place before the
 * click or round that uses them. One test swaps in a program whose fetcher performs the removal in
 * the middle of a web round.
 */
#include "MenuTestKit.h"
#include "core/platform/HttpFetcher.h"
#include "gateway/FrmGateWay.h"
#include "metrics/MetricsEndpoint.h"
#include "monitor/WebMonitor.h"
#include "web/frmMain.h"

#include <functional>
#include <memory>

using namespace tarvik;
using namespace tarvik::test;

namespace {

// A fetcher that runs a step of the test while a fetch waits, as the operator's menu runs
// inside the web round's wait, then answers with the given outcome.
class InterruptedFetcher final : public HttpFetcher {
public:
    FetchResult fetch(const QString& url) override {
        fetched.append(url);
        if (url == interruptAt && duringFetch) {
            // The member is emptied before the step runs, so the step happens once even if it
            // leads to another fetch of the same address.
            std::exchange(duringFetch, nullptr)();
        }
        return {up, up ? QStringLiteral("content") : QString(), {}};
    }
    // Nothing to abort: fetch has its answer ready by the time it returns.
    void cancel() override {}

    // Compared with the whole address; fetches of other addresses are recorded and answered
    // without running the step.
    QString interruptAt;
    std::function<void()> duringFetch;
    bool up = false;
    QStringList fetched;
};

} // namespace

// Remove Server from both entry menus: the later entries move down with all their keys, the
// vacated slot is left empty, the count drops and the grid follows.
class RemovalTest final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls init and cleanup around every data row too, so no row sees the store left by
    // the one before.
    void init() { program = std::make_unique<TestProgram>(); }
    void cleanup() { program.reset(); }

    // Four removals for each of the two menus. "removed" is a zero-based slot, and "left" lists
    // the surviving names in their expected slot order.
    void laterEntriesMoveDownWithAllTheirKeys_data() {
        QTest::addColumn<bool>("gateway");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<int>("removed");
        QTest::addColumn<QStringList>("left");
        const QStringList abc{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
        for (const bool gateway : {false, true}) {
            const QByteArray kind = gateway ? "gateway: " : "server: ";
            QTest::newRow(kind + "the first of three")
                << gateway << abc << 0 << QStringList{QStringLiteral("B"), QStringLiteral("C")};
            QTest::newRow(kind + "the middle one")
                << gateway << abc << 1 << QStringList{QStringLiteral("A"), QStringLiteral("C")};
            QTest::newRow(kind + "the last one")
                << gateway << abc << 2 << QStringList{QStringLiteral("A"), QStringLiteral("B")};
            QTest::newRow(kind + "the only one")
                << gateway << QStringList{QStringLiteral("A")} << 0 << QStringList{};
        }
    }
    void laterEntriesMoveDownWithAllTheirKeys() {
        QFETCH(bool, gateway);
        QFETCH(QStringList, entries);
        QFETCH(int, removed);
        QFETCH(QStringList, left);
        const auto& fields = gateway ? GatewayField::All : ServerField::All;
        const QString& nameField = gateway ? GatewayField::GateWayName : ServerField::MName;
        // Servers are passed first and gateways second; the list not under test stays empty.
        StartWith(*program, gateway ? QStringList{} : entries, gateway ? entries : QStringList{});

        QWidget& window = gateway ? static_cast<QWidget&>((*program)->gateWayWindow())
                                  : static_cast<QWidget&>((*program)->mainWindow());
        auto label = [&](int slot) {
            return gateway ? GatewayLabel(window, slot) : ServerLabel(window, slot);
        };
        // No dialog answer is queued here, so the test relies on the question being confirmed by
        // default.
        RightClick(*program, label(removed),
                   gateway ? QStringLiteral("mnuRemGate") : QStringLiteral("mnuRemserv"));

        // value(0) yields a default message when no dialog was shown, so a missing question fails
        // the comparisons below instead of reading past the end of the list.
        const ShownMessage& confirm = program->dialogs->shown.value(0);
        QCOMPARE(confirm.text, QStringLiteral("Are you sure you want to remove this server?"));
        QCOMPARE(confirm.title, QStringLiteral("Confirm Remove"));
        QCOMPARE(confirm.buttons, DialogButtons::OkCancel);
        QCOMPARE(confirm.icon, DialogIcon::None);

        // Removing slot 1 of A, B, C leaves A in slot 0 and C in slot 1, and slot 1 must then hold
        // C's value for every field.
        for (int slot = 0; slot < left.size(); ++slot) {
            QCOMPARE(program->mon(SlotKey(nameField, slot)), left[slot]);
            for (const QString& field : fields) {
                // The name field holds the bare name, while the others hold the field's name, a
                // dash and the entry's name. A key that failed to move shows at once, as URL-B
                // where URL-C is expected.
                if (field != nameField) {
                    QCOMPARE(program->mon(SlotKey(field, slot)), field + u'-' + left[slot]);
                }
            }
            QCOMPARE(label(slot)->text(), left[slot]);
            QVERIFY(!label(slot)->isHidden());
        }
        // Whichever entry goes, the slot emptied is the last one of the old list: slot 2 for three
        // entries, slot 0 for one.
        const int vacated = int(entries.size()) - 1;
        for (const QString& field : fields) {
            QCOMPARE(program->mon(SlotKey(field, vacated)), QString());
        }
        QVERIFY(label(vacated)->isHidden());
        // The count is kept twice, as text in the store and as a number in the running state, and
        // both must drop.
        QCOMPARE(program->mon(gateway ? MonKey::NoOfGateWays : MonKey::NoOfServers),
                 QString::number(left.size()));
        QCOMPARE(gateway ? int((*program)->state().intGateCount)
                         : int((*program)->state().intServerCount),
                 int(left.size()));
        // "server list" for gateways too.
        QCOMPARE(program->sayThis(), QStringLiteral("Server ") + entries[removed] +
                                         QStringLiteral(" has been removed from the server list"));
    }

    // What the metrics endpoint serves follows the list at once: the removed server goes, and
    // the one that moved into its slot is not served with the removed one's counts.
    void aRemovedEntryLeavesTheMetrics() {
        StartWith(*program, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        (*program)->webMonitor().checkRound();
        // Gives "slot:name" in the order served, so a wrong slot fails as surely as a wrong name.
        auto served = [this] {
            QStringList names;
            for (const EntryMetrics& entry : (*program)->metrics().state().snapshot().entries)
                names << QStringLiteral("%1:%2").arg(entry.slot).arg(entry.name);
            return names;
        };
        // The round's results may reach the metrics only once the event loop runs, hence the
        // retrying comparison.
        QTRY_COMPARE(served(), (QStringList{"0:A", "1:B", "2:C"}));

        RightClick(*program, ServerLabel((*program)->mainWindow(), 0),
                   QStringLiteral("mnuRemserv"));
        QCOMPARE(program->mon(SlotKey(ServerField::MName, 0)), QStringLiteral("B"));
        // Compared without waiting: the metrics must be empty as soon as the menu command is done.
        // B and C vanish as well and return under their new slots after the next round.
        QCOMPARE(served(), QStringList{});
        (*program)->webMonitor().checkRound();
        QTRY_COMPARE(served(), (QStringList{"0:B", "1:C"}));
    }

    // Keys a hand-edited store holds past the list are not moved into the vacated slot.
    void theVacatedSlotIsEmptyWhateverLiesPastTheList() {
        StartWith(*program, {QStringLiteral("A"), QStringLiteral("B")});
        // With two servers the list ends at slot 1, so slot 2 lies just past it. Shifting one slot
        // too many would bring these values into slot 1.
        program->setMon(SlotKey(ServerField::URL, 2), QStringLiteral("http://stray/"));
        program->setMon(SlotKey(ServerField::MName, 2), QStringLiteral("Stray"));
        RightClick(*program, ServerLabel((*program)->mainWindow(), 0),
                   QStringLiteral("mnuRemserv"));
        QCOMPARE(program->mon(SlotKey(ServerField::URL, 1)), QString());
        QCOMPARE(program->mon(SlotKey(ServerField::MName, 1)), QString());
        QCOMPARE(program->mon(MonKey::NoOfServers), QStringLiteral("1"));
    }

    // Cancel changes nothing, not even the spoken sentence; the grid still follows the store.
    void cancelChangesNothing() {
        StartWith(*program, {QStringLiteral("A"), QStringLiteral("B")});
        const QByteArray before = storeText();
        // Queued before the click because the question is asked and answered while RightClick
        // runs.
        program->dialogs->answers.push_back(DialogAnswer::Cancel);
        RightClick(*program, ServerLabel((*program)->mainWindow(), 0),
                   QStringLiteral("mnuRemserv"));
        QCOMPARE(storeText(), before);
        QCOMPARE(program->sayThis(), QString());
        // QCOMPARE wants the same type on both sides, hence the qint16.
        QCOMPARE((*program)->state().intServerCount, qint16(2));
        QVERIFY(!ServerLabel((*program)->mainWindow(), 1)->isHidden());
    }

    // A removal made while the web round waits on a fetch shifts the entries under it: the
    // fetched server's outcome must not land on the server that moved into its slot.
    void aRemovalDuringAFetchDoesNotShiftTheOutcome_data() {
        QTest::addColumn<bool>("up");
        QTest::newRow("the fetch fails") << false;
        QTest::newRow("the fetch succeeds") << true;
    }
    void aRemovalDuringAFetchDoesNotShiftTheOutcome() {
        QFETCH(bool, up);
        auto fetcher = std::make_unique<InterruptedFetcher>();
        // Taken before the pointer is moved away; the object itself stays where it is, so the
        // reference holds as long as the program does.
        InterruptedFetcher& http = *fetcher;
        program = std::make_unique<TestProgram>(std::move(fetcher));
        StartWith(*program, {QStringLiteral("A"), QStringLiteral("B")});
        // These stamps belong to B in slot 1 and must arrive in slot 0 unchanged. Anything written
        // or cleared there on A's behalf would show in the comparisons at the end.
        program->setMon(SlotKey(ServerField::LFail, 1), QStringLiteral("14/03/2026 09:00:00"));
        program->setMon(SlotKey(ServerField::DownSince, 1), QStringLiteral("14/03/2026 09:00:00"));
        program->setMon(SlotKey(ServerField::Lcheck, 1), QStringLiteral("14/03/2026 09:00:00"));
        http.up = up;
        http.interruptAt = QStringLiteral("URL-A");
        // Runs inside the fetch of URL-A: when that fetch returns, slot 0 already belongs to B.
        http.duringFetch = [this] {
            RightClick(*program, ServerLabel((*program)->mainWindow(), 0),
                       QStringLiteral("mnuRemserv"));
        };

        (*program)->mainWindow().monitor().checkRound();

        // B is not fetched in this round, although it is still in the list.
        QCOMPARE(http.fetched, QStringList{QStringLiteral("URL-A")});
        QCOMPARE(program->mon(SlotKey(ServerField::MName, 0)), QStringLiteral("B"));
        QCOMPARE(program->mon(SlotKey(ServerField::LFail, 0)),
                 QStringLiteral("14/03/2026 09:00:00"));
        QCOMPARE(program->mon(SlotKey(ServerField::DownSince, 0)),
                 QStringLiteral("14/03/2026 09:00:00"));
        QCOMPARE(program->mon(SlotKey(ServerField::Lcheck, 0)),
                 QStringLiteral("14/03/2026 09:00:00"));
        // A's outcome leaves no log line and, as checked next, does not start the alarm's pause
        // timer, whether the fetch failed or succeeded.
        QCOMPARE(program->logLines(), QStringList{});
        QVERIFY(!(*program)->mainWindow().monitor().alarm().timer(Alarm::kPause).isActive());
    }

private:
    // Reads the raw bytes of the file, so a change in the order or layout of keys counts as a
    // difference too.
    QByteArray storeText() const {
        QFile file(program->iniPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Held by pointer so that a test can replace the program from init with one built on its own
    // fetcher.
    std::unique_ptr<TestProgram> program;
};

// The moc include has to follow the class, because a Q_OBJECT class defined in a .cpp file needs
// its generated code in the same file.
QTEST_MAIN(RemovalTest)
#include "tst_removal.moc"
