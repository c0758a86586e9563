#include "core/EntryKeys.h"
#include "monitor/QuietHours.h"
#include "monitor/QuietTimes.h"
#include "support/MonitorRig.h"

#include <QTest>
#include <QTimeZone>
#include <ctime>

Q_DECLARE_METATYPE(tarvik::EntryKind)

using namespace tarvik;
using namespace tarvik::test;

namespace {

const QTimeZone kBerlin("Europe/Berlin");

// Berlin wall time in the week from Monday 2026-06-01, a week with no change of offset;
// `day` 0 is that Monday, 7 the Monday after.
QDateTime Week(int day, const char* time) {
    return QDateTime(QDate(2026, 6, 1).addDays(day), QTime::fromString(QLatin1StringView(time)),
                     kBerlin);
}

QDateTime Utc(const char* text) {
    QDateTime at = QDateTime::fromString(QLatin1StringView(text), Qt::ISODate);
    at.setTimeZone(QTimeZone::utc());
    return at;
}

QuietHours Schedule(const QString& text) {
    QString problem;
    const std::optional<QuietHours> hours = QuietHours::Parse(text, &problem);
    if (!hours) {
        qFatal("bad schedule %s: %s", qPrintable(text), qPrintable(problem));
    }
    return *hours;
}

// Every change from `from` until `until`, in UTC, found by stepping from one change to the
// next; each must turn `contains` over, and a change must come after the one before it.
QList<QDateTime> Changes(const QuietHours& hours, const QDateTime& from, const QDateTime& until) {
    QList<QDateTime> found;
    QDateTime at = from;
    while (const std::optional<QDateTime> next = hours.nextChange(at)) {
        if (*next >= until) {
            break;
        }
        if (*next <= at || hours.contains(*next) == hours.contains(next->addMSecs(-1))) {
            qWarning("no change at %s", qPrintable(next->toString(Qt::ISODateWithMs)));
            return {};
        }
        found.append(next->toUTC());
        at = *next;
    }
    return found;
}

// Makes a zone the local one while it lives.
class LocalZone final {
public:
    explicit LocalZone(const char* zone)
        : had_(qEnvironmentVariableIsSet("TZ")), was_(qgetenv("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~LocalZone() {
        if (had_) {
            qputenv("TZ", was_);
        } else {
            qunsetenv("TZ");
        }
        tzset();
    }
    LocalZone(const LocalZone&) = delete;
    LocalZone& operator=(const LocalZone&) = delete;

private:
    bool had_;
    QByteArray was_;
};

} // namespace

class QuietHoursTest final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { rig = std::make_unique<MonitorRig>(); }
    void cleanup() { rig.reset(); }

    void initTestCase() { QVERIFY(kBerlin.isValid()); }

