/*
 * Quits the program from the tray menu and checks each stage of the exit: the question, the
 * splash, the cancelled fetch, the stored window position, the stopped timers and the end of the
 * process. Timers are looked up by name and fired by hand, so no test waits for real time to pass,
 * and the end of the process is only counted. The last test uses a fetcher that quits from inside
 * fetch, so the whole exit runs nested in a check round that must then stop without a trace.
 */
#include "MenuTestKit.h"
#include "core/platform/HttpFetcher.h"
#include "gateway/FrmGateWay.h"
#include "monitor/WebMonitor.h"
#include "support/FireTimer.h"
#include "ui/FrmExit.h"
#include "web/frmMain.h"

#include <QLabel>
#include <memory>

using namespace tarvik;
using namespace tarvik::test;

namespace {

// A fetch that waits until the operator quits from the tray menu, and is then cancelled.
class QuitDuringFetch final : public HttpFetcher {
public:
    // The callback runs in the middle of the fetch, and the exit it starts calls cancel() on this
    // same object before the result is built. The fetch fails either way; the error text tells
    // whether it was cancelled meanwhile.
    FetchResult fetch(const QString&) override {
        ++fetches;
        if (quit) {
            // The callback is emptied before it runs, so a further fetch cannot quit a second
            // time.
            std::exchange(quit, nullptr)();
        }
        return {false, {}, cancelled ? QStringLiteral("cancelled") : QStringLiteral("refused")};
    }
    // Only sets the flag, which fetch reads once the callback has returned.
    void cancel() override { cancelled = true; }

    std::function<void()> quit;
    bool cancelled = false;
    int fetches = 0;
};

} // namespace

