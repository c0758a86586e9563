// A year of history as the monitor records it: eight web servers checked every 50 seconds and
// eight gateways every 60 seconds, some of them failing, written through the history writer
// (its own thread, a transaction per round, pruning once a day) with simulated times. Prints
// the database's size, the CPU time per recorded check (all threads of the process) and how
// long the history window's reads take on the year.
//
// Usage: history_year [DAYS] [DATABASE]   (default 365 days, a file in a temporary folder)
#include "history/HistoryDatabase.h"
#include "history/HistoryExport.h"
#include "history/HistoryWriter.h"
#include "history/SqliteHistorySource.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimeZone>
#include <cstdio>
#include <sys/resource.h>

using namespace tarvik;

namespace {

constexpr qint64 kWebEveryMs = 50 * 1000;
constexpr qint64 kGatewayEveryMs = 60 * 1000;

// User and system time are added up for the whole process, so making the rounds on the main thread
// counts as well as the writer's work.
double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Bytes the process handed to write calls: what the write-ahead log costs the disk.
qint64 BytesWritten() {
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("wchar: ")) {
            // The number starts after the seven characters of the prefix. If the file can't be
            // opened or has no such line, the result is 0 and the printed write figures mean
            // nothing.
            return line.mid(7).toLongLong();
        }
    }
    return 0;
}

// Transactions not yet moved into the main file sit in the one ending in -wal, so both count.
// QFileInfo gives size 0 for a file that does not exist.
qint64 FileSize(const QString& path) {
    return QFileInfo(path).size() + QFileInfo(path + QStringLiteral("-wal")).size();
}

// Web slot 3 is down ten minutes every six hours, web slot 6 fails one check in a hundred,
// gateway slot 2 is down an hour every week, gateway slot 5 two checks in a hundred.
CheckRound WebRound(const QDateTime& at, qint64 sinceStartMs, QRandomGenerator& random) {
    CheckRound round;
    for (int slot = 0; slot < 8; ++slot) {
        bool up = true;
        if (slot == 3) {
            // The outage opens each six-hour period, the first at offset 0. With a check every 50
            // s, those at 0 to 550 s fail: 12 of the 432 in a period, an uptime of about 97.222 %.
            up = sinceStartMs % (6 * 3600 * 1000) >= 10 * 60 * 1000;
        } else if (slot == 6) {
            up = random.bounded(100) != 0;
        }
        // A failed check carries -1 for its time and an error text, a good one 80 to 399 and no
        // text. The time is drawn for good checks only, so a failure also shifts the random
        // numbers that follow.
        round.push_back({EntryKind::Server,
                         slot,
                         QStringLiteral("Server %1").arg(slot + 1),
                         QStringLiteral("https://server%1.example.test/status").arg(slot + 1),
                         at,
                         up,
                         up ? 80 + random.bounded(320) : -1,
                         up ? QString() : QStringLiteral("Couldn't connect to server"),
                         {},
                         {}});
    }
    return round;
}

