/*
 * Feeds argument lists to ReadCommandLine and checks the CommandLine it returns, without starting
 * the program. A table drives the export cases: each row holds the arguments and the expected
 * outcome, and one test body reads them back by column name. Separate tests cover help and
 * version, and headless mode. Every list starts with the program name, as a real argument vector
 * does.
 */
#include "app/CommandLine.h"

#include <QTest>
#include <QTimeZone>

using namespace tarvik;

class CommandLineTest final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Rows with exporting false carry an empty file and null dates, which exportRequests does not
    // compare. The error is compared in every row, so an empty string there means that no error
    // may be reported.
    void exportRequests_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("exporting");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QDateTime>("since");
        QTest::addColumn<QDateTime>("until");
        QTest::addColumn<QString>("error");
        const QDate first(2026, 12, 1);
        const QDate last(2026, 12, 14);
        QTest::newRow("no options") << QStringList{"tarvik"} << false << QString() << QDateTime()
                                    << QDateTime() << QString();
        QTest::newRow("windowing options are left alone")
            << QStringList{"tarvik", "-platform", "xcb"} << false << QString() << QDateTime()
            << QDateTime() << QString();
        // Qt's own options must pass in each shape: value in the next argument, value after an
        // equals sign, and no value. :1 and Tarvik are values here, so neither may be reported as
        // a stray argument.
        QTest::newRow("windowing options in every form")
            << QStringList{"tarvik",     "--display",     ":1",    "-style=fusion", "-reverse",
                           "--headless", "-qwindowtitle", "Tarvik"}
            << false << QString() << QDateTime() << QDateTime() << QString();
        QTest::newRow("unknown option")
            << QStringList{"tarvik", "--headles"} << false << QString() << QDateTime()
            << QDateTime() << "unknown option --headles; see --help";
        QTest::newRow("unknown option with one dash")
            << QStringList{"tarvik", "-x"} << false << QString() << QDateTime() << QDateTime()
            << "unknown option -x; see --help";
        // a.csv is taken as the option's value and b.csv is left over; the error also means that
        // no export is returned, although one was asked for.
        QTest::newRow("stray argument")
            << QStringList{"tarvik", "--export-history", "a.csv", "b.csv"} << false << QString()
            << QDateTime() << QDateTime() << "unexpected argument b.csv; see --help";
        QTest::newRow("whole history")
            << QStringList{"tarvik", "--export-history", "out.csv"} << true << "out.csv"
            << QDateTime() << QDateTime() << QString();
        // The span takes in both named days, from the start of 1 December to the last millisecond
        // of 14 December in local time. The bounds may come before --export-history, and a file of
        // - is passed on as it is.
        QTest::newRow("dates take whole days")
            << QStringList{"tarvik",     "--since",          "2026-12-01", "--until",
                           "2026-12-14", "--export-history", "-"}
            << true << "-" << first.startOfDay() << last.endOfDay() << QString();
        // 7200 seconds is the +02:00 of the argument. QDateTime compares instants, so 10:30 at
        // that offset equals 08:30 UTC.
        QTest::newRow("date-time with offset")
            << QStringList{"tarvik", "--export-history", "x", "--since",
                           "2026-12-01T10:30:00+02:00"}
            << true << "x" << QDateTime(first, QTime(10, 30), QTimeZone(7200)) << QDateTime()
            << QString();
        QTest::newRow("bad date") << QStringList{"tarvik", "--export-history", "x", "--since",
                                                 "yesterday"}
                                  << false << QString() << QDateTime() << QDateTime()
                                  << "--since yesterday: not a date (yyyy-MM-dd) or an ISO 8601 "
                                     "date-time";
        QTest::newRow("missing value")
            << QStringList{"tarvik", "--export-history"} << false << QString() << QDateTime()
            << QDateTime() << "--export-history needs a value";
        QTest::newRow("bounds without export")
            << QStringList{"tarvik", "--since", "2026-12-01"} << false << QString() << QDateTime()
            << QDateTime() << "--since and --until go with --export-history FILE";
        QTest::newRow("reversed span")
            << QStringList{"tarvik",     "--export-history", "x",         "--since",
                           "2026-12-14", "--until",          "2026-12-01"}
            << false << QString() << QDateTime() << QDateTime() << "--until is before --since";
    }
    void exportRequests() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, exporting);
        const CommandLine read = ReadCommandLine(arguments);
        QTEST(read.error, "error");
        QCOMPARE(read.exportHistory.has_value(), exporting);
        if (exporting) {
            QTEST(read.exportHistory->file, "file");
            QTEST(read.exportHistory->since, "since");
            QTEST(read.exportHistory->until, "until");
        }
    }

    // Help and version stop the reading: what follows them is not looked at.
    void helpAndVersion() {
        for (const char* option : {"--help", "-h"}) {
            // --bogus would be an unknown option if it were read, so the empty error shows that
            // the reading stopped before it.
            const CommandLine read = ReadCommandLine({"tarvik", option, "--bogus"});
            QVERIFY(read.help);
            QCOMPARE(read.error, QString());
        }
        const CommandLine version = ReadCommandLine({"tarvik", "--version", "--headless"});
        QVERIFY(version.version);
        QVERIFY(!version.headless);
        QVERIFY(!ReadCommandLine({"tarvik", "--headless"}).help);
    }

    void headlessMode() {
        QVERIFY(ReadCommandLine({"tarvik", "--headless"}).headless);
        QVERIFY(!ReadCommandLine({"tarvik"}).headless);
        // Either option is valid alone; together they give an error and no export request,
        // although a file was given.
        const CommandLine both = ReadCommandLine({"tarvik", "--headless", "--export-history", "-"});
        QCOMPARE(both.error, QStringLiteral("--headless and --export-history go separately"));
        QVERIFY(!both.exportHistory);
    }
};

QTEST_GUILESS_MAIN(CommandLineTest)
#include "tst_commandline.moc"
