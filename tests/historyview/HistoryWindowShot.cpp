// Shows the history window on a web server's week, with plausible checks every 50 seconds,
// a night the monitor was off and three outages, on the running display and saves its
// picture, for the pictures in docs/ (history-window@2x.png on a display scaled
// twice). scripts/shots runs it under Xvfb at both scales:
//   xvfb-run -a -s "-screen 0 1600x1200x24" build/bin/history_window_shot docs
#include "historyview/FakeHistorySource.h"
#include "historyview/HistoryWindow.h"
#include "support/Child.h"
#include "support/CoreFakes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTest>
#include <cmath>
#include <cstdio>
#include <random>

using namespace tarvik;
using namespace tarvik::test;

namespace {

// Invents thirty days of checks up to a fixed moment and lets a real HistoryWindow draw them
// through a fake source and a fake clock. ShopChecks fills its outages and checks once, while it
// is constructed; history() then cuts the outages, uptime figures and points for a span out of
// them whenever the window asks. main() waits until the window reports that the week has arrived
// before it grabs the widget.
const QDateTime kNow(QDate(2026, 12, 14), QTime(15, 42, 10));
constexpr qint64 kShop = 3;
constexpr int kInterval = 50;

struct Down {
    QDateTime start;
    qint64 seconds;
    QString reason;
};

// The shop's checks of the last 30 days: slower in working hours, now and then a slow one,
// no checks while the monitor was off, failures during the outages.
struct ShopChecks {
    std::vector<Down> outages;
    QDateTime offFrom;
    QDateTime offUntil;
    std::vector<ResponsePoint> checks;

    ShopChecks() {
        const QDate today = kNow.date();
        outages = {
            {QDateTime(today.addDays(-12), QTime(3, 11, 5)), 1250,
             QStringLiteral("HTTP 502 Bad Gateway")},
            {QDateTime(today.addDays(-5), QTime(14, 2, 40)), 400,
             QStringLiteral("HTTP 503 Service Unavailable")},
            {QDateTime(today.addDays(-2), QTime(9, 15, 0)), 4320,
             QStringLiteral("Connection timed out after 5000 milliseconds")},
            {QDateTime(today.addDays(-1), QTime(22, 40, 20)), 150,
             QStringLiteral("Could not resolve host: shop.example.com")},
        };
        offFrom = QDateTime(today.addDays(-4), QTime(1, 10));
        offUntil = QDateTime(today.addDays(-4), QTime(6, 35));

        // The fixed seed repeats the same draws on every run, so with the same standard library
        // the chart keeps its shape from one picture to the next.
        std::mt19937 random(20261214);
        std::lognormal_distribution<double> jitter(0.0, 0.18);
        std::uniform_real_distribution<double> chance(0.0, 1.0);
        for (QDateTime at = kNow.addDays(-30); at <= kNow; at = at.addSecs(kInterval)) {
            // The end is exclusive: 01:10 to 06:35 leaves out 390 checks, and history() has no
            // points there at all, neither answered nor failed.
            if (at >= offFrom && at < offUntil) {
                continue;
            }
            const double hour = at.time().hour() + at.time().minute() / 60.0;
            const bool weekend = at.date().dayOfWeek() >= 6;
            const double load = weekend ? 0.3 : 1.0;
            // A bell curve around 13:30, before jitter: a weekday peaks at 118 + 74 = 192 ms, a
            // weekend at 118 + 74 * 0.3, about 140 ms. It has all but vanished by midnight, so the
            // day changes without a step.
            const double busy = std::exp(-std::pow((hour - 13.5) / 3.2, 2)) * load;
            double ms = (118 + 74 * busy) * jitter(random);
            // About 4 checks in 1000, some 7 of a day's 1728, take 600 to 1500 ms longer.
            if (chance(random) < 0.004) {
                ms += 600 + 900 * chance(random);
            }
            ResponsePoint check;
            check.at = at;
            check.checks = 1;
            // A failed check keeps its response times empty; history() recognises a failure by the
            // missing mean, uptime() by the count.
            if (isDown(at)) {
                check.failures = 1;
            } else {
                check.meanMs = check.minMs = check.maxMs = std::round(ms);
            }
            checks.push_back(check);
        }
    }

    // The end is exclusive: the 150 s outage from 22:40:20 fails the checks at 22:40:30, 22:41:20
    // and 22:42:10, and the one at 22:43:00 answers again.
    bool isDown(const QDateTime& at) const {
        return std::any_of(outages.begin(), outages.end(), [&at](const Down& down) {
            return at >= down.start && at < down.start.addSecs(down.seconds);
        });
    }

    // The share of checks that answered, not of time, so hours without checks count neither way.
    // The last day holds 1729 checks, both ends included, 3 of them failed: 99.83 %. Without any
    // check there is no figure.
    std::optional<double> uptime(const QDateTime& since) const {
        int total = 0;
        int up = 0;
        for (const ResponsePoint& check : checks) {
            if (check.at >= since) {
                ++total;
                up += check.failures == 0 ? 1 : 0;
            }
        }
        return total == 0 ? std::nullopt : std::optional(100.0 * up / total);
    }

