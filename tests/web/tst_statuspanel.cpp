#include "app/Program.h"
#include "core/DateTimeText.h"
#include "core/EntryKeys.h"
#include "support/Children.h"
#include "support/TestProgram.h"
#include "web/frmMain.h"

#include <QLabel>
#include <QMetaObject>
#include <QMouseEvent>
#include <QTest>
#include <memory>
#include <optional>

using namespace tarvik;
using namespace tarvik::test;

namespace {

// A stored time relative to the fake clock; empty text when there is none.
QString storedTime(const FakeClock& clock, std::optional<int> secondsAgo) {
    return secondsAgo ? DateTimeText(clock.now().addSecs(-*secondsAgo)) : QString();
}

void moveMouseOver(QWidget& widget) {
    const QPointF at(widget.width() / 2.0, widget.height() / 2.0);
    QMouseEvent move(QEvent::MouseMove, at, widget.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &move);
}

} // namespace

class StatusPanelTest final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        program = std::make_unique<TestProgram>();
        program->clock->set(QDateTime(QDate(2026, 3, 14), QTime(9, 5, 7)));
        program->setMon(MonKey::NoOfServers, QStringLiteral("3"));
        for (int slot = 0; slot < 3; ++slot) {
            const QString n = QString::number(slot);
            program->setMon(SlotKey(ServerField::MName, slot), QStringLiteral("Web") + n);
            program->setMon(SlotKey(ServerField::IP, slot), QStringLiteral("10.0.0.") + n);
            program->setMon(SlotKey(ServerField::URL, slot),
                            QStringLiteral("http://web") + n + QStringLiteral(".lan/"));
        }
        main().Load();
    }
    void cleanup() { program.reset(); }

    // A left click fills the panel with the slot's values exactly as stored and selects it.
    void clickFillsThePanelAsStored_data() {
        QTest::addColumn<QString>("lastFailed");
        QTest::addColumn<QString>("lastChecked");
        QTest::addColumn<QString>("downSince");
        QTest::addColumn<QString>("downTime");
        QTest::newRow("never checked") << QString() << QString() << QString() << "None";
        QTest::newRow("up, never failed") << "None"
                                          << "14/03/2026 09:04:50" << QString() << "None";
        QTest::newRow("down for 125 s") << "14/03/2026 09:04:50"
                                        << "14/03/2026 09:04:50"
                                        << "14/03/2026 09:03:02"
                                        << "2:5";
        QTest::newRow("outage start not a date-time") << "14/03/2026 09:04:50"
                                                      << "14/03/2026 09:04:50"
                                                      << "yesterday"
                                                      << "Unknown";
    }
    void clickFillsThePanelAsStored() {
        QFETCH(QString, lastFailed);
        QFETCH(QString, lastChecked);
        QFETCH(QString, downSince);
        QFETCH(QString, downTime);
        program->setMon(SlotKey(ServerField::LFail, 2), lastFailed);
        program->setMon(SlotKey(ServerField::Lcheck, 2), lastChecked);
        program->setMon(SlotKey(ServerField::DownSince, 2), downSince);

        QTest::mouseClick(ServerLabel(main(), 2), Qt::LeftButton);

        QCOMPARE(main().intServClicked(), qint16(2));
        QCOMPARE(Label(main(), QStringLiteral("lblMName"))->text(), QStringLiteral("Web2"));
        QCOMPARE(Label(main(), QStringLiteral("lblIP"))->text(), QStringLiteral("10.0.0.2"));
        QCOMPARE(Label(main(), QStringLiteral("lblURL"))->text(),
                 QStringLiteral("http://web2.lan/"));
        QCOMPARE(Label(main(), QStringLiteral("lblLastCheck"))->text(), lastChecked);
        QCOMPARE(Label(main(), QStringLiteral("lblFailed"))->text(), lastFailed);
        QCOMPARE(Label(main(), QStringLiteral("lblDT"))->text(), downTime);
    }

    // The right button selects the slot for the entry menu but does not fill the panel; the
    // middle button does nothing.
    void onlyTheLeftButtonClicks() {
        QTest::mouseClick(ServerLabel(main(), 1), Qt::MiddleButton);
        QCOMPARE(main().intServClicked(), qint16(0));
        QTest::mouseClick(ServerLabel(main(), 1), Qt::RightButton);
        QCOMPARE(main().intServClicked(), qint16(1));
        QCOMPARE(Label(main(), QStringLiteral("lblMName"))->text(), QString());
    }

    // The first rows keep what the click wrote; later checks do not reach them.
    void clickedRowsDoNotFollowLaterChecks() {
        QTest::mouseClick(ServerLabel(main(), 1), Qt::LeftButton);
        program->setMon(SlotKey(ServerField::LFail, 1), QStringLiteral("14/03/2026 09:05:07"));
        main().tmrUpdater_Timer();
        QCOMPARE(Label(main(), QStringLiteral("lblFailed"))->text(), QString());
    }

    // Seconds to the next check, counted from the stored last check and the 50-second cycle.
    void refreshShowsSecondsToTheNextScan_data() {
        QTest::addColumn<QString>("lastCheck");
        QTest::addColumn<QString>("nextScan");
        const FakeClock clock(QDateTime(QDate(2026, 3, 14), QTime(9, 5, 7)));
        QTest::newRow("checked 20 s ago") << storedTime(clock, 20) << "30";
        QTest::newRow("checked just now") << storedTime(clock, 0) << "50";
        QTest::newRow("due now") << storedTime(clock, 50) << "0";
        QTest::newRow("3 s overdue") << storedTime(clock, 53) << "Unknown";
        QTest::newRow("never checked") << QString() << "Unknown";
        QTest::newRow("checked in the future") << storedTime(clock, -1) << "Unknown";
        QTest::newRow("not a date-time") << "None"
                                         << "Unknown";
    }
    void refreshShowsSecondsToTheNextScan() {
        QFETCH(QString, lastCheck);
        QFETCH(QString, nextScan);
        program->setMon(SlotKey(ServerField::Lcheck, 1), lastCheck);
        QTest::mouseClick(ServerLabel(main(), 1), Qt::LeftButton);
        main().tmrUpdater_Timer();
        QCOMPARE(Label(main(), QStringLiteral("lblNextcheck"))->text(), nextScan);
    }

    // Before any click the refresh follows slot 0; with no server configured it shows no
    // outage and no next scan. The current time is the clock's, hours 00 to 23.
    void refreshBeforeAnyClickWithNoServer() {
        TestProgram empty;
        empty.clock->set(QDateTime(QDate(2026, 3, 14), QTime(7, 4, 3)));
        frmMain& window = empty->mainWindow();
        window.Load();
        window.tmrUpdater_Timer();
        QCOMPARE(Label(window, QStringLiteral("lblDT"))->text(), QStringLiteral("None"));
        QCOMPARE(Label(window, QStringLiteral("lblNextcheck"))->text(), QStringLiteral("Unknown"));
        QCOMPARE(Label(window, QStringLiteral("lblCurrentTime"))->text(),
                 QStringLiteral("07:04:03"));
        empty.clock->set(QDateTime(QDate(2026, 3, 14), QTime(23, 59, 59)));
        window.tmrUpdater_Timer();
        QCOMPARE(Label(window, QStringLiteral("lblCurrentTime"))->text(),
                 QStringLiteral("23:59:59"));
    }

    // The down time grows with the clock and gives way to "None" once the outage is over.
    void downTimeFollowsTheOutage() {
        program->setMon(SlotKey(ServerField::DownSince, 0), storedTime(*program->clock, 125));
        main().tmrUpdater_Timer();
        QCOMPARE(Label(main(), QStringLiteral("lblDT"))->text(), QStringLiteral("2:5"));
        program->clock->advance(1);
        main().tmrUpdater_Timer();
        QCOMPARE(Label(main(), QStringLiteral("lblDT"))->text(), QStringLiteral("2:6"));
        program->setMon(SlotKey(ServerField::DownSince, 0), QString());
        main().tmrUpdater_Timer();
        QCOMPARE(Label(main(), QStringLiteral("lblDT"))->text(), QStringLiteral("None"));
    }

    // The refresh yields between the time rows and the next scan: what runs there (a check
    // storing its time, a click on another server) is seen, but the next scan stays with the
    // slot the tick started on.
    void nextScanIsWorkedOutAfterTheYield() {
        program->setMon(SlotKey(ServerField::Lcheck, 1), storedTime(*program->clock, 40));
        QMetaObject::invokeMethod(
            &main(),
            [this] {
                program->setMon(SlotKey(ServerField::Lcheck, 0), storedTime(*program->clock, 20));
                QTest::mouseClick(ServerLabel(main(), 1), Qt::LeftButton);
            },
            Qt::QueuedConnection);
        main().tmrUpdater_Timer();
        QCOMPARE(Label(main(), QStringLiteral("lblNextcheck"))->text(), QStringLiteral("30"));
        QCOMPARE(main().intServClicked(), qint16(1));
        main().tmrUpdater_Timer();
        QCOMPARE(Label(main(), QStringLiteral("lblNextcheck"))->text(), QStringLiteral("10"));
    }

    // Hovering frames the label and shows the server's URL, read anew at every move.
    void hoverShowsTheUrlAsTooltip() {
        QLabel& label = *ServerLabel(main(), 1);
        QCOMPARE(label.frameShape(), QFrame::NoFrame);
        moveMouseOver(label);
        QCOMPARE(label.toolTip(), QStringLiteral("http://web1.lan/"));
        QCOMPARE(label.frameShape(), QFrame::Box);
        QCOMPARE(label.lineWidth(), 1);
        program->setMon(SlotKey(ServerField::URL, 1), QStringLiteral("https://new.lan/"));
        moveMouseOver(label);
        QCOMPARE(label.toolTip(), QStringLiteral("https://new.lan/"));
    }

    // The blank row below the panel tells when the selected server's certificate expires,
    // at a click and at each refresh; blank where none is stored.
    void certificateRow_data() {
        QTest::addColumn<QString>("expires");
        QTest::addColumn<QString>("shown");
        const FakeClock clock(QDateTime(QDate(2026, 3, 14), QTime(9, 5, 7)));
        QTest::newRow("none stored") << QString() << QString();
        QTest::newRow("not a date-time") << "soon" << QString();
        QTest::newRow("in 12 days")
            << storedTime(clock, -12 * 86400 - 5) << "    Certificate expires in 12 days";
        QTest::newRow("in a day and a bit")
            << storedTime(clock, -86400 - 3600) << "    Certificate expires in 1 day";
        QTest::newRow("a second ago") << storedTime(clock, 1) << "    Certificate has expired";
    }
    void certificateRow() {
        QFETCH(QString, expires);
        QFETCH(QString, shown);
        program->setMon(SlotKey(ServerField::CertExpires, 1), expires);
        QTest::mouseClick(ServerLabel(main(), 1), Qt::LeftButton);
        QCOMPARE(Label(main(), QStringLiteral("Label3"))->text(), shown);
        QTest::mouseClick(ServerLabel(main(), 0), Qt::LeftButton);
        QCOMPARE(Label(main(), QStringLiteral("Label3"))->text(), QString());
        main().tmrUpdater_Timer();
        QCOMPARE(Label(main(), QStringLiteral("Label3"))->text(), QString());
        // A check stores the expiry of the selected server's certificate: the refresh shows it.
        program->setMon(SlotKey(ServerField::CertExpires, 0), expires);
        main().tmrUpdater_Timer();
        QCOMPARE(Label(main(), QStringLiteral("Label3"))->text(), shown);
    }

private:
    frmMain& main() { return (*program)->mainWindow(); }
    std::unique_ptr<TestProgram> program;
};

QTEST_MAIN(StatusPanelTest)
#include "tst_statuspanel.moc"
