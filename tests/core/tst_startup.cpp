/*
 * Starts the program from settings prepared by each test and checks what comes of it: grid labels,
 * timers, window places, the tray icon and the dialogs. A test makes a TestProgram, stores
 * settings or sets the outcome of the one-instance claim, and then calls startUp(); the order
 * matters because start-up reads them. Tests of menus, speech and the gateway window's place skip
 * startUp() and use those parts directly. The speech tests call Speak() and read the sentence or
 * its serial back from the store, in one case through a RecordingStore that sits in front of the
 * real one.
 */
#include "commands/frmPopups.h"
#include "core/EntryKeys.h"
#include "core/Notices.h"
#include "core/Services.h"
#include "core/platform/IniSettingsStore.h"
#include "gateway/FrmGateWay.h"
#include "support/Children.h"
#include "support/TestProgram.h"
#include "ui/Twips.h"
#include "ui/WindowStyle.h"
#include "web/frmMain.h"

#include <QLabel>
#include <QTest>

using namespace tarvik;
using namespace tarvik::test;

namespace {

// The captions of the grid labels that show, in slot order.
QStringList visibleCaptions(QWidget& window, const QString& prefix) {
    QStringList shown;
    for (int slot = 0; slot < 8; ++slot) {
        auto& label = Child<QLabel>(window, prefix + QString::number(slot));
        // isHidden() reports a label that was itself hidden. isVisible() would not do, since it is
        // false for the children of a window that has not been shown, and these windows start
        // hidden. A shown label without text adds an empty entry, so the size of the list is the
        // number of labels showing.
        if (!label.isHidden()) {
            shown << label.text();
        }
    }
    return shown;
}

// A menu as "caption" lines, submenu items indented under their submenu.
QStringList menuTree(const QMenu* menu, const QString& indent = QString()) {
    QStringList lines;
    for (QAction* action : menu->actions()) {
        // One line is the indent, the object name, a space and the text, as in "  mnuReboot Reboot
        // Server"; each level of submenu adds two more spaces.
        lines << indent + action->objectName() + u' ' + action->text();
        if (action->menu() != nullptr) {
            lines += menuTree(action->menu(), indent + QStringLiteral("  "));
        }
    }
    return lines;
}

// Makes a separate store object on the config folder of the test program, so tests can seed and
// read settings without going through the program's own.
IniSettingsStore storeOf(const TestProgram& p) {
    return IniSettingsStore(p.dir.path() + QStringLiteral("/config"));
}

QString speechSerial(const TestProgram& p) {
    return storeOf(p).value(kApplication, kSpeechSection, kSayThisSerialKey);
}

// Passes reads and writes on to another store and notes each write as key=value, the values
// of one write joined by "|"; refuses writes when told to.
class RecordingStore final : public SettingsStore {
public:
    explicit RecordingStore(SettingsStore& inner) : inner_(inner) {}
    QString value(const QString& application, const QString& section, const QString& key) override {
        return inner_.value(application, section, key);
    }
    bool setValue(const QString& application, const QString& section, const QString& key,
                  const QString& value) override {
        // The write is noted before the refusal is looked at, so a refused attempt still appears
        // in writes while the inner store is not touched.
        writes << key + u'=' + value;
        return !refuse && inner_.setValue(application, section, key, value);
    }
    bool setValues(const QString& application, const QString& section,
                   const SettingValues& values) override {
        QStringList joined;
        for (const auto& [key, value] : values) {
            joined << key + u'=' + value;
        }
        // One call gives one entry, however many values it carries; two separate writes would give
        // two entries. Tests rely on this to see what was written together.
        writes << joined.join(u'|');
        return !refuse && inner_.setValues(application, section, values);
    }

    QStringList writes;
    bool refuse = false;

private:
    SettingsStore& inner_;
};

} // namespace

class StartUpTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void emptyStoreStartsWithEmptyGrids() {
        // "p." reaches the test's own parts, such as the tray and the dialogs; "p->" reaches the
        // program under test.
        TestProgram p;
        QVERIFY(p->startUp());
        frmMain& main = p->mainWindow();
        QCOMPARE(visibleCaptions(main, QStringLiteral("lblServer")), QStringList());
        QCOMPARE(p->state().intServerCount, qint16(0));
        QVERIFY(!p->gateWayLoaded());
        QVERIFY(main.isHidden());
        QCOMPARE(p->frmCurrent(), &main);
        QVERIFY(p.tray->intray());
        QCOMPARE(p.tray->traytip(), QString());
        QVERIFY(p.tray->trayicon() != nullptr);
        QVERIFY(p.dialogs->shown.isEmpty());
        QVERIFY(main.windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(main.windowFlags().testFlag(Qt::Tool));
    }

    void configuredEntriesAreShown() {
        TestProgram p;
        p.setMon(QStringLiteral("NoOfServers"), QStringLiteral("3"));
        p.setMon(QStringLiteral("MName0"), QStringLiteral("Web"));
        // The lower-case key has to be found all the same: names of settings are matched without
        // regard to case.
        p.setMon(QStringLiteral("mname1"), QStringLiteral("Mail"));
        // A count of 3 covers slots 0 to 2, so the name of slot 3 must not show.
        p.setMon(QStringLiteral("MName3"), QStringLiteral("Beyond the count"));
        // The leading number is what counts, so this reads as 2.
        p.setMon(QStringLiteral("NoOfGateWays"), QStringLiteral("2 gateways"));
        p.setMon(QStringLiteral("GateWayName0"), QStringLiteral("Gate A"));
        p.setMon(QStringLiteral("GateWayName1"), QStringLiteral("Gate B"));
        QVERIFY(p->startUp());
        frmMain& main = p->mainWindow();
        // Slot 2 has no name: its label shows, empty.
        QCOMPARE(visibleCaptions(main, QStringLiteral("lblServer")),
                 QStringList({QStringLiteral("Web"), QStringLiteral("Mail"), QString()}));
        QCOMPARE(p->state().intServerCount, qint16(3));
        QVERIFY(p->gateWayLoaded());
        QCOMPARE(p->state().intGateCount, qint16(2));
        QCOMPARE(visibleCaptions(p->gateWayWindow(), QStringLiteral("lblGateWay")),
                 QStringList({QStringLiteral("Gate A"), QStringLiteral("Gate B")}));
        QVERIFY(p->gateWayWindow().isHidden());
    }

