// Records rounds of two checks into the history database named by its argument, as fast as it
// can, until it is killed. Prints each round's number once its transaction has committed, and
// prunes once a day of the rounds' time, as the recorder does. Starts after the last round
// the database holds: round n is made at kStart + n * 6 minutes.
#include "history/HistoryStore.h"
#include "history/Sqlite.h"

#include <QDateTime>
#include <QTimeZone>
#include <cstdio>

using namespace tarvik;

namespace {

const QDateTime kStart(QDate(2026, 1, 1), QTime(0, 0), QTimeZone(3600));
constexpr qint64 kRoundMs = 6 * 60 * 1000;
constexpr qint64 kRoundsADay = 24 * 10;

qint64 NextRound(const QString& path) {
    try {
        SqliteDatabase db;
        db.open(path, SqliteDatabase::Access::ReadOnly);
        SqliteStatement last = db.prepare("SELECT max(at_ms) FROM checks");
        if (last.step() && !last.isNull(0)) {
            return (last.integer(0) - kStart.toMSecsSinceEpoch()) / kRoundMs + 1;
        }
    } catch (const SqliteError&) {
        // No file yet.
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fputs("usage: history_kill_child DATABASE\n", stderr);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    HistoryStore store(path);
    for (qint64 n = NextRound(path);; ++n) {
        const QDateTime at = kStart.addMSecs(n * kRoundMs);
        CheckOutcome web{EntryKind::Server,
                         0,
                         QStringLiteral("Web"),
                         QStringLiteral("http://w/"),
                         at,
                         n % 7 != 0,
                         100 + n % 50,
                         n % 7 != 0 ? QString() : "refused",
                         {},
                         {}};
        CheckOutcome gate{EntryKind::Gateway,
                          0,
                          QStringLiteral("Gate"),
                          QStringLiteral("gw"),
                          at,
                          n % 11 >= 3,
                          5,
                          n % 11 >= 3 ? QString() : "no answer",
                          {},
                          {}};
        if (const HistoryFault fault = store.record({web, gate})) {
            std::fprintf(stderr, "round %lld: %s\n", static_cast<long long>(n),
                         qPrintable(fault.why));
            return 1;
        }
        std::printf("%lld\n", static_cast<long long>(n));
        std::fflush(stdout);
        if (n % kRoundsADay == 0) {
            if (const HistoryFault fault = store.prune(at)) {
                std::fprintf(stderr, "pruning: %s\n", qPrintable(fault.why));
                return 1;
            }
        }
    }
}
