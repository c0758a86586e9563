// What a growing history costs a monitor that records it and serves its uptime: a HistoryStore
// records a round of eight web checks and eight gateway checks for each simulated minute,
// and, as the metrics endpoint does when scraped, each entry's day uptime is read once a
// simulated minute. At the end of each simulated hour it prints the memory SQLite holds, the
// process's anonymous memory and the time the uptime reads took per minute. A cache that
// keeps pages it no longer needs shows as memory that grows hour after hour; a reader that
// reads more than the day shows as read time that grows with the file.
//
// Usage: history_growth DATABASE HOURS   (DATABASE is made; it must not exist)
#include "history/HistoryStore.h"
#include "history/SqliteHistorySource.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimeZone>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>

using namespace tarvik;

namespace {

// RssAnon of /proc/self/status, in kB.
long anonymousKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("RssAnon:")) {
            return line.mid(8).trimmed().split(' ').first().toLong();
        }
    }
    return -1;
}

CheckRound minuteRound(int minute, const QDateTime& at) {
    CheckRound round;
    for (int slot = 0; slot < 16; ++slot) {
        CheckOutcome check;
        check.kind = slot < 8 ? EntryKind::Server : EntryKind::Gateway;
        check.slot = slot % 8;
        check.name = QStringLiteral("Entry %1").arg(slot);
        check.target = check.kind == EntryKind::Server
                           ? QStringLiteral("http://127.0.0.1:%1/").arg(47100 + slot)
                           : QStringLiteral("127.0.0.1");
        check.at = at;
        // Three minutes up, two down, each entry on its own phase.
        check.up = (minute + slot) % 5 < 3;
        check.responseMs = check.up ? 3 : -1;
        if (!check.up) {
            check.reason = QStringLiteral("no answer");
        }
        round.push_back(check);
    }
    return round;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int hours = argc == 3 ? std::atoi(argv[2]) : 0;
    if (hours <= 0 || QFile::exists(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "usage: history_growth NEW-DATABASE HOURS\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    HistoryStore store(path);
    if (const HistoryFault fault = store.open()) {
        std::fprintf(stderr, "history_growth: %s\n", qPrintable(fault.why));
        return 1;
    }
    SqliteHistorySource source(path);
    QDateTime at(QDate(2026, 11, 2), QTime(0, 0), QTimeZone(3600));
    std::printf("hour sqlite_kb anonymous_kb uptime_reads_ms_per_minute\n");
    qint64 readNs = 0;
    for (int minute = 1; minute <= hours * 60; ++minute) {
        if (const HistoryFault fault = store.record(minuteRound(minute, at))) {
            std::fprintf(stderr, "history_growth: %s\n", qPrintable(fault.why));
            return 1;
        }
        QElapsedTimer reading;
        reading.start();
        for (const HistoryEntry& entry : source.entries()) {
            source.dayUptime(entry.id, at);
        }
        readNs += reading.nsecsElapsed();
        at = at.addSecs(60);
        if (minute % 60 == 0) {
            std::printf("%d %lld %ld %.2f\n", minute / 60,
                        static_cast<long long>(sqlite3_memory_used() / 1024), anonymousKb(),
                        double(readNs) / 1e6 / 60);
            std::fflush(stdout);
            readNs = 0;
        }
    }
    return 0;
}