    // Single checks for up to a week, hourly summaries beyond, as the history keeps them.
    EntryHistory history(HistorySpan span) const {
        EntryHistory history;
        history.uptime = {uptime(kNow.addDays(-1)), uptime(kNow.addDays(-7)),
                          uptime(kNow.addDays(-30))};
        const QDateTime since = kNow.addSecs(-SpanSeconds(span));
        for (const Down& down : outages) {
            // An outage that began before the span but ended within it is kept with its full start
            // and length.
            if (down.start.addSecs(down.seconds) >= since) {
                history.outages.push_back({down.start,
                                           down.start.addSecs(down.seconds),
                                           down.seconds,
                                           down.reason,
                                           {},
                                           {}});
            }
        }
        const bool summarise = span == HistorySpan::Month || span == HistorySpan::Year;
        for (const ResponsePoint& check : checks) {
            if (check.at < since) {
                continue;
            }
            if (!summarise) {
                history.points.push_back(check);
                continue;
            }
            const QDateTime hour(check.at.date(), QTime(check.at.time().hour(), 0));
            // Checks are in time order, so only the last bucket can be the current hour. An hour
            // without checks gets no bucket and stays a gap.
            if (history.points.empty() || history.points.back().at != hour) {
                history.points.push_back({hour, {}, {}, {}, 0, 0});
            }
            ResponsePoint& bucket = history.points.back();
            // Must be taken before the counts below change: it is the number of answers the mean
            // already holds.
            const int answered = bucket.checks - bucket.failures;
            ++bucket.checks;
            if (!check.meanMs) {
                ++bucket.failures;
                continue;
            }
            const double ms = *check.meanMs;
            // Running mean over answered checks only: 120 ms, a failure, then 150 ms gives (120 *
            // 1 + 150) / 2 = 135.
            bucket.meanMs = (bucket.meanMs.value_or(0) * answered + ms) / (answered + 1);
            bucket.minMs = std::min(bucket.minMs.value_or(ms), ms);
            bucket.maxMs = std::max(bucket.maxMs.value_or(ms), ms);
        }
        return history;
    }
};

HistoryEntry Entry(qint64 id, EntryKind kind, const char* target, const char* name, int slot) {
    return {
        id, kind, QString::fromLatin1(target), QString::fromLatin1(name), slot, kNow.addSecs(-20)};
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs");
    QDir().mkpath(folder);

    // Declared before the source and the window so that it outlives them: the history callback
    // holds a reference to it and runs on the window's reading thread.
    const ShopChecks shop;
    FakeHistorySource source;
    source.setEntries({
        Entry(1, EntryKind::Server, "http://intranet.example.lan/", "Intranet", 0),
        Entry(2, EntryKind::Server, "http://mail.example.lan/", "Mail", 1),
        Entry(kShop, EntryKind::Server, "https://shop.example.com/", "Shop", 2),
        Entry(4, EntryKind::Server, "http://wiki.example.lan/", "Wiki", 3),
        Entry(5, EntryKind::Gateway, "10.20.0.1", "Branch office", 0),
    });
    source.setHistory(
        [&shop](qint64, HistorySpan span, const QDateTime&) { return shop.history(span); });

    // Stopped at the time of the last check, so the span on screen ends where the data ends.
    FakeClock clock(kNow);
    HistoryWindow window(
        source, [](const QString&, const QDateTime&, const QDateTime&) { return QString(); });
    window.setClock(clock);
    window.resize(900, 720);
    bool weekShown = false;
    // Connected before the first read starts. showEntry() begins with 24 hours, and that result
    // leaves the flag false.
    QObject::connect(&window, &HistoryWindow::historyShown, [&weekShown](qint64, HistorySpan span) {
        weekShown = span == HistorySpan::Week;
    });
    window.showEntry(kShop);
    Child<QAbstractButton>(window, QStringLiteral("btnWeek")).click();
    // Both waits run the event loop, which the result from the reading thread needs to reach the
    // window.
    if (!QTest::qWaitForWindowExposed(&window) ||
        !QTest::qWaitFor([&weekShown] { return weekShown; })) {
        std::fprintf(stderr, "the history window did not show the week\n");
        return 1;
    }
    QTest::qWait(200);
    const qreal ratio = window.devicePixelRatio();
    const QString path = folder + QStringLiteral("/history-window") +
                         (ratio == 1 ? QString() : QStringLiteral("@%1x").arg(ratio)) +
                         QStringLiteral(".png");
    // The window's own picture: at twice the scale it is larger than the virtual screen,
    // which would cut a grab of the screen.
    if (!window.grab().save(path)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
        return 1;
    }
    return 0;
}
