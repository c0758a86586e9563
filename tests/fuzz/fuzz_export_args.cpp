// The monitor's command line, and the history export it may ask for. The input is an argument
// list, split at NUL bytes, read the way main() reads it. A reading is help, the version, an
// error, an export or a monitor to run, never two of them; an export never runs backwards in
// time; a date argument's day starts before it ends. An export asked for is made from a
// small history (hours of spring now kept as summaries, checks of autumn across the change of
// time) and must hold exactly the hours and checks its span takes in.
#include "FuzzCheck.h"
#include "app/CommandLine.h"
#include "history/HistoryDatabase.h"
#include "history/HistoryExport.h"
#include "history/HistoryStore.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <set>
#include <vector>

using namespace tarvik;

namespace {

// More arguments reach nothing new.
constexpr qsizetype kMostArguments = 32;

QTemporaryDir* folder = nullptr;
QString database;
std::vector<qint64> checksKept; // the times of the checks kept as raw rows
std::vector<qint64> hoursKept;  // the starts of the hours kept only as summaries

CheckOutcome CheckAt(const QDateTime& at, bool up) {
    CheckOutcome outcome;
    outcome.kind = EntryKind::Server;
    outcome.name = QStringLiteral("Shop");
    outcome.target = QStringLiteral("http://127.0.0.1/");
    outcome.at = at;
    outcome.up = up;
    outcome.responseMs = up ? 120 : -1;
    outcome.reason = up ? QString() : QStringLiteral("refused");
    return outcome;
}

// Three days around each change of time, a check every 47 minutes; the spring ones pruned to
// their hours' summaries.
void MakeHistory() {
    HistoryStore store(database);
    std::set<qint64> hours;
    const QDateTime pruneAt(QDate(2026, 4, 20), QTime(12, 0));
    const qint64 rawFrom =
        HistoryDatabase::HourCeil(pruneAt.toMSecsSinceEpoch() - HistoryDatabase::kRawKeptMs);
    for (const QDate first : {QDate(2026, 3, 28), QDate(2026, 10, 24)}) {
        const QDateTime start = first.startOfDay();
        for (QDateTime at = start; at < start.addDays(3); at = at.addSecs(47 * 60)) {
            FUZZ_CHECK(!store.record({CheckAt(at, at.time().minute() % 2 == 0)}));
            const qint64 ms = at.toMSecsSinceEpoch();
            if (ms < rawFrom) {
                hours.insert(HistoryDatabase::HourFloor(ms));
            } else {
                checksKept.push_back(ms);
            }
        }
    }
    FUZZ_CHECK(!store.prune(pruneAt));
    hoursKept.assign(hours.begin(), hours.end());
}

qint64 Within(const std::vector<qint64>& times, qint64 from, qint64 to) {
    qint64 count = 0;
    for (const qint64 t : times) {
        count += from <= t && t <= to ? 1 : 0;
    }
    return count;
}

void CheckExport(const HistoryExportRequest& request) {
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    const HistoryExportResult result =
        ExportHistoryCsv(database, out, request.since, request.until);
    FUZZ_CHECK(result.ok());
    const qint64 from = request.since.isValid() ? request.since.toMSecsSinceEpoch()
                                                : std::numeric_limits<qint64>::min();
    const qint64 to = request.until.isValid() ? request.until.toMSecsSinceEpoch()
                                              : std::numeric_limits<qint64>::max();
    FUZZ_CHECK(result.checkRows == Within(checksKept, from, to));
    FUZZ_CHECK(result.hourRows == Within(hoursKept, from, to));
    const QList<QByteArray> lines = out.data().split('\n');
    // The header, a row per hour and check, and nothing after the last line end.
    FUZZ_CHECK(lines.size() == 2 + result.checkRows + result.hourRows);
    FUZZ_CHECK(lines.front() == QByteArray(kHistoryCsvHeader) + '\r' && lines.back().isEmpty());
    for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
        const QByteArray time = lines[i].left(lines[i].indexOf(','));
        const QDateTime at = QDateTime::fromString(QString::fromLatin1(time), Qt::ISODate);
        FUZZ_CHECK(at.isValid());
        FUZZ_CHECK(from <= at.toMSecsSinceEpoch() && at.toMSecsSinceEpoch() <= to);
    }
}

void CheckDateArgument(const QString& text) {
    const QDateTime start = ReadDateArgument(text, false);
    const QDateTime end = ReadDateArgument(text, true);
    FUZZ_CHECK(start.isValid() == end.isValid());
    if (start.isValid()) {
        FUZZ_CHECK(start <= end);
        FUZZ_CHECK(start.date() == end.date() || start == end);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A zone with daylight saving, so that days of 23 and 25 hours are met.
    setenv("TZ", "Europe/Berlin", 1);
    const QString base = QFileInfo(QStringLiteral("/dev/shm")).isDir() ? QStringLiteral("/dev/shm")
                                                                       : QDir::tempPath();
    folder = new QTemporaryDir(base + QStringLiteral("/fuzz-export-XXXXXX"));
    FUZZ_CHECK(folder->isValid());
    database = folder->filePath(QStringLiteral("history.sqlite"));
    MakeHistory();
    // The folder goes when the run ends.
    std::atexit([] { delete folder; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QStringList arguments{QStringLiteral("tarvik")};
    if (size > 0) {
        for (const QByteArray& argument :
             QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size))
                 .split('\0')) {
            if (arguments.size() > kMostArguments) {
                break;
            }
            arguments << QString::fromLocal8Bit(argument);
        }
    }
    for (const QString& argument : arguments) {
        CheckDateArgument(argument);
    }
    const CommandLine read = ReadCommandLine(arguments);
    const int outcomes = int(read.help) + int(read.version) + int(!read.error.isEmpty()) +
                         int(read.exportHistory.has_value());
    FUZZ_CHECK(outcomes <= 1);
    if (read.exportHistory) {
        const HistoryExportRequest& request = *read.exportHistory;
        FUZZ_CHECK(!read.headless && !request.file.isEmpty());
        FUZZ_CHECK(!request.since.isValid() || !request.until.isValid() ||
                   request.since <= request.until);
        CheckExport(request);
    }
    return 0;
}