    void badCountsAreRead_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("count");
        // The grid has eight slots, so 40 is cut to 8; a count below zero or without a number
        // becomes 0.
        QTest::newRow("not a number") << "many" << 0;
        QTest::newRow("negative") << "-3" << 0;
        QTest::newRow("above eight") << "40" << 8;
    }
    void badCountsAreRead() {
        QFETCH(QString, stored);
        QFETCH(int, count);
        TestProgram p;
        p.setMon(QStringLiteral("NoOfServers"), stored);
        p.setMon(QStringLiteral("NoOfGateWays"), stored);
        QVERIFY(p->startUp());
        QCOMPARE(p->state().intServerCount, qint16(count));
        QCOMPARE(visibleCaptions(p->mainWindow(), QStringLiteral("lblServer")).size(), count);
        QCOMPARE(p->gateWayLoaded(), count > 0);
        if (count > 0) {
            QCOMPARE(p->state().intGateCount, qint16(count));
        }
    }

    void secondInstanceIsRefused() {
        TestProgram p;
        // A gateway is configured so that the check for an unloaded gateway window below means
        // something: with one stored, a start that went through would load it.
        p.setMon(QStringLiteral("NoOfGateWays"), QStringLiteral("1"));
        p.singleInstance->result = SingleInstance::Claim::OtherInstance;
        QVERIFY(!p->startUp());
        QCOMPARE(p.dialogs->shown.size(), 1);
        QCOMPARE(p.dialogs->shown[0].text,
                 QStringLiteral("You are already running an instance of this application"));
        QCOMPARE(p.dialogs->shown[0].title, QStringLiteral("Tarvik"));
        QCOMPARE(p.dialogs->shown[0].buttons, DialogButtons::Ok);
        QVERIFY(!p->gateWayLoaded());
        QVERIFY(!p.tray->intray());
        QVERIFY(!Timer(p->mainWindow().monitor(), QStringLiteral("tmrMon")).isActive());
    }

    // When the one-instance claim cannot be made at all, the program does not start either:
    // two monitors could otherwise run at once.
    void startWithoutAClaimIsRefused() {
        TestProgram p;
        p.singleInstance->result = SingleInstance::Claim::Unavailable;
        QVERIFY(!p->startUp());
        QCOMPARE(p.dialogs->shown.size(), 1);
        QVERIFY(p.dialogs->shown[0].text.contains(QStringLiteral("no lock for you")));
        QCOMPARE(p.dialogs->shown[0].icon, DialogIcon::Exclamation);
        QVERIFY(!p.tray->intray());
        QVERIFY(!Timer(p->mainWindow().monitor(), QStringLiteral("tmrMon")).isActive());
    }

    void timersFollowThePlan() {
        TestProgram p;
        QVERIFY(p->startUp());
        frmMain& m = p->mainWindow();
        // No gateways are stored, so startUp() did not load this window and the call here is what
        // provides it. Its monitor's timers must follow the plan even though the window is hidden.
        FrmGateWay& g = p->gateWayWindow();
        frmPopups& u = p->popups();
        struct Planned {
            const char* name;
            QTimer& timer;
            int interval;
            bool enabled;
        };
        // The panel and banner timers of a hidden window rest and run while it shows.
        const Planned plan[] = {
            {"tmrMon", Child<QTimer>(m.monitor(), "tmrMon"), 50000, true},
            {"tmrUpdater", Child<QTimer>(m, "tmrUpdater"), 1000, false},
            {"tmrScroll", Child<QTimer>(m, "tmrScroll"), 50, false},
            {"tmrAlert(0)", Child<QTimer>(m.monitor(), "tmrAlert0"), 10000, false},
            {"tmrAlert(1)", Child<QTimer>(m.monitor(), "tmrAlert1"), 1000, false},
            {"tmrAlert(2)", Child<QTimer>(m.monitor(), "tmrAlert2"), 1000, false},
            {"tmrHide", Child<QTimer>(m, "tmrHide"), 2, false},
            {"TmrCheckGateWays", Child<QTimer>(g.monitor(), "TmrCheckGateWays"), 1000, true},
            {"tmrDealWithResponseCodes", Child<QTimer>(g.monitor(), "tmrDealWithResponseCodes"),
             10000, false},
            {"tmrStarted", Child<QTimer>(g.monitor(), "tmrStarted"), 65000, true},
            {"gateway tmrUpdater", Child<QTimer>(g, "tmrUpdater"), 1000, false},
            {"gateway tmrScroll", Child<QTimer>(g, "tmrScroll"), 50, false},
            {"tmrAlert2(0)", Child<QTimer>(g.monitor(), "tmrAlert20"), 10000, false},
            {"tmrAlert2(1)", Child<QTimer>(g.monitor(), "tmrAlert21"), 1000, false},
            {"tmrAlert2(2)", Child<QTimer>(g.monitor(), "tmrAlert22"), 1000, false},
            {"tmrEnd", Child<QTimer>(u, "tmrEnd"), 3000, false},
        };
        for (const Planned& t : plan) {
            QVERIFY2(t.timer.interval() == t.interval, t.name);
            QVERIFY2(t.timer.isActive() == t.enabled, t.name);
            QVERIFY2(!t.timer.isSingleShot(), t.name);
            // Qt's default coarse timer may be off by up to 5 percent, which for the 50000 ms
            // timer is 2500 ms; a precise one aims at millisecond accuracy.
            QVERIFY2(t.timer.timerType() == Qt::PreciseTimer, t.name);
        }
        m.show();
        g.show();
        for (QWidget* window : {static_cast<QWidget*>(&m), static_cast<QWidget*>(&g)}) {
            QVERIFY(Child<QTimer>(*window, "tmrUpdater").isActive());
            QVERIFY(Child<QTimer>(*window, "tmrScroll").isActive());
        }
        g.hide();
        QVERIFY(!Child<QTimer>(g, "tmrUpdater").isActive());
        QVERIFY(!Child<QTimer>(g, "tmrScroll").isActive());
    }

    void menusAreAsDesigned() {
        TestProgram p;
        frmPopups& u = p->popups();
        QCOMPARE(Child<QMenu>(u, QStringLiteral("mnuMain")).title(), QStringLiteral("MainWeb"));
        QCOMPARE(menuTree(&Child<QMenu>(u, QStringLiteral("mnuMain"))),
                 QStringList({"mnuPing Ping Server", "mnuRemserv Remove Server",
                              "mnuEdit Edit Server Properties..", "mnuOpenWeb Open Web Page",
                              "mnuCritical Critical", "  mnuReboot Reboot Server",
                              "  mnuDead Dead Server", "mnuServerHistory History...",
                              "mnuServerPause Pause Checks", "mnuServerAck Acknowledge..."}));
        QCOMPARE(Child<QMenu>(u, QStringLiteral("mnuQuitMain")).title(), QStringLiteral("SysTray"));
        QCOMPARE(
            menuTree(&Child<QMenu>(u, QStringLiteral("mnuQuitMain"))),
            QStringList({"mnuQuit Quit Application", "mnuSpeak Speech", "mnuShowLog ..Show Log",
                         "mnuToggle Toggle", "  mnuShowGate Show Gateway", "  mnuShowWeb Show Web",
                         "  mnuShowpollers Show Pollers", "mnuHistory History...",
                         "mnuSettings Settings..."}));
        QCOMPARE(Child<QMenu>(u, QStringLiteral("mnuGateMain")).title(),
                 QStringLiteral("MainGateWay"));
        QCOMPARE(menuTree(&Child<QMenu>(u, QStringLiteral("mnuGateMain"))),
                 QStringList({"mnuGatePing Ping Server", "mnuRemGate Remove Server",
                              "mnuEditGate Edit Server Properties", "mnuCriticalGate Critical",
                              "  mnuGateReBoot Re Boot Server", "  mnuGateDie dead Server",
                              "mnuGateHistory History...", "mnuGatePause Pause Checks",
                              "mnuGateAck Acknowledge..."}));
        for (const char* name : {"mnuMain", "mnuQuitMain", "mnuGateMain"}) {
            QMenu* menu = &Child<QMenu>(u, QString::fromLatin1(name));
            // This goes over the top-level entries and not the items inside submenus. mnuSpeak
            // sits in mnuQuitMain, so in the other two menus no entry may be checked; its tick
            // means that speech is on from the start.
            for (QAction* action : menu->actions()) {
                QVERIFY(action->isEnabled() && action->isVisible() && !action->isSeparator());
                QCOMPARE(action->isChecked(),
                         action == &Child<QAction>(u, QStringLiteral("mnuSpeak")));
            }
        }
        QVERIFY(Child<QAction>(u, QStringLiteral("mnuSpeak")).isCheckable());
    }

    // Each stored sentence raises the serial, a repeated one too; a muted one raises nothing.
    void speechFollowsTheSwitch() {
        TestProgram p;
        Speak(p->services(), QStringLiteral("first"));
        QCOMPARE(p.sayThis(), QStringLiteral("first"));
        QCOMPARE(speechSerial(p), QStringLiteral("1"));
        // The menu tick is the switch: while it is off, Speak() leaves both the stored sentence
        // and the serial as they were.
        Child<QAction>(p->popups(), QStringLiteral("mnuSpeak")).setChecked(false);
        Speak(p->services(), QStringLiteral("second"));
        QCOMPARE(p.sayThis(), QStringLiteral("first"));
        QCOMPARE(speechSerial(p), QStringLiteral("1"));
        Child<QAction>(p->popups(), QStringLiteral("mnuSpeak")).setChecked(true);
        Speak(p->services(), QStringLiteral("third"));
        QCOMPARE(p.sayThis(), QStringLiteral("third"));
        // The muted sentence left no gap: the serial goes from 1 to 2, not to 3.
        QCOMPARE(speechSerial(p), QStringLiteral("2"));
        Speak(p->services(), QStringLiteral("third"));
        QCOMPARE(p.sayThis(), QStringLiteral("third"));
        QCOMPARE(speechSerial(p), QStringLiteral("3"));
    }

    // The serial counts on from the stored one, whoever wrote it; damaged text starts afresh.
    void speechSerialCountsOnFromTheStore_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("raised");
        QTest::newRow("counted before") << "41"
                                        << "42";
        QTest::newRow("blanks around") << " 7 "
                                       << "8";
        // 4294967296 is 2 to the power 32, one more than an unsigned 32-bit counter can hold, so
        // the serial needs a wider type.
        QTest::newRow("beyond 32 bits") << "4294967296"
                                        << "4294967297";
        QTest::newRow("not a number") << "x3"
                                      << "1";
        QTest::newRow("negative") << "-4"
                                  << "1";
        // Unlike the counts of servers and gateways, a serial is not read by its leading number:
        // 2.5 is not taken as 2 but discarded, and the count restarts at 1.
        QTest::newRow("fraction") << "2.5"
                                  << "1";
    }
    void speechSerialCountsOnFromTheStore() {
        QFETCH(QString, stored);
        QFETCH(QString, raised);
        TestProgram p;
        storeOf(p).setValue(kApplication, kSpeechSection, kSayThisSerialKey, stored);
        Speak(p->services(), QStringLiteral("again"));
        QCOMPARE(speechSerial(p), raised);
    }

    // A listener that sees a new serial must find the sentence it stands for: both go in one
    // write. When it cannot be written, the serial stays.
    void speechSerialFollowsTheSentence() {
        TestProgram p;
        RecordingStore store(p->services().store);
        const Services& s = p->services();
        // The members are set by position, so their order must match that of Services. The
        // recording store replaces the second one, and the rest are the program's own.
        const Services recorded{s.clock,   store,      s.log,      s.beeper,
                                s.http,    s.dialogs,  s.launcher, s.echo,
                                s.sockets, s.notifier, s.state,    s.programFolder};
        Speak(recorded, QStringLiteral("Mail is down"));
        QCOMPARE(store.writes, QStringList({"SayThis=Mail is down|SayThisSerial=1"}));
        store.writes.clear();
        store.refuse = true;
        Speak(recorded, QStringLiteral("Web is down"));
        // The attempt is still made with the next serial, 2, but refused, so the stored serial
        // stays 1 and goes on matching the sentence stored with it.
        QCOMPARE(store.writes, QStringList({"SayThis=Web is down|SayThisSerial=2"}));
        QCOMPARE(speechSerial(p), QStringLiteral("1"));
    }

    void gridsSitAtTheirPlaces() {
        TestProgram p;
        QVERIFY(p->startUp());
        frmMain& main = p->mainWindow();
        FrmGateWay& gateway = p->gateWayWindow();
        auto server = [&main](int slot) -> QLabel& {
            return Child<QLabel>(main, QStringLiteral("lblServer%1").arg(slot));
        };
        auto gate = [&gateway](int slot) -> QLabel& {
            return Child<QLabel>(gateway, QStringLiteral("lblGateWay%1").arg(slot));
        };
        // Positions are in twips, taken as left, top, width and height. The checked slots fit
        // columns of two filled from the top: slot 7 is column 7 / 2 = 3, row 7 % 2 = 1. With
        // columns 2280 apart and rows 960 apart that gives 120 + 3 * 2280 = 6960 and 1200 + 960 =
        // 2160.
        QCOMPARE(server(0).geometry(), TwipsRect(120, 1200, 2055, 735));
        QCOMPARE(server(1).geometry(), TwipsRect(120, 2160, 2055, 735));
        QCOMPARE(server(7).geometry(), TwipsRect(6960, 2160, 2055, 735));
        // The gateway grid has measures of its own: slot 4 is wider, 2175 against the 2055 of slot
        // 7, and the rows stand 840 apart instead of 960.
        QCOMPARE(gate(4).geometry(), TwipsRect(4680, 1200, 2175, 735));
        QCOMPARE(gate(7).geometry(), TwipsRect(7080, 2040, 2055, 735));
        QVERIFY(gate(0).font().bold());
        QVERIFY(!server(0).font().bold());
        QCOMPARE(server(3).font().pointSizeF(), 13.5);
        QCOMPARE(Background(server(3)), QColor(0, 0, 0));
        QCOMPARE(server(3).palette().color(QPalette::WindowText), QColor(255, 255, 0));
        QCOMPARE(Background(p->mainWindow()), QColor(128, 128, 255));
        QCOMPARE(p->mainWindow().pos(), QPoint(TwipsToPixels(660), TwipsToPixels(1530)));
    }

    // The gateway window opens where the main window last stood; without a usable place it
    // keeps its design place.
    void gatewayWindowTakesTheStoredPlace_data() {
        QTest::addColumn<QString>("top");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QPoint>("place");
        const QPoint design(TwipsToPixels(1305), TwipsToPixels(660));
        // QPoint takes left before top, while the columns above give top before left, so 1500 and
        // 3000 change places in the expected point.
        QTest::newRow("stored") << "1500"
                                << "3000" << QPoint(TwipsToPixels(3000), TwipsToPixels(1500));
        QTest::newRow("absent") << ""
                                << "" << design;
        // One unusable value spoils the pair: the left of 3000 is good, yet the window does not
        // take it.
        QTest::newRow("not a number") << "top"
                                      << "3000" << design;
        // 9e7 is a valid number, 90 million twips, so it gets past the parsing and is turned down
        // for lying beyond the screens.
        QTest::newRow("off every screen") << "9e7"
                                          << "9e7" << design;
    }
    void gatewayWindowTakesTheStoredPlace() {
        QFETCH(QString, top);
        QFETCH(QString, left);
        QFETCH(QPoint, place);
        TestProgram p;
        p.setMon(QStringLiteral("TOP"), top);
        p.setMon(QStringLiteral("LEFT"), left);
        QCOMPARE(p->gateWayWindow().pos(), place);
    }

    void unloadStoresThePlace() {
        TestProgram p;
        QVERIFY(p->startUp());
        // Left and top differ, so that a mix-up of the two would show.
        p->mainWindow().move(TwipsToPixels(1440), TwipsToPixels(2880));
        p->mainWindow().Unload();
        // A window stands on whole pixels, so the expected value goes through the same conversion
        // to pixels and back instead of being a flat 2880.
        QCOMPARE(p.mon(QStringLiteral("TOP")).toDouble(), PixelsToTwips(TwipsToPixels(2880)));
        QCOMPARE(p.mon(QStringLiteral("LEFT")).toDouble(), PixelsToTwips(TwipsToPixels(1440)));
        QVERIFY(!Timer(p->mainWindow().monitor(), QStringLiteral("tmrMon")).isActive());
        QVERIFY(!p.tray->intray());
    }

    // Stored names are text: markup in them is shown as it stands, never rendered.
    void namesAreShownAsText() {
        TestProgram p;
        p.setMon(QStringLiteral("NoOfServers"), QStringLiteral("1"));
        p.setMon(QStringLiteral("MName0"), QStringLiteral("<b>DB</b>"));
        QVERIFY(p->startUp());
        auto& label = Child<QLabel>(p->mainWindow(), QStringLiteral("lblServer0"));
        QCOMPARE(label.text(), QStringLiteral("<b>DB</b>"));
        // text() returns the markup unchanged in either case. The format is what decides: under
        // QLabel's default of automatic detection this name would be drawn as a bold DB.
        QCOMPARE(label.textFormat(), Qt::PlainText);
    }

    // A count is read as its leading number: "3.5" shows three labels, as a loop over the
    // slots takes the count minus one to the nearest whole number, ties to even.
    void fractionalCountsShowTheRoundedRange_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("shown");
        // 3.5 - 1 = 2.5 goes to the even 2, giving slots 0 to 2, three labels; 4.5 - 1 = 3.5 goes
        // to 4, giving five; 2.6 - 1 = 1.6 goes to 2, giving three; 0.4 - 1 = -0.6 goes to -1,
        // which leaves no slot to show.
        QTest::newRow("3.5") << "3.5" << 3;
        QTest::newRow("4.5") << "4.5" << 5;
        QTest::newRow("2.6") << "2.6" << 3;
        QTest::newRow("0.4") << "0.4" << 0;
    }
    void fractionalCountsShowTheRoundedRange() {
        QFETCH(QString, stored);
        QFETCH(int, shown);
        TestProgram p;
        p.setMon(QStringLiteral("NoOfServers"), stored);
        QVERIFY(p->startUp());
        QCOMPARE(visibleCaptions(p->mainWindow(), QStringLiteral("lblServer")).size(), shown);
    }
};

// Widgets need a QApplication, which this main creates. The .moc file is included after it because
// the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(StartUpTest)
#include "tst_startup.moc"
