/*
 * Checks which file an event line lands in and what exact bytes it has there. A typical test
 * builds an EventLog from a FakeClock, a pair of folders (first choice, then fallback) and, where
 * problems matter, a callback that collects reports; it writes events and compares the files on
 * disk byte for byte. The cutting of long events and the file name are checked through static
 * functions, without a log. The literal time 14/03/2026 10:00:00 in expected lines is where a
 * FakeClock stands when it is given no time, so those tests must not advance it.
 */
#include "core/EventLog.h"
#include "support/Fakes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace tarvik;
using tarvik::test::FakeClock;

// A slot whose name ends in _data fills a table, and Qt Test runs the slot of the same name
// without the suffix once per row, which QFETCH reads. Folders, clocks and logs are locals of each
// run, so no row sees files left by another.
class EventLogTest final : public QObject {
    Q_OBJECT

    static QByteArray read(const QString& path) {
        // Opened without QIODevice::Text, so the carriage returns stay visible to the comparisons.
        // A file that cannot be opened reads as empty, just like an empty one; a test that must
        // tell them apart also asks whether the file exists.
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private Q_SLOTS:
    // Starts one second before midnight and steps over it with the same log object, which shows
    // that the day's file is chosen at each write and not once at construction.
    void linesGoToTheFileOfTheirDay() {
        QTemporaryDir dir;
        FakeClock clock(QDateTime(QDate(1999, 9, 20), QTime(23, 59, 59)));
        // The first folder does not exist yet at this point. Since the lines are expected in it,
        // the log must not settle for the second folder while it is being built.
        EventLog log(clock,
                     {dir.path() + QStringLiteral("/bin"), dir.path() + QStringLiteral("/s")});
        QDir().mkpath(dir.path() + QStringLiteral("/bin"));
        log.write(QStringLiteral("Failed test for http://a"));
        log.write(QStringLiteral("Service Failed Test Gate"));
        clock.advance(1);
        // This event ends in a blank, and the bytes expected below keep it: the log does not trim
        // what it is given.
        log.write(QStringLiteral("Failed test for "));

        const QString first =
            dir.path() + QStringLiteral("/bin/") + EventLog::fileName(QDate(1999, 9, 20));
        QCOMPARE(read(first), QByteArray("[20/09/1999 23:59:59]Failed test for http://a\r\n"
                                         "[20/09/1999 23:59:59]Service Failed Test Gate\r\n"));
        const QString second =
            dir.path() + QStringLiteral("/bin/") + EventLog::fileName(QDate(1999, 9, 21));
        QCOMPARE(read(second), QByteArray("[21/09/1999 00:00:00]Failed test for \r\n"));
    }

    // An installed monitor (<prefix>/lib/tarvik, linked from <prefix>/bin/tarvik) logs to the
    // state folder only, even where it could write beside itself; any other program folder is
    // used first, as before.
    void installedProgramFolderIsNotWritten_data() {
        QTest::addColumn<QString>("programDir");
        QTest::addColumn<QString>("link");
        // Read together with the link column: no link means nothing is placed, a link with an
        // empty target means a plain file at that path, and a leading @ stands for the temporary
        // root, whose path is not known while the rows are made.
        QTest::addColumn<QString>("linkTarget");
        QTest::addColumn<bool>("installed");
        // A relative target counts from the link's own folder: usr/bin/../lib/tarvik/tarvik is
        // usr/lib/tarvik/tarvik, the program itself.
        QTest::newRow("installed") << "usr/lib/tarvik"
                                   << "usr/bin/tarvik"
                                   << "../lib/tarvik/tarvik" << true;
        QTest::newRow("installed, absolute link") << "opt/x/lib/tarvik"
                                                  << "opt/x/bin/tarvik"
                                                  << "@/opt/x/lib/tarvik/tarvik" << true;
        QTest::newRow("build tree") << "build/src"
                                    << ""
                                    << "" << false;
        QTest::newRow("layout without the link") << "usr/lib/tarvik"
                                                 << ""
                                                 << "" << false;
        // Here the link leads from usr/bin to build/src/tarvik. The layout is that of an
        // installation, but the link belongs to another program file, so the program folder stays
        // first choice.
        QTest::newRow("link to another monitor") << "usr/lib/tarvik"
                                                 << "usr/bin/tarvik"
                                                 << "../../build/src/tarvik" << false;
        QTest::newRow("a copy, not a link") << "usr/lib/tarvik"
                                            << "usr/bin/tarvik"
                                            << "" << false;
    }
    // Builds the row's tree, asks LogFolders::forProgram what it makes of it, then writes one real
    // line, so that both the decision and its effect on disk are checked.
    void installedProgramFolderIsNotWritten() {
        QFETCH(QString, programDir);
        QFETCH(QString, link);
        QFETCH(QString, linkTarget);
        QFETCH(bool, installed);
        QTemporaryDir root;
        // Makes the missing parent folders and an empty file. The result is whether the file could
        // be opened, so QVERIFY stops a row whose tree could not be built.
        const auto placeFile = [&root](const QString& relative) {
            const QString path = root.path() + u'/' + relative;
            QDir().mkpath(QFileInfo(path).path());
            QFile file(path);
            return file.open(QIODevice::WriteOnly);
        };
        QVERIFY(placeFile(programDir + QStringLiteral("/tarvik")));
        // Placed in every row so that the link to another monitor has a real file at its end;
        // otherwise that row would only test a dangling link.
        QVERIFY(placeFile(QStringLiteral("build/src/tarvik")));
        if (!link.isEmpty()) {
            const QString linkPath = root.path() + u'/' + link;
            QDir().mkpath(QFileInfo(linkPath).path());
            if (linkTarget.isEmpty()) {
                QVERIFY(placeFile(link));
            } else {
                // Only the @ is dropped and the slash after it stays, so @/opt/x/lib/tarvik/tarvik
                // becomes the root path followed by /opt/x/lib/tarvik/tarvik.
                const QString target =
                    linkTarget.startsWith(u'@') ? root.path() + linkTarget.mid(1) : linkTarget;
                QVERIFY(QFile::link(target, linkPath));
            }
        }
        const QString program = root.path() + u'/' + programDir;
        const LogFolders folders = LogFolders::forProgram(program, root.path() + "/state");
        // An empty primary means there is no program folder to try. The fallback is the same in
        // both cases.
        QCOMPARE(folders.primary, installed ? QString() : program);
        QCOMPARE(folders.fallback, root.path() + "/state/Quorlin/logs");

        FakeClock clock;
        QStringList reports;
        EventLog log(clock, folders, [&reports](const QString& text) { reports << text; });
        log.write(QStringLiteral("Failed test for http://a"));
        // Passing over an installed program's folder is the normal course, not a failure, so
        // nothing may be reported.
        QCOMPARE(reports, QStringList());
        const QString name = EventLog::fileName(clock.now().date());
        // Both places are checked, so a line written to the wrong folder, or to both, fails the
        // row.
        QCOMPARE(QFileInfo::exists(program + u'/' + name), !installed);
        QCOMPARE(QFileInfo::exists(folders.fallback + u'/' + name), installed);
        QCOMPARE(log.todaysFile(), (installed ? folders.fallback : program) + u'/' + name);
    }

    // Control characters in an event (a URL can carry any of them) are written escaped, so an
    // event is always exactly one line and cannot forge a line of its own.
    void controlCharactersAreEscaped_data() {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QByteArray>("written");
        // The event holds a line break and a complete fake timestamp. Only the two break
        // characters change, each into a backslash and a letter; the rest stays readable on the
        // same line.
        QTest::newRow("forged line")
            << QStringLiteral(
                   "Failed test for http://a/\r\n[20/09/1999 23:59:59]Failed test for http://b")
            << QByteArray("Failed test for http://a/\\r\\n[20/09/1999 "
                          "23:59:59]Failed test for http://b");
        QTest::newRow("bare CR and LF") << QStringLiteral("a\rb\nc") << QByteArray("a\\rb\\nc");
        QTest::newRow("tab") << QStringLiteral("a\tb") << QByteArray("a\\tb");
        // The length of 10 is needed because the text begins with a zero byte, where fromUtf8
        // would otherwise stop. Characters without a short form become \x and two capital hex
        // digits, while the printable [2J between them is kept.
        QTest::newRow("other C0 and DEL")
            << QString::fromUtf8("\x00\x01\x0b\x0c\x1b[2J\x1f\x7f", 10)
            << QByteArray("\\x00\\x01\\x0B\\x0C\\x1B[2J\\x1F\\x7F");
        QTest::newRow("Unicode line breaks")
            << QStringLiteral("a\u0085b\u2028c\u2029d") << QByteArray("a\\u0085b\\u2028c\\u2029d");
        QTest::newRow("C1 control") << QStringLiteral("a\u009b2Jb") << QByteArray("a\\u009B2Jb");
        // A backslash already in the event is not doubled, and letters outside ASCII are written
        // as UTF-8.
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
        // The month's short name can differ with the system's language, so the whole name is
        // compared only where it is known to be Sep; elsewhere the day and year around it must do.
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
        QStringList reports;
        // Nothing here creates state/logs, so the log has to make the fallback folder, parents
        // included, before it can write there.
        EventLog log(clock, {primary, dir.path() + QStringLiteral("/state/logs")},
                     [&reports](const QString& r) { reports << r; });
        log.write(QStringLiteral("one"));
        log.write(QStringLiteral("two"));
        // Two lines were written but one report is expected: the change of folder is told once,
        // not with every line.
        QCOMPARE(reports.size(), 1);
        QVERIFY2(reports[0].contains(QStringLiteral("writing in ") + dir.path() +
                                     QStringLiteral("/state/logs instead")),
                 qPrintable(reports[0]));
        QCOMPARE(log.folder(), dir.path() + QStringLiteral("/state/logs"));
        const QString fallback =
            dir.path() + QStringLiteral("/state/logs/") + EventLog::fileName(clock.now().date());
        QCOMPARE(read(fallback),
                 QByteArray("[14/03/2026 10:00:00]one\r\n[14/03/2026 10:00:00]two\r\n"));
    }

    // No folder can be made under /proc, whoever runs the test, so both choices fail. The writes
    // must still return normally, and the one report has to name both folders.
    void noWritableFolderIsNotAnError() {
        FakeClock clock;
        QStringList reports;
        EventLog log(clock, {QStringLiteral("/proc/nonexistent"), QStringLiteral("/proc/none")},
                     [&reports](const QString& r) { reports << r; });
        log.write(QStringLiteral("lost, and reported once"));
        log.write(QStringLiteral("lost again"));
        QCOMPARE(reports.size(), 1);
        QVERIFY2(reports[0].contains(QStringLiteral("/proc/nonexistent")) &&
                     reports[0].contains(QStringLiteral("/proc/none")),
                 qPrintable(reports[0]));
    }

    // Whoever can write in the program's folder must not be able to have lines appended to a
    // file of their choosing, nor stop the program with a pipe no one reads: only a regular
    // file there is written. Anything else counts as a file that cannot be written, and is
    // left as it is.
    void onlyARegularFileIsWritten_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("problem");
        QTest::newRow("link to a file") << "link"
                                        << "it is a symbolic link";
        QTest::newRow("link to no file") << "dangling"
                                         << "it is a symbolic link";
        QTest::newRow("named pipe") << "pipe"
                                    << "it is not a regular file";
    }
    void onlyARegularFileIsWritten() {
        QFETCH(QString, kind);
        QFETCH(QString, problem);
        QTemporaryDir dir;
        FakeClock clock;
        const QString primary = dir.path() + QStringLiteral("/bin");
        const QString fallback = dir.path() + QStringLiteral("/state/logs");
        // The obstacle is put under the very name the log will open. This works because the clock
        // stands still, so the name is the same here and at each write.
        const QString today = primary + u'/' + EventLog::fileName(clock.now().date());
        const QString target = dir.path() + QStringLiteral("/elsewhere");
        QVERIFY(QDir().mkpath(primary));
        if (kind == QStringLiteral("pipe")) {
            // A blocking open of a pipe for writing waits until someone reads from it. Nobody does
            // here, so a log that opened it that way would hang the test.
            QCOMPARE(::mkfifo(QFile::encodeName(today).constData(), 0600), 0);
        } else {
            if (kind == QStringLiteral("link")) {
                QFile file(target);
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write("kept\n");
            }
            QVERIFY(QFile::link(target, today));
        }
        QStringList reports;
        EventLog log(clock, {primary, fallback}, [&reports](const QString& r) { reports << r; });
        log.write(QStringLiteral("one"));
        log.write(QStringLiteral("two"));

        QCOMPARE(read(fallback + u'/' + EventLog::fileName(clock.now().date())),
                 QByteArray("[14/03/2026 10:00:00]one\r\n[14/03/2026 10:00:00]two\r\n"));
        QCOMPARE(read(target),
                 kind == QStringLiteral("link") ? QByteArray("kept\n") : QByteArray());
        // For the dangling link this shows that the log did not create the missing file through
        // the link; reading alone could not tell, as a missing file reads as empty.
        QCOMPARE(QFile::exists(target), kind == QStringLiteral("link"));
        if (kind != QStringLiteral("pipe")) {
            // The link must still be there with its old target, neither removed nor replaced by a
            // regular file.
            QCOMPARE(QFileInfo(today).symLinkTarget(), target);
        }
        QCOMPARE(log.todaysFile(), fallback + u'/' + EventLog::fileName(clock.now().date()));
        QCOMPARE(reports.size(), 1);
        QVERIFY2(reports[0].contains(problem), qPrintable(reports[0]));
    }

