// How long the history window takes to open on a year of history, on a real X display: from
// the call that shows it to its chart of the selected entry on the screen. The window reads
// the database through SqliteHistorySource, as the program's does, with its clock at the
// year's last check, and is shown on the entry as the entry's menu shows it (showEntryOf).
//
// A window of the process is opened once first and left out, since it loads the fonts and
// styles a running program has loaded long before. Then each round makes a new source and
// a new window, as the first History... of a session does, and times:
//   open-day     showEntryOf() to the chart of the last 24 hours on the screen
//   reopen-day   the window hidden, then shown again the same way, to the same chart
//   switch-year  a click on the 1 y button to the year's chart on the screen
//   reopen-year  the window, hidden while on 1 y, shown again to the year's chart
//   switch-day   a click back on the 24 h button to that chart
// "On the screen": the window emitted historyShown() for the span, the chart was painted
// after it, that paint's flush to the X server ended and a round trip to the server
// returned, so that the server has drawn it. Each figure is printed as a line "NAME
// SIGNAL_MS SCREEN_MS PAINT_MS" (the time to the signal, to the screen, and the time the
// chart's paint took of it). A step that takes longer
// than LIMIT_S seconds ends the program, with a line "NAME over LIMIT_S" (exit status 3): the
// window's thread cannot be waited for otherwise.
//
// Usage: history_window DATABASE first|most-outages ROUNDS LIMIT_S   (on an X display)
//   first         the first entry, the one History... in the tray opens on
//   most-outages  the entry with the most outages in the year, the most rows in its table
#include "history/SqliteHistorySource.h"
#include "historyview/HistoryWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <xcb/xcb.h>

using namespace tarvik;

