// Whether recording the history stalls the event loop: the main thread runs a Qt event loop
// with a 1 ms timer whose lateness is measured, while a HistoryRecorder, as the program
// connects it, records a round of eight web checks at a fast pace, with simulated times that
// go on from the database's latest check. Run it with the disk under load to see what a slow
// disk does to the loop.
//
// For each gap between two ticks of the timer, the main thread's CPU time, its time waiting
// for a processor (run queue, /proc/thread-self/schedstat) and its major page faults (pages
// read from the disk, /proc/thread-self/stat) over the gap are kept, so that a late tick can
// be told to come from other processes taking the processor rather than from the thread
// waiting for something (a lock, the disk).
//
// Usage: history_stall DATABASE SECONDS [PACE_MS]   (default a round every 50 ms; 0 records
// nothing, to see what the machine alone does to the loop)
// Prints "key value..." lines; times in ms.
#include "history/HistoryRecorder.h"
#include "history/Sqlite.h"
#include "history/SqliteHistorySource.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTimeZone>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

using namespace tarvik;

namespace {

constexpr qint64 kSimulatedEveryMs = 50 * 1000;

// The calling thread's CPU time and its time spent waiting on a run queue, in ns, and its
// major page faults.
struct ThreadStat {
    qint64 cpuNs = 0;
    qint64 waitNs = 0;
    qint64 majorFaults = 0;
};

// Reads the calling thread's figures from files kept open, so that a read costs a few
// microseconds.
class ThreadStats {
public:
    ThreadStats()
        : schedStat_(::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC)),
          stat_(::open("/proc/thread-self/stat", O_RDONLY | O_CLOEXEC)) {}
    ~ThreadStats() {
        for (int fd : {schedStat_, stat_}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
    ThreadStats(const ThreadStats&) = delete;
    ThreadStats& operator=(const ThreadStats&) = delete;

    ThreadStat read() const {
        ThreadStat stat;
        char text[512] = {};
        if (schedStat_ >= 0 && ::pread(schedStat_, text, sizeof text - 1, 0) > 0) {
            long long cpu = 0;
            long long wait = 0;
            if (std::sscanf(text, "%lld %lld", &cpu, &wait) == 2) {
                stat.cpuNs = cpu;
                stat.waitNs = wait;
            }
        }
        std::memset(text, 0, sizeof text);
        if (stat_ >= 0 && ::pread(stat_, text, sizeof text - 1, 0) > 0) {
            // After the name in parentheses: state, ppid, pgrp, session, tty_nr, tpgid,
            // flags, minflt, cminflt, majflt.
            const char* rest = std::strrchr(text, ')');
            long long majflt = 0;
            if (rest != nullptr &&
                std::sscanf(rest + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %lld", &majflt) == 1) {
                stat.majorFaults = majflt;
            }
        }
        return stat;
    }

private:
    int schedStat_;
    int stat_;
};

struct Gap {
    qint64 ns = 0;
    qint64 cpuNs = 0;
    qint64 waitNs = 0;
    qint64 majorFaults = 0;
};

double Ms(qint64 ns) {
    return static_cast<double>(ns) / 1e6;
}

qint64 ThreadCpuNs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64{now.tv_sec} * 1000000000 + now.tv_nsec;
}

// The same eight web servers as the simulated year's, all up.
CheckRound WebRound(const QDateTime& at, QRandomGenerator& random) {
    CheckRound round;
    for (int slot = 0; slot < 8; ++slot) {
        round.push_back({EntryKind::Server,
                         slot,
                         QStringLiteral("Server %1").arg(slot + 1),
                         QStringLiteral("https://server%1.example.test/status").arg(slot + 1),
                         at,
                         true,
                         80 + random.bounded(320),
                         QString(),
                         {},
                         {}});
    }
    return round;
}

qint64 CountChecksSince(const QString& path, qint64 sinceMs) {
    try {
        SqliteDatabase db;
        db.open(path, SqliteDatabase::Access::ReadOnly);
        SqliteStatement count = db.prepare("SELECT count(*) FROM checks WHERE at_ms > ?");
        count.bind(1, sinceMs);
        return count.step() ? count.integer(0) : -1;
    } catch (const SqliteError& error) {
        std::fprintf(stderr, "history_stall: %s\n", error.what());
        return -1;
    }
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: history_stall DATABASE SECONDS [PACE_MS]\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int seconds = std::atoi(argv[2]);
    const int paceMs = argc > 3 ? std::atoi(argv[3]) : 50;

    QDateTime latest(QDate(2026, 1, 1), QTime(0, 0), QTimeZone(3600));
    {
        SqliteHistorySource source(path);
        for (const HistoryEntry& entry : source.entries()) {
            latest = std::max(latest, entry.lastChecked);
        }
    }
    const qint64 startMs = latest.toMSecsSinceEpoch();

    QStringList notices;
    HistoryRecorder recorder(
        path, [&notices](const QString& notice) { notices << notice; }, nullptr);
    // The opening of the file is not part of what is measured.
    recorder.flush();

    ThreadStats threadStats;
    QRandomGenerator random(2027);
    std::vector<Gap> gaps;
    gaps.reserve(static_cast<std::size_t>(seconds) * 1200);
    std::vector<qint64> recordNs;
    // Of each call, the time not spent waiting for a processor.
    std::vector<qint64> recordOwnNs;
    std::vector<qint64> recordCpuNs;
    QElapsedTimer clock;
    qint64 lastTickNs = 0;
    ThreadStat lastStat;
    int rounds = 0;

    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.callOnTimeout([&] {
        const qint64 now = clock.nsecsElapsed();
        const ThreadStat stat = threadStats.read();
        gaps.push_back({now - lastTickNs, stat.cpuNs - lastStat.cpuNs,
                        stat.waitNs - lastStat.waitNs, stat.majorFaults - lastStat.majorFaults});
        lastTickNs = now;
        lastStat = stat;
    });

    QTimer pace;
    pace.setTimerType(Qt::PreciseTimer);
    pace.callOnTimeout([&] {
        ++rounds;
        const QDateTime at = latest.addMSecs(qint64{rounds} * kSimulatedEveryMs);
        CheckRound round = WebRound(at, random);
        const ThreadStat statBefore = threadStats.read();
        const qint64 cpuBefore = ThreadCpuNs();
        const qint64 before = clock.nsecsElapsed();
        recorder.record(round);
        const qint64 took = clock.nsecsElapsed() - before;
        recordCpuNs.push_back(ThreadCpuNs() - cpuBefore);
        recordNs.push_back(took);
        recordOwnNs.push_back(took - (threadStats.read().waitNs - statBefore.waitNs));
    });

    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    clock.start();
    lastStat = threadStats.read();
    const ThreadStat startStat = lastStat;
    tick.start(1);
    if (paceMs > 0) {
        pace.start(paceMs);
    }
    app.exec();
    tick.stop();
    pace.stop();

    QElapsedTimer flushing;
    flushing.start();
    recorder.flush();
    const qint64 flushNs = flushing.nsecsElapsed();
    recorder.stop();

    if (gaps.size() < 2) {
        std::fprintf(stderr, "history_stall: the timer did not run\n");
        return 1;
    }
    // The first gap runs from the start of the clock to the first tick.
    gaps.erase(gaps.begin());
    std::vector<qint64> lateness;
    lateness.reserve(gaps.size());
    // The lateness left when the time spent waiting for a processor is taken out: what the
    // thread itself was held up by.
    qint64 ownMax = 0;
    for (const Gap& gap : gaps) {
        lateness.push_back(std::max<qint64>(0, gap.ns - 1000000));
        ownMax = std::max(ownMax, gap.ns - 1000000 - gap.waitNs);
    }
    std::vector<qint64> sorted = lateness;
    std::sort(sorted.begin(), sorted.end());
    const auto percentile = [&sorted](double p) {
        return sorted[std::min(sorted.size() - 1,
                               static_cast<std::size_t>(p * static_cast<double>(sorted.size())))];
    };
    const auto worst = std::max_element(gaps.begin(), gaps.end(),
                                        [](const Gap& a, const Gap& b) { return a.ns < b.ns; });
    std::sort(recordNs.begin(), recordNs.end());
    std::sort(recordOwnNs.begin(), recordOwnNs.end());
    std::sort(recordCpuNs.begin(), recordCpuNs.end());
    qint64 recordCpuTotal = 0;
    for (qint64 ns : recordCpuNs) {
        recordCpuTotal += ns;
    }
    const qint64 recorded = CountChecksSince(path, startMs);

    std::printf("seconds %d\n", seconds);
    std::printf("pace_ms %d\n", paceMs);
    std::printf("ticks %zu\n", gaps.size());
    std::printf("lateness_max %.3f\n", Ms(sorted.back()));
    std::printf("lateness_p99 %.3f\n", Ms(percentile(0.99)));
    std::printf("lateness_p50 %.3f\n", Ms(percentile(0.50)));
    std::printf("worst_gap %.3f cpu %.3f run_queue %.3f major_faults %lld\n", Ms(worst->ns),
                Ms(worst->cpuNs), Ms(worst->waitNs), static_cast<long long>(worst->majorFaults));
    std::printf("major_faults %lld\n",
                static_cast<long long>(lastStat.majorFaults - startStat.majorFaults));
    std::printf("lateness_own_max %.3f\n", Ms(ownMax));
    std::printf("rounds %d\n", rounds);
    std::printf("checks_handed %d\n", rounds * 8);
    std::printf("checks_recorded %lld\n", static_cast<long long>(recorded));
    std::printf("record_max %.3f\n", Ms(recordNs.empty() ? 0 : recordNs.back()));
    std::printf("record_own_max %.3f\n", Ms(recordOwnNs.empty() ? 0 : recordOwnNs.back()));
    std::printf("record_median %.4f\n", Ms(recordNs.empty() ? 0 : recordNs[recordNs.size() / 2]));
    std::printf("record_cpu_per_check %.5f\n",
                rounds > 0 ? Ms(recordCpuTotal) / (rounds * 8.0) : 0.0);
    std::printf("flush_at_end %.3f\n", Ms(flushNs));
    for (const QString& notice : notices) {
        std::printf("notice %s\n", qPrintable(notice));
    }
    return 0;
}