CheckRound GatewayRound(const QDateTime& at, qint64 sinceStartMs, QRandomGenerator& random) {
    CheckRound round;
    for (int slot = 0; slot < 8; ++slot) {
        bool up = true;
        if (slot == 2) {
            // The first hour of each week fails: at one check a minute that is 60 of 10080, an
            // uptime of about 99.405 %.
            up = sinceStartMs % (7 * 24 * 3600 * 1000LL) >= 3600 * 1000;
        } else if (slot == 5) {
            up = random.bounded(100) >= 2;
        }
        round.push_back({EntryKind::Gateway,
                         slot,
                         QStringLiteral("Gateway %1").arg(slot + 1),
                         QStringLiteral("10.0.%1.1").arg(slot + 1),
                         at,
                         up,
                         up ? 1 + random.bounded(30) : -1,
                         up ? QString() : QStringLiteral("no answer"),
                         {},
                         {}});
    }
    return round;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int days = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 365;
    // The folder goes away with this object when main returns, so a database meant to be kept
    // needs a path on the command line.
    QTemporaryDir dir;
    const QString path =
        argc > 2 ? QString::fromLocal8Bit(argv[2]) : dir.filePath(QStringLiteral("history.sqlite"));
    // This deletes an existing file even when it was named on the command line, since the rows of
    // an earlier run would add to the size and the read times.
    QFile::remove(path);

    // A fixed offset of one hour from UTC has no daylight saving, so each simulated day is 24
    // hours long.
    const QDateTime start(QDate(2026, 1, 1), QTime(0, 0), QTimeZone(3600));
    const qint64 spanMs = days * HistoryDatabase::kDayMs;
    // The fixed seed gives the same failures and times in each run. Adding or moving a draw in the
    // round functions changes the data and makes the figures hard to compare with earlier ones.
    QRandomGenerator random(2026);
    qint64 checks = 0;
    qint64 rounds = 0;
    QElapsedTimer wall;
    wall.start();
    // The starting values are taken before the writer exists and the final ones after it is gone,
    // so opening the database and finishing the work are part of the cost.
    const double cpuBefore = CpuSeconds();
    const qint64 writtenBefore = BytesWritten();
    {
        HistoryWriter writer(path, {}, [](const QString& notice) {
            std::fprintf(stderr, "%s\n", qPrintable(notice));
        });
        qint64 nextWeb = 0;
        qint64 nextGateway = 0;
        while (nextWeb < spanMs || nextGateway < spanMs) {
            // Merges the two schedules so that rounds are handed over in time order: web 0 s,
            // gateway 0 s, web 50 s, gateway 60 s, web 100 s. On a tie, as at 300 s, web goes
            // first. A span of 24 hours makes 1728 web and 1440 gateway rounds, 25344 checks in
            // all.
            const bool web = nextWeb <= nextGateway;
            const qint64 offset = web ? nextWeb : nextGateway;
            const QDateTime at = start.addMSecs(offset);
            CheckRound round =
                web ? WebRound(at, offset, random) : GatewayRound(at, offset, random);
            (web ? nextWeb : nextGateway) += web ? kWebEveryMs : kGatewayEveryMs;
            // The size has to be read before the round is moved into the writer below.
            checks += static_cast<qint64>(round.size());
            writer.hand(std::move(round));
            // Keeps the queue short, so that no round is dropped.
            if (++rounds % 32 == 0) {
                writer.flush();
            }
        }
        writer.stop();
    }
    const double cpu = CpuSeconds() - cpuBefore;
    const qint64 written = BytesWritten() - writtenBefore;
    std::printf("%d days: %lld rounds, %lld checks recorded in %.1f s (%.1f s CPU)\n", days,
                static_cast<long long>(rounds), static_cast<long long>(checks),
                static_cast<double>(wall.elapsed()) / 1000.0, cpu);
    // For example, 92.5 s of CPU over 9250000 checks prints as 0.0100 ms.
    std::printf("CPU per recorded check: %.4f ms\n", cpu * 1000.0 / static_cast<double>(checks));
    std::printf("written to disk: %.1f KB per round, %.1f MB per day\n",
                static_cast<double>(written) / 1e3 / static_cast<double>(rounds),
                static_cast<double>(written) / 1e6 / days);
    std::printf("database size: %.2f MB (%lld bytes)\n", static_cast<double>(FileSize(path)) / 1e6,
                static_cast<long long>(FileSize(path)));

    // The reads take the end of the simulated span as the present. With the real clock, the
    // shorter spans could miss the recorded data.
    const QDateTime now = start.addMSecs(spanMs);
    SqliteHistorySource source(path);
    QElapsedTimer timer;
    timer.start();
    const std::vector<HistoryEntry> entries = source.entries();
    std::printf("entries(): %zu entries in %.1f ms\n", entries.size(),
                static_cast<double>(timer.nsecsElapsed()) / 1e6);
    const std::pair<HistorySpan, const char*> spans[] = {{HistorySpan::Day, "day"},
                                                         {HistorySpan::Week, "week"},
                                                         {HistorySpan::Month, "month"},
                                                         {HistorySpan::Year, "year"}};
    for (const HistoryEntry& entry : entries) {
        // Servers and gateways both use slots 0 to 7, so this keeps four entries: web slot 3 and
        // gateway slot 2 with their regular outages, and web slot 2 and gateway slot 3, which
        // never fail, to compare them with.
        if (entry.slot != 3 && entry.slot != 2) {
            continue;
        }
        for (const auto& [span, name] : spans) {
            timer.restart();
            const EntryHistory history = source.load(entry.id, span, now);
            // An uptime that has no value is printed as -1.
            std::printf("load(%s, %s): %.1f ms, %zu points, %zu outages, uptime %.3f / %.3f / "
                        "%.3f %%\n",
                        qPrintable(entry.name), name,
                        static_cast<double>(timer.nsecsElapsed()) / 1e6, history.points.size(),
                        history.outages.size(), history.uptime.day.value_or(-1),
                        history.uptime.week.value_or(-1), history.uptime.month.value_or(-1));
        }
    }
    // Writing to the null device leaves the cost of storing the CSV out of the time, which then
    // covers reading the database and making the text.
    QFile devNull(QStringLiteral("/dev/null"));
    devNull.open(QIODevice::WriteOnly);
    timer.restart();
    const HistoryExportResult exported = ExportHistoryCsv(path, devNull, {}, {});
    // A failed export shows its problem at the end of this line; the exit status stays 0.
    std::printf("export of everything: %lld check rows, %lld hour rows in %.0f ms%s\n",
                static_cast<long long>(exported.checkRows),
                static_cast<long long>(exported.hourRows),
                static_cast<double>(timer.nsecsElapsed()) / 1e6,
                exported.ok() ? "" : qPrintable(QStringLiteral(": ") + exported.problem));
    return 0;
}