namespace {

class FixedClock final : public Clock {
public:
    explicit FixedClock(QDateTime now) : now_(std::move(now)) { steady_.start(); }
    QDateTime now() const override { return now_; }
    qint64 steadyMs() const override { return steady_.elapsed(); }

private:
    QDateTime now_;
    QElapsedTimer steady_;
};

// Ends the process when a step overruns, from a thread of its own, since the main thread
// may be busy for minutes inside the window's code.
class Watchdog final {
public:
    explicit Watchdog(int limitS) : limitS_(limitS), thread_([this] { run(); }) {}
    ~Watchdog() {
        stopping_ = true;
        thread_.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    void arm(const char* name) {
        std::snprintf(name_, sizeof name_, "%s", name);
        deadline_ = Now() + qint64{limitS_} * 1000;
    }
    void disarm() { deadline_ = 0; }

private:
    static qint64 Now() {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
    void run() {
        while (!stopping_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const qint64 deadline = deadline_;
            if (deadline != 0 && Now() > deadline) {
                std::printf("%s over %d\n", name_, limitS_);
                std::fflush(stdout);
                std::_Exit(3);
            }
        }
    }

    const int limitS_;
    char name_[32] = {};
    std::atomic<qint64> deadline_ = 0;
    std::atomic<bool> stopping_ = false;
    std::thread thread_;
};

// Sees every event delivered, to tell when the chart painted after the history was shown was
// flushed: the paint runs inside the window's update request (or, before the window was
// first drawn, inside its expose event), whose flush has ended when that event returns.
class Application final : public QApplication {
public:
    using QApplication::QApplication;

    // Watches window for its chart's first flush after the history for span is shown.
    void watch(HistoryWindow* window, HistorySpan span) {
        window_ = window;
        chart_ = window->findChild<QWidget*>(QStringLiteral("chart"));
        span_ = span;
        signalNs_.reset();
        screenNs_.reset();
        painted_ = false;
        paintNs_ = 0;
        clock_.start();
    }
    void unwatch() {
        window_ = nullptr;
        chart_ = nullptr;
    }
    std::optional<qint64> signalNs() const { return signalNs_; }
    std::optional<qint64> screenNs() const { return screenNs_; }
    qint64 paintNs() const { return paintNs_; }

    void historyShown(HistorySpan span) {
        if (window_ && span == span_ && !signalNs_) {
            signalNs_ = clock_.nsecsElapsed();
        }
    }

    bool notify(QObject* receiver, QEvent* event) override {
        const QEvent::Type type = event->type();
        const qint64 before = clock_.nsecsElapsed();
        const bool result = QApplication::notify(receiver, event);
        if (!window_ || !signalNs_ || screenNs_) {
            return result;
        }
        if (receiver == chart_ && type == QEvent::Paint) {
            painted_ = true;
            paintNs_ += clock_.nsecsElapsed() - before;
        } else if (painted_ && ((receiver == window_ && type == QEvent::UpdateRequest) ||
                                (receiver == window_->windowHandle() && type == QEvent::Expose))) {
            RoundTrip();
            screenNs_ = clock_.nsecsElapsed();
        }
        return result;
    }

private:
    // Returns once the X server has handled every request sent before.
    static void RoundTrip() {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (x11 == nullptr) {
            std::fprintf(stderr, "history_window: not on an X display\n");
            std::exit(1);
        }
        xcb_connection_t* connection = x11->connection();
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }

    HistoryWindow* window_ = nullptr;
    QWidget* chart_ = nullptr;
    HistorySpan span_ = HistorySpan::Day;
    QElapsedTimer clock_;
    std::optional<qint64> signalNs_;
    std::optional<qint64> screenNs_;
    bool painted_ = false;
    qint64 paintNs_ = 0;
};

// Runs the event loop until the watched history is on the screen; prints its times unless
// name is empty.
void Wait(Application& app, Watchdog& watchdog, const char* name) {
    watchdog.arm(*name != '\0' ? name : "warm-up");
    QEventLoop loop;
    QTimer poll;
    poll.callOnTimeout(&loop, [&] {
        if (app.screenNs()) {
            loop.quit();
        }
    });
    poll.start(1);
    loop.exec();
    watchdog.disarm();
    if (*name != '\0') {
        std::printf("%s %.2f %.2f %.2f\n", name, static_cast<double>(*app.signalNs()) / 1e6,
                    static_cast<double>(*app.screenNs()) / 1e6,
                    static_cast<double>(app.paintNs()) / 1e6);
        std::fflush(stdout);
    }
}

// Lets the events left by the last step run, so that the next one starts from rest.
void Settle() {
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
}

struct Window {
    SqliteHistorySource source;
    HistoryWindow window;
    QAbstractButton* dayButton = nullptr;
    QAbstractButton* yearButton = nullptr;

    Window(Application& app, const QString& path, const Clock& clock)
        : source(path), window(source, [](const QString&, const QDateTime&, const QDateTime&) {
              return QStringLiteral("not exported in this bench");
          }) {
        window.setClock(clock);
        QObject::connect(&window, &HistoryWindow::historyShown, &app,
                         [&app](qint64, HistorySpan span) { app.historyShown(span); });
        dayButton = window.findChild<QAbstractButton*>(QStringLiteral("btnDay"));
        yearButton = window.findChild<QAbstractButton*>(QStringLiteral("btnYear"));
        if (dayButton == nullptr || yearButton == nullptr) {
            std::fprintf(stderr, "history_window: the span buttons are not found\n");
            std::exit(1);
        }
    }
};

} // namespace

int main(int argc, char* argv[]) {
    Application app(argc, argv);
    if (argc != 5 ||
        (std::strcmp(argv[2], "first") != 0 && std::strcmp(argv[2], "most-outages") != 0)) {
        std::fprintf(stderr, "usage: history_window DATABASE first|most-outages ROUNDS LIMIT_S\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const bool mostOutages = std::strcmp(argv[2], "most-outages") == 0;
    const int rounds = std::atoi(argv[3]);
    Watchdog watchdog(std::atoi(argv[4]));

    SqliteHistorySource probe(path);
    const std::vector<HistoryEntry> entries = probe.entries();
    if (entries.empty()) {
        std::fprintf(stderr, "history_window: no entry in %s: %s\n", qPrintable(path),
                     qPrintable(probe.problem()));
        return 1;
    }
    QDateTime now;
    for (const HistoryEntry& entry : entries) {
        if (!now.isValid() || entry.lastChecked > now) {
            now = entry.lastChecked;
        }
    }
    const HistoryEntry* chosen = &entries.front();
    std::size_t chosenOutages = probe.load(chosen->id, HistorySpan::Year, now).outages.size();
    for (const HistoryEntry& entry : entries) {
        const std::size_t outages = probe.load(entry.id, HistorySpan::Year, now).outages.size();
        if (mostOutages && outages > chosenOutages) {
            chosenOutages = outages;
            chosen = &entry;
        }
    }
    std::printf("entry %s, %zu outages in the year shown on 1 y\n", qPrintable(chosen->name),
                chosenOutages);
    std::fflush(stdout);
    const FixedClock clock(now);
    const auto show = [chosen](Window& window) {
        window.window.showEntryOf(chosen->kind, chosen->target, chosen->name);
    };

    {
        Window warmUp(app, path, clock);
        app.watch(&warmUp.window, HistorySpan::Day);
        show(warmUp);
        Wait(app, watchdog, "");
        app.unwatch();
    }
    Settle();

    for (int round = 0; round < rounds; ++round) {
        Window window(app, path, clock);

        app.watch(&window.window, HistorySpan::Day);
        show(window);
        Wait(app, watchdog, "open-day");
        Settle();

        window.window.hide();
        Settle();
        app.watch(&window.window, HistorySpan::Day);
        show(window);
        Wait(app, watchdog, "reopen-day");
        Settle();

        app.watch(&window.window, HistorySpan::Year);
        window.yearButton->click();
        Wait(app, watchdog, "switch-year");
        Settle();

        window.window.hide();
        Settle();
        app.watch(&window.window, HistorySpan::Year);
        show(window);
        Wait(app, watchdog, "reopen-year");
        Settle();

        app.watch(&window.window, HistorySpan::Day);
        window.dayButton->click();
        Wait(app, watchdog, "switch-day");
        Settle();
        app.unwatch();
    }
    return 0;
}