    void parse_data() {
        QTest::addColumn<QString>("text");
        // Empty for text that is a schedule.
        QTest::addColumn<QString>("problem");
        const auto good = [](const char* text) {
            QTest::newRow(text) << QString::fromLatin1(text) << QString();
        };
        const auto bad = [](const char* text, const char* problem) {
            QTest::newRow(text) << QString::fromLatin1(text) << QString::fromLatin1(problem);
        };
        good("");
        good(" ; ");
        good("Mon-Sun 02:00-03:30");
        good("mon 02:00-03:00; FRI 22:00-06:00");
        good("Fri-Mon 22:00-06:00");
        good("Mon,Wed,Fri-Sun 00:00-24:00");
        good(" Tue - Wed , Sat  2:00 - 3:00 ;");
        bad("Mo 02:00-03:00", R"("Mo 02:00-03:00": unknown weekday "Mo")");
        bad("Mon 02:00-03:00; Tues 04:00-05:00", R"("Tues 04:00-05:00": unknown weekday "Tues")");
        bad("Mon-Tue-Wed 02:00-03:00", R"("Mon-Tue-Wed 02:00-03:00": "Mon-Tue-Wed" is not a )"
                                       R"(weekday range)");
        bad("Mon- 02:00-03:00", R"("Mon- 02:00-03:00": "Mon-" is not a weekday range)");
        bad("Mon,,Wed 02:00-03:00", R"("Mon,,Wed 02:00-03:00": a weekday is missing in )"
                                    R"("Mon,,Wed")");
        bad("02:00-03:00", R"("02:00-03:00": no weekday)");
        bad("Mon 02:00", R"("Mon 02:00": no time range)");
        bad("Mon-Fri", R"("Mon-Fri": no time range)");
        bad("Mon 02:00-03:00-04:00", R"("Mon 02:00-03:00-04:00": "02:00-03:00-04:00" is not a )"
                                     R"(time range)");
        bad("Mon 25:00-26:00", R"("Mon 25:00-26:00": 25:00 is not a time)");
        bad("Mon 02:00-03:60", R"("Mon 02:00-03:60": 03:60 is not a time)");
        bad("Mon 2h-3h", R"("Mon 2h-3h": 2h is not a time)");
        bad("Mon 24:00-03:00", R"("Mon 24:00-03:00": a window cannot start at 24:00)");
        bad("Mon 03:00-03:00",
            R"("Mon 03:00-03:00": the window starts where it ends, so it is empty)");
    }
    // Good text is a schedule; bad text is none, and the problem names the bad window and
    // what in it is wrong.
    void parse() {
        QFETCH(QString, text);
        QFETCH(QString, problem);
        QString said = QStringLiteral("untouched");
        const std::optional<QuietHours> hours = QuietHours::Parse(text, &said);
        QCOMPARE(hours.has_value(), problem.isEmpty());
        if (hours) {
            QCOMPARE(hours->empty(), text.trimmed().remove(u';').trimmed().isEmpty());
        } else {
            QCOMPARE(said, problem);
        }
    }

    void containsAcrossTheWeek_data() {
        QTest::addColumn<QString>("schedule");
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<bool>("quiet");
        const auto row = [](const char* name, const char* schedule, QDateTime at, bool quiet) {
            QTest::newRow(name) << QString::fromLatin1(schedule) << at << quiet;
        };
        row("workday start is in", "Mon-Fri 02:00-03:30", Week(0, "02:00"), true);
        row("workday end is out", "Mon-Fri 02:00-03:30", Week(4, "03:30"), false);
        row("workday before", "Mon-Fri 02:00-03:30", Week(2, "01:59"), false);
        row("workday not Saturday", "Mon-Fri 02:00-03:30", Week(5, "02:30"), false);
        row("overnight evening", "Fri 22:00-06:00", Week(4, "23:00"), true);
        row("overnight next morning", "Fri 22:00-06:00", Week(5, "05:59"), true);
        row("overnight ends", "Fri 22:00-06:00", Week(5, "06:00"), false);
        row("overnight not the day before", "Fri 22:00-06:00", Week(3, "23:00"), false);
        row("overnight not the morning of", "Fri 22:00-06:00", Week(4, "05:00"), false);
        row("wrapped range Sunday", "Fri-Mon 12:00-13:00", Week(6, "12:30"), true);
        row("wrapped range Monday", "Fri-Mon 12:00-13:00", Week(0, "12:30"), true);
        row("wrapped range not Tuesday", "Fri-Mon 12:00-13:00", Week(1, "12:30"), false);
        row("Sunday night into Monday", "Sun 23:00-01:00", Week(0, "00:30"), true);
        row("Sunday night itself", "Sun 23:00-01:00", Week(6, "23:30"), true);
        row("Sunday night not Monday night", "Sun 23:00-01:00", Week(1, "00:30"), false);
        row("to midnight", "Mon,Wed,Fri-Sun 10:00-24:00", Week(2, "23:59"), true);
        row("midnight is out", "Mon,Wed,Fri-Sun 10:00-24:00", Week(3, "00:00"), false);
        row("list skips Tuesday", "Mon,Wed,Fri-Sun 10:00-24:00", Week(1, "12:00"), false);
        row("list range Sunday", "Mon,Wed,Fri-Sun 10:00-24:00", Week(6, "12:00"), true);
        row("letter case and blanks", " tue - WED 1:00 - 2:00 ;; ", Week(2, "01:30"), true);
        row("no windows", "", Week(2, "01:30"), false);
        row("in UTC", "Mon 02:00-03:00", Utc("2026-06-01T02:30:00"), true);
    }
    // Whether an instant is quiet, in the wall time of its own zone: starts are in, ends are
    // out, and a window whose end is at or before its start ends the next day.
    void containsAcrossTheWeek() {
        QFETCH(QString, schedule);
        QFETCH(QDateTime, at);
        QFETCH(bool, quiet);
        QCOMPARE(Schedule(schedule).contains(at), quiet);
    }

