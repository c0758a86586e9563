#include "app/Program.h"
#include "core/EntryKeys.h"
#include "editors/frmNewServer.h"
#include "support/Children.h"
#include "support/TestProgram.h"
#include "web/frmMain.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <memory>

using namespace tarvik;
using namespace tarvik::test;

// The server editor driven as the operator drives it: opened from the main window's Add New
// Server button (or, to edit, as the entry menu opens it), typed into, closed with OK or
// cancel.
class ServerEditorTest final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { program = std::make_unique<TestProgram>(); }
    void cleanup() { program.reset(); }

    // The grid is full once its eighth label shows: the add is refused before the fields
    // are looked at. With seven servers the eighth lands in slot 7.
    void theEighthServerIsTheLast() {
        configure(7);
        openToAdd();
        type(QStringLiteral("http://h.lan/"), QStringLiteral("10.0.0.8"), QStringLiteral("H"));
        clickOk();
        QCOMPARE(program->mon(SlotKey(ServerField::URL, 7)), QStringLiteral("http://h.lan/"));
        QCOMPARE(program->mon(MonKey::NoOfServers), QStringLiteral("8"));
        QCOMPARE((*program)->state().intServerCount, qint16(8));
        QVERIFY(!ServerLabel(main(), 7)->isHidden());
        QCOMPARE(ServerLabel(main(), 7)->text(), QStringLiteral("H"));

        openToAdd();
        type(QString(), QStringLiteral("not an address"), QString());
        clickOk();
        QCOMPARE(messages(), QStringList{QStringLiteral("No more servers!")});
        QCOMPARE(program->mon(MonKey::NoOfServers), QStringLiteral("8"));
        QVERIFY(!(*program)->editorLoaded(EntryKind::Server));
    }

    // An add stores the entry in the next free slot only when the address passes the test;
    // a refused address is told and nothing is stored. There is no range test.
    void addTestsTheAddress_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("10.0.0.1") << "10.0.0.1" << true;
        QTest::newRow("192.168.1.10") << "192.168.1.10" << true;
        QTest::newRow("1.") << "1." << true;
        QTest::newRow("256.300.1.1") << "256.300.1.1" << true;
        QTest::newRow("0.1.2.3: leading number 0") << "0.1.2.3" << false;
        QTest::newRow(".5.6.7: leading number below 1") << ".5.6.7" << false;
        QTest::newRow("10: no dot") << "10" << false;
        QTest::newRow("host name") << "web.example.lan" << false;
        QTest::newRow("empty") << "" << false;
    }
    void addTestsTheAddress() {
        QFETCH(QString, address);
        QFETCH(bool, accepted);
        configure(2);
        openToAdd();
        type(QStringLiteral("http://c.lan/"), address, QStringLiteral("Mail"));
        clickOk();

        QVERIFY(!(*program)->editorLoaded(EntryKind::Server));
        if (accepted) {
            QVERIFY(program->dialogs->shown.isEmpty());
            QCOMPARE(program->mon(SlotKey(ServerField::URL, 2)), QStringLiteral("http://c.lan/"));
            QCOMPARE(program->mon(SlotKey(ServerField::IP, 2)), address);
            QCOMPARE(program->mon(SlotKey(ServerField::MName, 2)), QStringLiteral("Mail"));
            QCOMPARE(program->mon(MonKey::NoOfServers), QStringLiteral("3"));
            QCOMPARE(program->sayThis(), QStringLiteral("Server Mail Added to server list"));
            QVERIFY(!ServerLabel(main(), 2)->isHidden());
        } else {
            QCOMPARE(messages(), QStringList{QStringLiteral("Thats not a valid IP address!!!!")});
            const ShownMessage& shown = program->dialogs->shown.first();
            QCOMPARE(shown.buttons, DialogButtons::Ok);
            QCOMPARE(shown.icon, DialogIcon::None);
            QCOMPARE(shown.title, QStringLiteral("Tarvik"));
            QCOMPARE(program->mon(SlotKey(ServerField::IP, 2)), QString());
            QCOMPARE(program->mon(MonKey::NoOfServers), QStringLiteral("2"));
            QCOMPARE(program->sayThis(), QString());
        }
    }

    // A field with no text at all stores nothing and says nothing, on add and on edit; a
    // field of blanks counts as filled. Either way the grids are laid again and the dialog
    // closes without a message.
    void emptyFieldsStoreNothing_data() {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("stored");
        QTest::newRow("add, empty URL") << false << ""
                                        << "Mail" << false;
        QTest::newRow("add, empty name") << false << "http://c.lan/"
                                         << "" << false;
        QTest::newRow("add, blank URL") << false << " "
                                        << "Mail" << true;
        QTest::newRow("edit, empty name") << true << "http://c.lan/"
                                          << "" << false;
        QTest::newRow("edit, blank name") << true << "http://c.lan/"
                                          << "  " << true;
    }
    void emptyFieldsStoreNothing() {
        QFETCH(bool, edit);
        QFETCH(QString, url);
        QFETCH(QString, name);
        QFETCH(bool, stored);
        configure(1);
        if (edit) {
            openToEdit(0);
        } else {
            openToAdd();
        }
        type(url, QStringLiteral("10.0.0.9"), name);
        // Written behind the dialog's back: the refresh at OK shows it.
        program->setMon(SlotKey(ServerField::MName, 0), QStringLiteral("Renamed"));
        clickOk();

        const int slot = edit ? 0 : 1;
        QCOMPARE(program->mon(SlotKey(ServerField::IP, slot)) == QStringLiteral("10.0.0.9"),
                 stored);
        QCOMPARE(program->sayThis().isEmpty(), !stored);
        QCOMPARE(program->mon(MonKey::NoOfServers), QString::number(edit || !stored ? 1 : 2));
        QVERIFY(program->dialogs->shown.isEmpty());
        QVERIFY(!(*program)->editorLoaded(EntryKind::Server));
        if (!stored) {
            QCOMPARE(ServerLabel(main(), 0)->text(), QStringLiteral("Renamed"));
        }
    }

    // An edit opens on the selected slot and writes it as typed: no address test, no full
    // grid, no change of the count.
    void editWritesTheSelectedSlotAsTyped() {
        configure(8);
        openToEdit(5);
        frmNewServer& editor = (*program)->serverEditor();
        QCOMPARE(Label(editor, QStringLiteral("Label4"))->text(), QStringLiteral("Edit Server"));
        QCOMPARE(Edit(editor, QStringLiteral("txtURL"))->text(),
                 QStringLiteral("http://web5.lan/"));
        QCOMPARE(Edit(editor, QStringLiteral("txtIP"))->text(), QStringLiteral("10.0.0.5"));
        QCOMPARE(Edit(editor, QStringLiteral("txtMachineName"))->text(), QStringLiteral("Web5"));

        type(QStringLiteral("http://mail.lan/"), QStringLiteral("mail"), QStringLiteral("Mail"));
        clickOk();
        QVERIFY(program->dialogs->shown.isEmpty());
        QCOMPARE(program->mon(SlotKey(ServerField::URL, 5)), QStringLiteral("http://mail.lan/"));
        QCOMPARE(program->mon(SlotKey(ServerField::IP, 5)), QStringLiteral("mail"));
        QCOMPARE(program->mon(SlotKey(ServerField::MName, 5)), QStringLiteral("Mail"));
        QCOMPARE(program->mon(MonKey::NoOfServers), QStringLiteral("8"));
        QCOMPARE(program->sayThis(), QStringLiteral("Server Mail Updated"));
        QCOMPARE(ServerLabel(main(), 5)->text(), QStringLiteral("Mail"));
    }

    // OK reads the selection anew: a server clicked while the dialog stood open is the one
    // written.
    void editWritesTheSlotSelectedAtOk() {
        configure(3);
        openToEdit(0);
        QTest::mouseClick(ServerLabel(main(), 2), Qt::LeftButton);
        type(QStringLiteral("http://x.lan/"), QStringLiteral("10.9.9.9"), QStringLiteral("X"));
        clickOk();
        QCOMPARE(program->mon(SlotKey(ServerField::MName, 2)), QStringLiteral("X"));
        QCOMPARE(program->mon(SlotKey(ServerField::MName, 0)), QStringLiteral("Web0"));
    }

    // Both editors share the edit flag: the gateway editor opened to add while this one
    // stands open to edit makes this one's OK an add.
    void theSharedEditFlagTurnsAnEditIntoAnAdd() {
        configure(2);
        openToEdit(0);
        (*program)->state().blnEditMode = false;
        type(QStringLiteral("http://y.lan/"), QStringLiteral("10.1.1.1"), QStringLiteral("Y"));
        clickOk();
        QCOMPARE(program->mon(SlotKey(ServerField::MName, 0)), QStringLiteral("Web0"));
        QCOMPARE(program->mon(SlotKey(ServerField::MName, 2)), QStringLiteral("Y"));
        QCOMPARE(program->mon(MonKey::NoOfServers), QStringLiteral("3"));
    }

    // Opening the dialog again while it stands open brings the same dialog to the front as it
    // stands, without loading it again; the mode of the new opening counts at OK.
    void reopeningWhileOpenOnlyRaisesIt() {
        configure(2);
        openToEdit(1);
        frmNewServer* first = &(*program)->serverEditor();
        Edit(*first, QStringLiteral("txtURL"))->setText(QStringLiteral("http://typed.lan/"));

        openToAdd();
        QCOMPARE(&(*program)->serverEditor(), first);
        QCOMPARE(Label(*first, QStringLiteral("Label4"))->text(), QStringLiteral("Edit Server"));
        QCOMPARE(Edit(*first, QStringLiteral("txtURL"))->text(),
                 QStringLiteral("http://typed.lan/"));

        clickOk();
        QCOMPARE(program->mon(SlotKey(ServerField::URL, 2)), QStringLiteral("http://typed.lan/"));
        QCOMPARE(program->mon(SlotKey(ServerField::URL, 1)), QStringLiteral("http://web1.lan/"));
    }

    // Cancel closes and stores nothing; closing unloads, so the next opening starts from
    // the design state, in add mode whatever the last opening was.
    void cancelUnloadsTheDialog() {
        configure(2);
        openToEdit(1);
        Edit((*program)->serverEditor(), QStringLiteral("txtMachineName"))
            ->setText(QStringLiteral("Changed"));
        QTest::mouseClick(Label((*program)->serverEditor(), QStringLiteral("Image2")),
                          Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!(*program)->editorLoaded(EntryKind::Server));
        QCOMPARE(program->mon(SlotKey(ServerField::MName, 1)), QStringLiteral("Web1"));
        QVERIFY(program->sayThis().isEmpty());

        openToAdd();
        frmNewServer& editor = (*program)->serverEditor();
        QCOMPARE(Label(editor, QStringLiteral("Label4"))->text(), QStringLiteral("Add New Server"));
        QCOMPARE(Label(editor, QStringLiteral("Label1"))->text(), QStringLiteral("Server's URL"));
        QCOMPARE(Label(editor, QStringLiteral("Label2"))->text(),
                 QStringLiteral("Server's IP address"));
        QCOMPARE(Label(editor, QStringLiteral("Label3"))->text(), QStringLiteral("Machine Name"));
        for (const QLineEdit* field :
             {Edit(editor, QStringLiteral("txtURL")), Edit(editor, QStringLiteral("txtIP")),
              Edit(editor, QStringLiteral("txtMachineName"))}) {
            QCOMPARE(field->text(), QString());
        }
        QVERIFY(editor.isVisible());
        QVERIFY(editor.windowFlags().testFlag(Qt::FramelessWindowHint));
    }