    // A value from outside (a URL of a megabyte) must not make every line that names it as
    // big: an event is cut in the middle to a bounded length, with a mark that says so.
    // The start says what happened to what, the end keeps what a caller added after the
    // value, and no escape or character is cut in two.
    void longEventsAreCut_data() {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("escapedLength"); // of each character of the event
        const QString url = QStringLiteral("http://host/") + QString(1 << 20, u'a');
        QTest::newRow("long URL") << QStringLiteral("Failed test for ") + url
                                  << QStringLiteral("Failed test for http://host/aaa")
                                  << QStringLiteral("aaa") << 1;
        QTest::newRow("long URL, marked after")
            << QStringLiteral("Failed test for ") + url + QStringLiteral("[REBOOTING]")
            << QStringLiteral("Failed test for http://host/aaa") << QStringLiteral("aaa[REBOOTING]")
            << 1;
        QTest::newRow("escapes of two")
            << QString(5000, u'\n') << QStringLiteral("\\n\\n") << QStringLiteral("\\n\\n") << 2;
        QTest::newRow("escapes of four")
            << QString(5000, QChar(1)) << QStringLiteral("\\x01") << QStringLiteral("\\x01") << 4;
        const QString face = QStringLiteral("\U0001F600");
        // Each face takes two UTF-16 units, so this event has a size of 6000. Lengths are counted
        // in those units, which makes a cut inside a pair possible.
        QTest::newRow("surrogate pairs") << face.repeated(3000) << face << face << 1;
    }
    void longEventsAreCut() {
        QFETCH(QString, event);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(int, escapedLength);
        const QString text = EventLog::lineText(event);
        QVERIFY(text.size() <= EventLog::kMostEventChars);
        // The lower limit catches a cut that throws away far more than the bound asks for.
        QVERIFY(text.size() > EventLog::kMostEventChars * 3 / 4);
        QVERIFY(text.startsWith(start));
        QVERIFY(text.endsWith(end));
        // The number in the mark counts characters of the event before escaping, not the escaped
        // characters left out.
        static const QRegularExpression mark(
            QStringLiteral("\u2026\\[cut (\\d+) characters\\]\u2026"));
        const QRegularExpressionMatch cut = mark.match(text);
        QVERIFY2(cut.hasMatch(), qPrintable(text.left(100)));
        const QString head = text.left(cut.capturedStart());
        const QString tail = text.mid(cut.capturedEnd());
        // Every escape whole, no character cut in two, and what is kept and what is cut add
        // up to the event.
        QCOMPARE(head.size() % escapedLength, 0);
        QCOMPARE(tail.size() % escapedLength, 0);
        // Half a surrogate pair has no UTF-8 form and would come back as a replacement character,
        // so the round trip fails if the cut split one.
        QCOMPARE(QString::fromUtf8(text.toUtf8()), text);
        // For the 5000 line breaks, for example: if head and tail together held 4000 characters,
        // that would be 2000 breaks, and the mark would have to say 3000.
        QCOMPARE((head.size() + tail.size()) / escapedLength + cut.captured(1).toLongLong(),
                 event.size());
        // Only unescaped events contain head and tail literally; in the other rows the text holds
        // escapes that the event does not.
        if (escapedLength == 1) {
            QVERIFY(event.startsWith(head));
            QVERIFY(event.endsWith(tail));
        }
    }

    // Up to the bound an event is written whole; the line written is the event as cut.
    void eventsUpToTheBoundAreWhole() {
        const QString fits(EventLog::kMostEventChars, u'x');
        QCOMPARE(EventLog::lineText(fits), fits);
        QTemporaryDir dir;
        FakeClock clock;
        EventLog log(clock, {dir.path(), QString()});
        const QString event = QStringLiteral("Service Failed Test ") + QString(100000, u'g');
        log.write(event);
        // The expected text comes from lineText itself, so this checks only that write() uses it.
        // The timestamp and line end are added outside the bound.
        QCOMPARE(read(dir.path() + u'/' + EventLog::fileName(clock.now().date())),
                 "[14/03/2026 10:00:00]" + EventLog::lineText(event).toUtf8() + "\r\n");
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The .moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(EventLogTest)
#include "tst_eventlog.moc"
