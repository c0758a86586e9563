// The command lines of the two companions, run as built: help on standard output with 0, and
// every misused command line refused at once with 2 and one line on standard error.
#include "ToolRun.h"

#include <QTemporaryDir>
#include <QTest>

using namespace tarvik::test;

namespace {

// Both macros must expand to quoted string literals, since QStringLiteral accepts nothing else.
// The part of each path after its last slash matters too: the refusal test expects it at the start
// of the error line.
const QString kPeer = QStringLiteral(TARVIK_GATEWAY_PEER);
const QString kSpeaker = QStringLiteral(TARVIK_SPEAKER);

// Long enough for a slow machine; a program that runs on instead of refusing is stopped then.
constexpr int kLimitMs = 15000;

} // namespace

// Qt Test runs each test slot once for every row of the slot that shares its name plus _data.
// Every row starts a new process through RunTool, so rows share nothing but the temporary folder
// the environment points to.
class CompanionOptionsTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Values are streamed in the order the columns are added; a plain string literal is stored as
    // a QString, which the fetch by type relies on.
    void helpIsShown_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("mentions");
        QTest::newRow("peer --help") << kPeer << QStringList{"--help"} << "--summary-interval";
        // The port given is a usable one, so this row shows that help wins over options that are
        // valid themselves.
        QTest::newRow("peer -h, other options aside")
            << kPeer << QStringList{"--port", "5000", "-h"} << "--evaluate-now";
        QTest::newRow("speaker --help") << kSpeaker << QStringList{"--help"} << "--wav <FOLDER>";
        QTest::newRow("speaker -h") << kSpeaker << QStringList{"-h"} << "SayThisSerial";
    }
    void helpIsShown() {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(QString, mentions);
        const ToolRun run = RunTool(program, arguments, environment(), kLimitMs);
        // False for a crash as well as for a run past the limit, so the exit code is compared only
        // after a normal exit.
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.startsWith("Usage: ") && run.out.contains(mentions.toUtf8()),
                 run.out.constData());
        // Compared whole, so even a stray warning beside the help fails the row.
        QCOMPARE(run.err, QByteArray());
    }

    void misuseIsRefused_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("problem");
        const auto peer = [](const char* name, const QStringList& arguments, const char* problem) {
            QTest::newRow(name) << kPeer << arguments << problem;
        };
        const auto speaker = [](const char* name, const QStringList& arguments,
                                const char* problem) {
            QTest::newRow(name) << kSpeaker << arguments << problem;
        };
        // Port 0 is within the accepted range, so in the rows that pass it the only fault is the
        // one named.
        peer("peer: unknown option", {"--port", "0", "--bogus"}, "unknown option --bogus");
        peer("peer: unknown short option", {"-x", "--port", "0"}, "unknown option -x");
        // Two faults at once, as the port is absent too: the unknown option has to be the one
        // reported.
        peer("peer: unknown option alone", {"--bogus"}, "unknown option --bogus");
        peer("peer: stray argument", {"--port", "0", "stray"}, "unexpected argument stray");
        peer("peer: argument after --", {"--port", "0", "--", "x"}, "unexpected argument x");
        peer("peer: option without its value", {"--port"}, "missing value after '--port'");
        peer("peer: value for a switch", {"--port", "0", "--evaluate-now=yes"},
             "unexpected value after '--evaluate-now'");
        peer("peer: no port", {}, "--port is required");
        peer("peer: port not a number", {"--port", "abc"}, "--port takes a number from 0 to 65535");
        peer("peer: port too high", {"--port", "70000"}, "--port takes a number from 0 to 65535");
        peer("peer: too many answers", {"--port", "0", "--answers", "100"},
             "--answers takes a number from 0 to 99");
        // 40000 is above 32767 and would turn into -25536 if cut to 16 bits, so it has to be
        // refused, not wrapped.
        peer("peer: seed beyond 16 bits", {"--port", "0", "--seed1", "40000"},
             "--seed1 takes a number from -32768 to 32767");
        peer("peer: bind not an address", {"--port", "0", "--bind", "here"},
             "--bind takes an IP address");
        peer("peer: no summary interval", {"--port", "0", "--summary-interval", "0"},
             "--summary-interval takes a number from 1 to 3600");
        // Whatever the arguments hold, the message stays one line.
        peer("peer: line break in an option", {"--port", "0", "--bo\ngus"},
             "unknown option --bo\\u000agus");
        speaker("speaker: unknown option", {"--bogus"}, "unknown option --bogus");
        speaker("speaker: option without its value", {"--wav"}, "missing value after '--wav'");
        speaker("speaker: command without its program", {"--command"},
                "missing value after '--command'");
        // Each option has its value here, so only the combination is at fault.
        speaker("speaker: two ways to speak", {"--command", "true", "--wav", "out"},
                "--command and --wav cannot be used together");
        speaker("speaker: arguments without a command", {"stray"},
                "arguments are taken only with --command");
        speaker("speaker: arguments with --wav", {"--wav", "out", "--", "x"},
                "arguments are taken only with --command");
    }
    void misuseIsRefused() {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(QString, problem);
        const ToolRun run = RunTool(program, arguments, environment(), kLimitMs);
        QVERIFY2(run.finished, "still running");
        QCOMPARE(run.exitCode, 2);
        const QString name = program.section(u'/', -1);
        // The whole of standard error is compared, so a second line or a missing line end fails.
        // For "--bogus" the text after the program's name is ": unknown option --bogus; see
        // --help".
        QCOMPARE(QString::fromUtf8(run.err),
                 QStringLiteral("%1: %2; see --help\n").arg(name, problem));
        QCOMPARE(run.out, QByteArray());
    }

private:
    // Settings and state of the test's own, so that nothing the programs might read or write
    // is the user's.
    QProcessEnvironment environment() const {
        // Starts from the inherited environment so that the programs still find what they need to
        // run; the inserts then replace any inherited values of these two variables.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root_.filePath("config"));
        environment.insert(QStringLiteral("XDG_STATE_HOME"), root_.filePath("state"));
        return environment;
    }

    // Lives as long as the test object and is deleted with it, so anything one row leaves there is
    // visible to later rows.
    QTemporaryDir root_;
};

// Runs the slots under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(CompanionOptionsTest)
#include "tst_companionoptions.moc"