private:
    frmMain& main() { return (*program)->mainWindow(); }

    // `count` servers in the store, named WebN, and the main window loaded over them.
    void configure(int count) {
        program->setMon(MonKey::NoOfServers, QString::number(count));
        for (int slot = 0; slot < count; ++slot) {
            const QString n = QString::number(slot);
            program->setMon(SlotKey(ServerField::MName, slot), QStringLiteral("Web") + n);
            program->setMon(SlotKey(ServerField::IP, slot), QStringLiteral("10.0.0.") + n);
            program->setMon(SlotKey(ServerField::URL, slot),
                            QStringLiteral("http://web") + n + QStringLiteral(".lan/"));
        }
        QVERIFY(main().Load());
    }
    void openToAdd() { QTest::mouseClick(Label(main(), QStringLiteral("Image1")), Qt::LeftButton); }
    // As the entry menu's edit item opens it, on the slot clicked.
    void openToEdit(int slot) {
        QTest::mouseClick(ServerLabel(main(), slot), Qt::LeftButton);
        (*program)->state().blnEditMode = true;
        ShowEditor(**program, EntryKind::Server);
    }
    void type(const QString& url, const QString& address, const QString& name) {
        frmNewServer& editor = (*program)->serverEditor();
        Edit(editor, QStringLiteral("txtURL"))->setText(url);
        Edit(editor, QStringLiteral("txtIP"))->setText(address);
        Edit(editor, QStringLiteral("txtMachineName"))->setText(name);
    }
    void clickOk() {
        QTest::mouseClick(Label((*program)->serverEditor(), QStringLiteral("command1")),
                          Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QStringList messages() const {
        QStringList texts;
        for (const ShownMessage& shown : program->dialogs->shown) {
            texts << shown.text;
        }
        return texts;
    }

    std::unique_ptr<TestProgram> program;
};

QTEST_MAIN(ServerEditorTest)
#include "tst_servereditor.moc"