    void changesThroughTheWeek_data() {
        QTest::addColumn<QString>("schedule");
        QTest::addColumn<QList<QDateTime>>("changes");
        QTest::newRow("nights and a Saturday")
            << QStringLiteral("Mon-Thu 22:00-06:00; Sat 12:00-24:00")
            << QList<QDateTime>{Week(0, "22:00"), Week(1, "06:00"), Week(1, "22:00"),
                                Week(2, "06:00"), Week(2, "22:00"), Week(3, "06:00"),
                                Week(3, "22:00"), Week(4, "06:00"), Week(5, "12:00"),
                                Week(6, "00:00")};
        // Windows that touch or overlap are one quiet spell: no change where they meet.
        QTest::newRow("touching and overlapping")
            << QStringLiteral("Mon 00:00-12:00; Mon 12:00-24:00; Tue 00:00-06:00; "
                              "Tue 05:00-07:00; Sun 23:00-00:00")
            << QList<QDateTime>{Week(1, "07:00"), Week(6, "23:00")};
        QTest::newRow("the same window twice")
            << QStringLiteral("Wed 10:00-11:00; wed 10:00-11:00")
            << QList<QDateTime>{Week(2, "10:00"), Week(2, "11:00")};
        QTest::newRow("never quiet") << QString() << QList<QDateTime>{};
        QTest::newRow("always quiet")
            << QStringLiteral("Mon-Sun 00:00-24:00") << QList<QDateTime>{};
        QTest::newRow("always quiet in two overnight halves")
            << QStringLiteral("Mon-Sun 18:00-06:00; Mon-Sun 06:00-18:00") << QList<QDateTime>{};
    }
    // Stepping from change to change through a week meets each boundary once and each turns
    // quiet over; a schedule that never changes has no next change.
    void changesThroughTheWeek() {
        QFETCH(QString, schedule);
        QFETCH(QList<QDateTime>, changes);
        QList<QDateTime> expected;
        for (const QDateTime& change : changes) {
            expected.append(change.toUTC());
        }
        QCOMPARE(Changes(Schedule(schedule), Week(0, "00:00"), Week(7, "00:00")), expected);
    }

