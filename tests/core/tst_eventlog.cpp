#include "core/EventLog.h"
#include "support/Fakes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tarvik;
using tarvik::test::FakeClock;

class EventLogTest final : public QObject {
    Q_OBJECT

    static QByteArray read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private Q_SLOTS:
    void linesGoToTheFileOfTheirDay() {
        QTemporaryDir dir;
        FakeClock clock(QDateTime(QDate(1999, 9, 20), QTime(23, 59, 59)));
        EventLog log(clock,
                     {dir.path() + QStringLiteral("/bin"), dir.path() + QStringLiteral("/s")});
        QDir().mkpath(dir.path() + QStringLiteral("/bin"));
        log.write(QStringLiteral("Failed test for http://a"));
        log.write(QStringLiteral("Service Failed Test Gate"));
        clock.advance(1);
        log.write(QStringLiteral("Failed test for "));

        const QString first =
            dir.path() + QStringLiteral("/bin/") + EventLog::fileName(QDate(1999, 9, 20));
        QCOMPARE(read(first), QByteArray("[20/09/1999 23:59:59]Failed test for http://a\r\n"
                                         "[20/09/1999 23:59:59]Service Failed Test Gate\r\n"));
        const QString second =
            dir.path() + QStringLiteral("/bin/") + EventLog::fileName(QDate(1999, 9, 21));
        QCOMPARE(read(second), QByteArray("[21/09/1999 00:00:00]Failed test for \r\n"));
    }

    // Control characters in an event (a URL can carry any of them) are written escaped, so an
    // event is always exactly one line and cannot forge a line of its own.
    void controlCharactersAreEscaped_data() {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("forged line")
            << QStringLiteral(
                   "Failed test for http://a/\r\n[20/09/1999 23:59:59]Failed test for http://b")
            << QByteArray("Failed test for http://a/\\r\\n[20/09/1999 "
                          "23:59:59]Failed test for http://b");
        QTest::newRow("bare CR and LF") << QStringLiteral("a\rb\nc") << QByteArray("a\\rb\\nc");
        QTest::newRow("tab") << QStringLiteral("a\tb") << QByteArray("a\\tb");
        QTest::newRow("other C0 and DEL")
            << QString::fromUtf8("\x00\x01\x0b\x0c\x1b[2J\x1f\x7f", 10)
            << QByteArray("\\x00\\x01\\x0B\\x0C\\x1B[2J\\x1F\\x7F");
        QTest::newRow("Unicode line breaks")
            << QStringLiteral("a\u0085b\u2028c\u2029d") << QByteArray("a\\u0085b\\u2028c\\u2029d");
        QTest::newRow("C1 control") << QStringLiteral("a\u009b2Jb") << QByteArray("a\\u009B2Jb");
        QTest::newRow("printable text kept")
            << QStringLiteral("Größe \\n [x] 東京") << QByteArray("Größe \\n [x] 東京");
    }
    void controlCharactersAreEscaped() {
        QFETCH(QString, event);
        QFETCH(QByteArray, written);
        QTemporaryDir dir;
        FakeClock clock;
        EventLog log(clock, {dir.path(), QString()});
        log.write(event);
        const QByteArray bytes = read(dir.path() + u'/' + EventLog::fileName(clock.now().date()));
        QCOMPARE(bytes, "[14/03/2026 10:00:00]" + written + "\r\n");
    }

    void fileNameCarriesTheAbbreviatedMonth() {
        const QString name = EventLog::fileName(QDate(1999, 9, 20));
        QVERIFY2(name.startsWith(QStringLiteral("20 ")) &&
                     name.endsWith(QStringLiteral(" 1999.txt")),
                 qPrintable(name));
        if (QLocale::system().language() == QLocale::C ||
            QLocale::system().language() == QLocale::English) {
            QCOMPARE(name, QStringLiteral("20 Sep 1999.txt"));
        }
    }

    // The program's folder cannot take the file (here it is not a folder at all, which binds
    // every user, the superuser included): every line goes to the fallback folder.
    void unwritableFolderFallsBackWithoutLosingALine() {
        QTemporaryDir dir;
        const QString primary = dir.path() + QStringLiteral("/bin");
        QFile blocker(primary);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        FakeClock clock;
        EventLog log(clock, {primary, dir.path() + QStringLiteral("/state/logs")});
        log.write(QStringLiteral("one"));
        log.write(QStringLiteral("two"));
        QCOMPARE(log.folder(), dir.path() + QStringLiteral("/state/logs"));
        const QString fallback =
            dir.path() + QStringLiteral("/state/logs/") + EventLog::fileName(clock.now().date());
        QCOMPARE(read(fallback),
                 QByteArray("[14/03/2026 10:00:00]one\r\n[14/03/2026 10:00:00]two\r\n"));
    }

    void noWritableFolderIsNotAnError() {
        FakeClock clock;
        EventLog log(clock, {QStringLiteral("/proc/nonexistent"), QStringLiteral("/proc/none")});
        log.write(QStringLiteral("lost, and reported once"));
        log.write(QStringLiteral("lost again"));
    }
};

QTEST_GUILESS_MAIN(EventLogTest)
#include "tst_eventlog.moc"