// Quit Application: confirmation, splash, the windows unloaded, the end three seconds later.
class ExitTest final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { program = std::make_unique<TestProgram>(); }
    void cleanup() { program.reset(); }

    void cancelChangesNothing() {
        StartWith(*program, {QStringLiteral("A")}, {QStringLiteral("G")});
        // Queued before quitting, because the question takes its answer at the moment it is asked.
        program->dialogs->answers.push_back(DialogAnswer::Cancel);
        quit();

        QCOMPARE(program->dialogs->shown[0].text,
                 QStringLiteral("Are you sure you wish to exit ?"));
        QCOMPARE(program->dialogs->shown[0].title, QStringLiteral("Exit Confirm"));
        QCOMPARE(program->dialogs->shown[0].buttons, DialogButtons::OkCancel);
        QCOMPARE(program->dialogs->shown[0].icon, DialogIcon::None);
        QVERIFY(program->tray->intray());
        // Both check timers must still run: a cancelled exit leaves the monitoring as it was.
        QVERIFY(Timer((*program)->mainWindow().monitor(), QStringLiteral("tmrMon")).isActive());
        QVERIFY(Timer((*program)->gateWayWindow().monitor(), QStringLiteral("TmrCheckGateWays"))
                    .isActive());
        QVERIFY(!Timer((*program)->popups(), QStringLiteral("tmrEnd")).isActive());
        // The position is stored when the main window unloads, so an empty value shows that the
        // unloading never began.
        QCOMPARE(program->mon(MonKey::Top), QString());
        QCOMPARE(program->fakeHttp->cancels, 0);
        QCOMPARE(program->processEnds, 0);
    }

    void okShowsTheSplashUnloadsBothWindowsAndEndsAtTheEndTimer() {
        StartWith(*program, {QStringLiteral("A")}, {QStringLiteral("G")});
        (*program)->mainWindow().move(300, 150);
        quit();

        FrmExit& splash = (*program)->exitSplash();
        QVERIFY(splash.isVisible());
        QCOMPARE(Label(splash, QStringLiteral("Label1"))->text(),
                 QStringLiteral("Please Wait While Tarvik Exits"));
        QCOMPARE(program->fakeHttp->cancels, 1);
        // The position is stored at fifteen times the pixel value: 150 down gives 2250 and 300
        // across gives 4500.
        QCOMPARE(program->mon(MonKey::Top), QStringLiteral("2250"));
        QCOMPARE(program->mon(MonKey::Left), QStringLiteral("4500"));
        QVERIFY(!program->tray->intray());
        QVERIFY(!Timer((*program)->mainWindow().monitor(), QStringLiteral("tmrMon")).isActive());
        FrmGateWay& gateway = (*program)->gateWayWindow();
        // The name is passed as the failure message, so a failing run tells which of the timers
        // was still active.
        for (const char* name : {"TmrCheckGateWays", "tmrStarted"}) {
            QVERIFY2(!Timer(gateway.monitor(), QLatin1String(name)).isActive(), name);
        }
        QVERIFY(!Timer(gateway, QStringLiteral("tmrScroll")).isActive());
        QVERIFY(!Timer((*program)->mainWindow(), QStringLiteral("tmrScroll")).isActive());
        QTimer& end = Timer((*program)->popups(), QStringLiteral("tmrEnd"));
        QVERIFY(end.isActive());
        QCOMPARE(end.interval(), 3000);
        // The end waits for tmrEnd: at this point the splash is up and the windows are unloaded,
        // but nothing has ended yet.
        QCOMPARE(program->processEnds, 0);

        // The splash grows by a dot a tick until the end.
        QTimer& dots = Timer(splash, QStringLiteral("Timer1"));
        QVERIFY(dots.isActive());
        QCOMPARE(dots.interval(), 150);
        // Two ticks fired by hand add the two dots expected at the end of the text.
        FireTimer(dots);
        FireTimer(dots);
        QCOMPARE(Label(splash, QStringLiteral("Label1"))->text(),
                 QStringLiteral("Please Wait While Tarvik Exits.."));

        // Firing the end timer must also stop it, together with the dots, so that the process end
        // is asked for exactly once.
        FireTimer(end);
        QVERIFY(!end.isActive());
        QVERIFY(!dots.isActive());
        QCOMPARE(program->processEnds, 1);
    }

    // A gateway window never loaded is not loaded by the exit.
    void anUnloadedGatewayWindowStaysUnloaded() {
        // No gateway is stored here. The test asks gateWayLoaded() after the exit and does not ask
        // for the window itself.
        StartWith(*program, {QStringLiteral("A")});
        quit();
        QVERIFY(!(*program)->gateWayLoaded());
        QVERIFY(Timer((*program)->popups(), QStringLiteral("tmrEnd")).isActive());
    }

    // Quit chosen while the web round waits on a fetch: the fetch is cancelled and the round
    // ends there, storing and logging nothing on the unloaded window's behalf.
    void quitDuringAFetchEndsTheRoundQuietly() {
        auto fetcher = std::make_unique<QuitDuringFetch>();
        // Taken before the pointer is moved into the program, which owns the fetcher from then on;
        // the reference is good for as long as that program lives.
        QuitDuringFetch& http = *fetcher;
        program = std::make_unique<TestProgram>(std::move(fetcher));
        StartWith(*program, {QStringLiteral("A"), QStringLiteral("B")});
        // Set after the start, so that only a fetch of the round below can trigger the exit.
        http.quit = [this] { quit(); };

        (*program)->mainWindow().monitor().checkRound();

        QVERIFY(http.cancelled);
        // One fetch for two servers: the round stopped at A and never asked for B.
        QCOMPARE(http.fetches, 1);
        // StartWith stored each key as its field name, a dash and the server name, so finding
        // LFail-A again shows that the round wrote nothing over it.
        QCOMPARE(program->mon(SlotKey(ServerField::LFail, 0)), QStringLiteral("LFail-A"));
        QCOMPARE(program->mon(SlotKey(ServerField::DownSince, 0)), QStringLiteral("DownSince-A"));
        QCOMPARE(program->logLines(), QStringList{});
        QCOMPARE(program->sayThis(), QString());
        QVERIFY((*program)->exitSplash().isVisible());
        // The failed result came back to the round after the exit, yet no alert timer may be
        // started by it.
        QVERIFY(!Timer((*program)->mainWindow().monitor(), QStringLiteral("tmrAlert0")).isActive());
    }

private:
    // Quit Application from the tray menu, as popped by a right-click on the tray icon.
    void quit() {
        // The choice has to be queued before the tray signal, since the menu takes it as it pops.
        program->menus->choices.push_back(&MenuItem(*program, QStringLiteral("mnuQuit")));
        Q_EMIT program->tray->MouseDown(2);
    }

    std::unique_ptr<TestProgram> program;
};

QTEST_MAIN(ExitTest)
#include "tst_exit.moc"