    void daylightSaving_data() {
        QTest::addColumn<QString>("schedule");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QList<QDateTime>>("changes");
        const QDate spring(2026, 3, 29);
        const QDate autumn(2026, 10, 25);
        // 02:00 is skipped: the window opens at the jump, 03:00 local, for 30 real minutes.
        QTest::newRow("spring 02:00-03:30")
            << QStringLiteral("Mon-Sun 02:00-03:30") << spring
            << QList<QDateTime>{Utc("2026-03-28T01:00:00"), Utc("2026-03-28T02:30:00"),
                                Utc("2026-03-29T01:00:00"), Utc("2026-03-29T01:30:00"),
                                Utc("2026-03-30T00:00:00"), Utc("2026-03-30T01:30:00")};
        // Opens at the first 02:00, closes at 03:30 after the hour has run twice.
        QTest::newRow("autumn 02:00-03:30")
            << QStringLiteral("Mon-Sun 02:00-03:30") << autumn
            << QList<QDateTime>{Utc("2026-10-24T00:00:00"), Utc("2026-10-24T01:30:00"),
                                Utc("2026-10-25T00:00:00"), Utc("2026-10-25T02:30:00"),
                                Utc("2026-10-26T01:00:00"), Utc("2026-10-26T02:30:00")};
        // Wholly in the skipped hour: still 30 minutes, shifted past the jump, 03:15-03:45.
        QTest::newRow("spring inside the skipped hour")
            << QStringLiteral("Sun 02:15-02:45") << spring
            << QList<QDateTime>{Utc("2026-03-29T01:15:00"), Utc("2026-03-29T01:45:00")};
        // Starting in the skipped hour, it would open past its end (03:59-03:01): that day it
        // is empty, with no change, and the window after it keeps its own.
        QTest::newRow("spring across the end of the skipped hour")
            << QStringLiteral("Sun 02:59-03:01; Sun 05:00-06:00") << spring
            << QList<QDateTime>{Utc("2026-03-29T03:00:00"), Utc("2026-03-29T04:00:00")};
        // Into the repeated hour: quiet once, until the second 02:30.
        QTest::newRow("autumn 01:30-02:30")
            << QStringLiteral("Sun 01:30-02:30") << autumn
            << QList<QDateTime>{Utc("2026-10-24T23:30:00"), Utc("2026-10-25T01:30:00")};
        // Wholly in the repeated hour: from the first 02:15 to the second 02:45.
        QTest::newRow("autumn inside the repeated hour")
            << QStringLiteral("Sun 02:15-02:45") << autumn
            << QList<QDateTime>{Utc("2026-10-25T00:15:00"), Utc("2026-10-25T01:45:00")};
        // Overnight across the change: 23:00 to 04:00 local is four real hours in spring, six in
        // autumn.
        QTest::newRow("spring overnight")
            << QStringLiteral("Sat 23:00-04:00") << spring
            << QList<QDateTime>{Utc("2026-03-28T22:00:00"), Utc("2026-03-29T02:00:00")};
        QTest::newRow("autumn overnight")
            << QStringLiteral("Sat 23:00-04:00") << autumn
            << QList<QDateTime>{Utc("2026-10-24T21:00:00"), Utc("2026-10-25T03:00:00")};
    }
    // A day with a skipped or repeated hour neither loses nor doubles a window, and the days
    // either side keep theirs.
    void daylightSaving() {
        QFETCH(QString, schedule);
        QFETCH(QDate, day);
        QFETCH(QList<QDateTime>, changes);
        const QuietHours hours = Schedule(schedule);
        const QDateTime from(day.addDays(-1), QTime(0, 0), kBerlin);
        const QDateTime until(day.addDays(2), QTime(0, 0), kBerlin);
        QCOMPARE(Changes(hours, from, until), changes);
        // Between changes, quiet holds: asked at any minute it agrees with the changes.
        bool quiet = hours.contains(from);
        qsizetype next = 0;
        for (QDateTime at = from; at < until; at = at.addSecs(60)) {
            if (next < changes.size() && at == changes[next]) {
                quiet = !quiet;
                ++next;
            }
            QVERIFY2(hours.contains(at) == quiet, qPrintable(at.toString(Qt::ISODate)));
        }
    }

    // A week's only window, emptied by the skipped hour, does not hide the next week's: the
    // next change after the window of the week before is two weeks on.
    void nextChangeBeyondAnEmptiedWindow() {
        const QuietHours hours = Schedule(QStringLiteral("Sun 02:30-03:10"));
        const QDateTime after(QDate(2026, 3, 22), QTime(3, 10), kBerlin);
        QVERIFY(!hours.contains(after));
        QCOMPARE(hours.nextChange(after).value_or(QDateTime()).toUTC(), Utc("2026-04-05T00:30:00"));
    }

    // The program asks in local time: the schedule is read in the local zone and the change
    // comes back in local time, the skipped hour handled as in any zone.
    void localTime() {
        const LocalZone berlin("Europe/Berlin");
        const QuietHours hours = Schedule(QStringLiteral("Sun 02:00-03:30"));
        const QDateTime before(QDate(2026, 3, 29), QTime(1, 0), Qt::LocalTime);
        const std::optional<QDateTime> start = hours.nextChange(before);
        QVERIFY(start);
        QCOMPARE(start->timeSpec(), Qt::LocalTime);
        QCOMPARE(start->toUTC(), Utc("2026-03-29T01:00:00"));
        QVERIFY(hours.contains(*start));
        QVERIFY(!hours.contains(before));
    }

    void unionOfBothSchedules_data() {
        QTest::addColumn<EntryKind>("kind");
        QTest::newRow("web servers") << EntryKind::Server;
        QTest::newRow("gateways") << EntryKind::Gateway;
    }
    // An entry is quiet in the schedule for all entries and in its own; another entry's own
    // schedule does not count; the next change is that of both together.
    void unionOfBothSchedules() {
        QFETCH(EntryKind, kind);
        QStringList problems;
        QuietTimes times(rig->store, kind, [&](const QString& p) { problems.append(p); });
        rig->setMon(MonKey::QuietHours, QStringLiteral("Mon 02:00-03:00"));
        rig->setMon(SlotKey(FieldsOf(kind).quietHours, 1), QStringLiteral("Mon 02:30-04:00"));

        QVERIFY(times.quiet(0, Week(0, "02:15")));
        QVERIFY(times.quiet(1, Week(0, "02:15")));
        QVERIFY(!times.quiet(0, Week(0, "03:30")));
        QVERIFY(times.quiet(1, Week(0, "03:30")));
        QCOMPARE(times.nextChange(0, Week(0, "02:15")), Week(0, "03:00"));
        QCOMPARE(times.nextChange(1, Week(0, "02:15")), Week(0, "04:00"));
        QCOMPARE(times.nextChange(1, Week(0, "01:00")), Week(0, "02:00"));
        QCOMPARE(problems, QStringList());
    }

    // A bad value is told of once while it stands and counts as no schedule; each new value
    // is read at the next question.
    void badValueToldOnceAndIgnored() {
        QStringList problems;
        QuietTimes times(rig->store, EntryKind::Server,
                         [&](const QString& p) { problems.append(p); });
        rig->setMon(MonKey::QuietHours, QStringLiteral("Tue 02:00-03:00"));
        rig->setMon(SlotKey(ServerField::QuietHours, 3), QStringLiteral("Mo 02:00-03:00"));

        QVERIFY(!times.quiet(3, Week(0, "02:30")));
        QVERIFY(times.quiet(3, Week(1, "02:30")));
        QCOMPARE(times.nextChange(3, Week(0, "02:30")), Week(1, "02:00"));
        const QString first = QStringLiteral(
            R"(The setting QuietHours3=Mo 02:00-03:00 is not a quiet-hours schedule )"
            R"(("Mo 02:00-03:00": unknown weekday "Mo"), so it is ignored.)");
        QCOMPARE(problems, QStringList{first});

        rig->setMon(MonKey::QuietHours, QStringLiteral("Tue 02:00"));
        QVERIFY(!times.quiet(3, Week(1, "02:30")));
        QVERIFY(!times.quiet(3, Week(1, "02:30")));
        QCOMPARE(problems.size(), 2);
        QCOMPARE(problems.last(),
                 QStringLiteral(R"(The setting QuietHours=Tue 02:00 is not a quiet-hours )"
                                R"(schedule ("Tue 02:00": no time range), so it is ignored.)"));

        rig->setMon(SlotKey(ServerField::QuietHours, 3), QStringLiteral("Mon 02:00-03:00"));
        QVERIFY(times.quiet(3, Week(0, "02:30")));
        rig->setMon(SlotKey(ServerField::QuietHours, 3), QStringLiteral("Mo 02:00-03:00"));
        QVERIFY(!times.quiet(3, Week(0, "02:30")));
        QCOMPARE(problems.size(), 3);
        QCOMPARE(problems.last(), first);
    }

private:
    std::unique_ptr<MonitorRig> rig;
};

QTEST_GUILESS_MAIN(QuietHoursTest)
#include "tst_quiethours.moc"
