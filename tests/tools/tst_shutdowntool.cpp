// shutdown.exe with a fake net first on PATH that writes down its arguments: each accepted
// argument list becomes exactly one net command, and anything doubtful (the arguments, the
// host, the credentials file, net itself) is refused before net is started.
#include "ToolRun.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarvik::test;

namespace {

// Spaces make this a test of quoting. It goes in as one argument and has to come out as one
// argument after -C. The fake net records one line per argument, so a message split on its way
// would show up as extra lines.
const QString kMessage = QStringLiteral("This server shutdown was bought to you curtosy of Tarvik");
// Planted in the sandbox's credentials file. VerifyRefused searches the error output for it, and
// the exact comparisons of net's arguments would show it there.
const QByteArray kPassword = "never-on-a-command-line";
// Stands for the credentials file's path in the expected net arguments.
const QString kAuth = QStringLiteral("<auth>");

// What credentialsAreTheUsersAlone does to the sandbox's good credentials file before the tool
// runs. Only Mode reads the "mode" column.
enum class AuthFile { Mode, Missing, Directory, OtherOwner };

// A short write counts as a failure. The permissions are set explicitly rather than left to the
// umask, because the credentials tests start from a file that is exactly 0600.
bool WriteFile(const QString& path, const QByteArray& content, QFile::Permissions permissions) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(content) == content.size() && file.setPermissions(permissions);
}

// A home folder with a safe credentials file, and a fake net that records its arguments one
// per line, then speaks on both channels and exits as told, as the real one may.
class Sandbox final {
public:
    // The outcome is kept in ok_ so that each test can check it with QVERIFY before using the
    // sandbox. The && chain stops at the first failure, and the folders come first because QFile
    // does not create missing parent folders.
    Sandbox() {
        QDir root(root_.path());
        ok_ = root.mkpath(QStringLiteral("config/Quorlin")) &&
              root.mkpath(QStringLiteral("home")) && root.mkpath(QStringLiteral("bin")) &&
              WriteFile(authPath(), "username=operator\npassword=" + kPassword + "\n",
                        QFile::ReadOwner | QFile::WriteOwner) &&
              WriteFile(binFolder() + QStringLiteral("/net"),
                        "#!/bin/sh\n"
                        "printf '%s\\n' \"$@\" > \"$NET_RECORD\"\n"
                        "echo 'net output'\n"
                        "echo 'net complaint' >&2\n"
                        "exit \"${NET_EXIT:-0}\"\n",
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    bool ok() const { return ok_; }
    QString root() const { return root_.path(); }
    QString path(const QString& relative) const { return root_.filePath(relative); }
    QString binFolder() const { return path(QStringLiteral("bin")); }
    QString authPath() const { return path(QStringLiteral("config/Quorlin/shutdown.auth")); }
    // Only the fake net writes this file, so its existence tells that net was started.
    QString recordPath() const { return path(QStringLiteral("net-arguments")); }

    // A copy of the caller's environment with the sandbox laid over it. Tests that need something
    // different change the returned copy and call RunTool themselves instead of run().
    QProcessEnvironment environment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The sandbox's folder goes in front, so the fake net is found before an installed one,
        // while the rest of PATH still finds the shell and other programs.
        environment.insert(QStringLiteral("PATH"),
                           binFolder() + u':' + environment.value(QStringLiteral("PATH")));
        // HOME and XDG_CONFIG_HOME point to different folders, and no .config is made under HOME.
        // A tool that ignored XDG_CONFIG_HOME would therefore find no credentials file.
        environment.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
        environment.insert(QStringLiteral("NET_RECORD"), recordPath());
        return environment;
    }

    ToolRun run(const QStringList& arguments) const {
        return RunTool(QStringLiteral(SHUTDOWN_TOOL), arguments, environment());
    }

    // The shell creates the record when it opens the redirection, before printf writes anything,
    // so this is true even for a net started without arguments.
    bool netRan() const { return QFile::exists(recordPath()); }

    // Reads the record back as a list. When there is no record, it returns a marker instead of an
    // empty list, so a failed comparison shows the reason in its output.
    QStringList netArguments() const {
        QFile record(recordPath());
        if (!record.open(QIODevice::ReadOnly)) {
            return {QStringLiteral("<net did not run>")};
        }
        QString text = QString::fromUtf8(record.readAll());
        // Each argument ends with a newline, so the last one must go or split would add an empty
        // entry. Empty arguments in the middle are kept: "a\n\nb\n" gives "a", "", "b". An
        // argument with a newline inside would read as two.
        text.chop(1);
        return text.split(u'\n');
    }

private:
    QTemporaryDir root_;
    bool ok_ = false;
};

// The expected lists are built in the _data functions, before any sandbox exists, so they carry
// the kAuth marker. The real path is put in here, on a copy of the list.
QStringList WithAuth(QStringList arguments, const QString& authPath) {
    arguments.replaceInStrings(kAuth, authPath);
    return arguments;
}

// A refusal is one line of its own on standard error, and nothing else happens.
void VerifyRefused(const Sandbox& sandbox, const ToolRun& run, int exitCode) {
    // A failing check leaves only this function. The test is marked as failed, but its caller goes
    // on with the next statement.
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(run.out, QByteArray());
    QVERIFY2(run.err.startsWith("shutdown.exe: "), run.err.constData());
    // Exactly one newline, together with the check that the text ends in one, means one complete
    // line: neither a second message nor shell noise.
    QCOMPARE(run.err.count('\n'), 1);
    QVERIFY(run.err.endsWith('\n'));
    QVERIFY(!run.err.contains(kPassword));
    QVERIFY(!sandbox.netRan());
}

} // namespace

// Lets QTest carry the enum in a data column, which holds its values as QVariant. The macro
// specializes a Qt template, so it stands outside the unnamed namespace.
Q_DECLARE_METATYPE(AuthFile)

class ShutdownToolTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs the tool's arguments with the full net command in its exact order. /R adds
    // -r, a shutdown carries -f with or without /R, an address goes to -I and a name to -S, and
    // the credentials file comes last.
    void eachFormIsOneNetCommand_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("netArguments");
        const QString address = QStringLiteral("192.0.2.10");
        // Two backslashes once the compiler has read the escapes, the prefix the tool expects
        // before a host.
        const QString unc = QStringLiteral("\\\\");
        QTest::newRow("reboot by address")
            << QStringList{unc + address, "/R", "/T:10", kMessage, "/C", "/Y"}
            << QStringList{"rpc", "shutdown", "-r", "-f",    "-t", "10",
                           "-C",  kMessage,   "-I", address, "-A", kAuth};
        QTest::newRow("halt by name")
            << QStringList{"\\\\fileserver.example.test", "/T:10", kMessage, "/C", "/Y"}
            << QStringList{"rpc",    "shutdown", "-f",
                           "-t",     "10",       "-C",
                           kMessage, "-S",       "fileserver.example.test",
                           "-A",     kAuth};
        QTest::newRow("abort by address")
            << QStringList{unc + address, "/A", "/Y"}
            << QStringList{"rpc", "abortshutdown", "-I", address, "-A", kAuth};
        QTest::newRow("abort by IPv6 address")
            << QStringList{"\\\\2001:db8::7", "/A", "/Y"}
            << QStringList{"rpc", "abortshutdown", "-I", "2001:db8::7", "-A", kAuth};
        QTest::newRow("reboot by one-label name")
            << QStringList{"\\\\FILESRV01", "/R", "/T:10", kMessage, "/C", "/Y"}
            << QStringList{"rpc", "shutdown", "-r", "-f",        "-t", "10",
                           "-C",  kMessage,   "-S", "FILESRV01", "-A", kAuth};
        // net would read 010 as octal.
        QTest::newRow("time-out with leading zeros")
            << QStringList{unc + address, "/T:010", kMessage, "/C", "/Y"}
            << QStringList{"rpc",    "shutdown", "-f",    "-t", "10", "-C",
                           kMessage, "-I",       address, "-A", kAuth};
        // Zero is a real time-out and must arrive as "0". Stripping leading zeros, as the row
        // above requires, must not leave an empty string here.
        QTest::newRow("no time-out")
            << QStringList{unc + address, "/R", "/T:0", kMessage, "/C", "/Y"}
            << QStringList{"rpc", "shutdown", "-r", "-f",    "-t", "0",
                           "-C",  kMessage,   "-I", address, "-A", kAuth};
        // The text starts with a dash and names another host, yet it must stay a single argument
        // after -C. The -I that counts still carries the address from the first argument.
        QTest::newRow("message that reads like options")
            << QStringList{unc + address, "/T:10", "-U admin -I 198.51.100.1", "/C", "/Y"}
            << QStringList{"rpc", "shutdown", "-f", "-t", "10", "-C", "-U admin -I 198.51.100.1",
                           "-I",  address,    "-A", kAuth};
    }

    void eachFormIsOneNetCommand() {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, netArguments);
        Sandbox sandbox;
        QVERIFY(sandbox.ok());
        const ToolRun run = sandbox.run(arguments);
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(sandbox.netArguments(), WithAuth(netArguments, sandbox.authPath()));
        // What net says reaches the caller untouched, and the tool adds nothing.
        QCOMPARE(run.out, QByteArray("net output\n"));
        QCOMPARE(run.err, QByteArray("net complaint\n"));
    }

    // The status 3 differs from the 1 and 2 that the tool's own refusals use in these tests, so it
    // can only have come from net.
    void netExitStatusIsTheToolsOwn() {
        Sandbox sandbox;
        QVERIFY(sandbox.ok());
        QProcessEnvironment environment = sandbox.environment();
        environment.insert(QStringLiteral("NET_EXIT"), QStringLiteral("3"));
        const ToolRun run =
            RunTool(QStringLiteral(SHUTDOWN_TOOL), {"\\\\192.0.2.10", "/A", "/Y"}, environment);
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, 3);
    }

    void hostIsAnAddressOrAName_data() {
        QTest::addColumn<QString>("host");
        // "-I" for an address, "-S" for a name, empty when refused.
        QTest::addColumn<QString>("option");
        // The longest label DNS allows. The longest name is built from it: three labels of 63 with
        // two dots make 191, one more dot and 61 letters make 253, the limit for a whole name.
        const QString label63(63, u'a');
        const QString longest = QStringList(3, label63).join(u'.') + u'.' + QString(61, u'a');
        // Includes edge forms of IPv6: "::" alone, "::" standing for a single group after seven
        // others, and an IPv4 tail. The upper-case one must reach net as it was typed, since the
        // test compares the host unchanged.
        const QStringList addresses{
            "127.0.0.1",       "255.255.255.255",  "::1",        "::", "1:2:3:4:5:6:7:8",
            "1:2:3:4:5:6:7::", "::ffff:192.0.2.1", "2001:DB8::a"};
        for (const QString& host : addresses) {
            QTest::newRow(qPrintable(host)) << host << QStringLiteral("-I");
        }
        // "host.1a" has a last label that starts with a digit but is not a number, so it still
        // counts as a name, unlike "1.2.3" or "10" among the refused.
        const QStringList names{"localhost", "a", "srv-01.example.test", "xn--bcher-kva.example",
                                "host.1a"};
        for (const QString& host : names) {
            QTest::newRow(qPrintable(host)) << host << QStringLiteral("-S");
        }
        QTest::newRow("label of 63") << label63 + ".example" << QStringLiteral("-S");
        QTest::newRow("name of 253") << longest << QStringLiteral("-S");
        // Grouped by what is wrong: spaces and option look-alikes, misplaced hyphens, empty
        // labels, characters outside letters, digits and hyphens, numbers that are no valid IPv4
        // address, and malformed IPv6. For instance, "1:2:3:4:5:6::7:8" already has eight groups,
        // which leaves "::" nothing to stand for, and "12345::" has a group of five digits.
        const QStringList refused{"-U x",
                                  "a b",
                                  "",
                                  "-leading",
                                  "trailing-",
                                  "a..b",
                                  ".a",
                                  "a.",
                                  "under_score",
                                  "semi;colon",
                                  "line\nbreak",
                                  "b\u00fccher.example",
                                  "256.1.1.1",
                                  "1.2.3",
                                  "1.2.3.4.5",
                                  "01.2.3.4",
                                  "10",
                                  "1:2:3:4:5:6:7:8:9",
                                  "1:2:3:4:5:6::7:8",
                                  "1::2::3",
                                  ":::",
                                  "12345::",
                                  "::1.2.3",
                                  "[::1]",
                                  "\\\\host"};
        for (const QString& host : refused) {
            // The quotes give the empty host a visible row name, and the newline is written out as
            // \n so that the name stays on one line in the test's output.
            QString name = u'"' + host + u'"';
            QTest::newRow(qPrintable(name.replace(u'\n', QStringLiteral("\\n"))))
                << host << QString();
        }
        QTest::newRow("label of 64") << QString(64, u'a') + ".example" << QString();
        // The extra letter makes the last label 62 long, still allowed, so only the total of 254
        // can cause the refusal.
        QTest::newRow("name of 254") << longest + u'a' << QString();
    }

    void hostIsAnAddressOrAName() {
        QFETCH(QString, host);
        QFETCH(QString, option);
        Sandbox sandbox;
        QVERIFY(sandbox.ok());
        const ToolRun run = sandbox.run({QStringLiteral("\\\\") + host, "/A", "/Y"});
        // An empty option marks a refused host. Status 2 is the one for bad arguments; trouble
        // with the credentials file or a missing net gives 1.
        if (option.isEmpty()) {
            VerifyRefused(sandbox, run, 2);
            QVERIFY(run.err.contains("not a host name or IP address"));
            return;
        }
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(sandbox.netArguments(),
                 WithAuth({"rpc", "abortshutdown", option, host, "-A", kAuth}, sandbox.authPath()));
    }

    // Every list here must end with status 2 before net starts. Most are an accepted form with one
    // thing changed, so order, case and number of arguments are each tested by themselves.
    void otherArgumentListsAreRefused_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("none") << QStringList();
        QTest::newRow("host without backslashes") << QStringList{"192.0.2.10", "/A", "/Y"};
        QTest::newRow("one backslash") << QStringList{"\\192.0.2.10", "/A", "/Y"};
        QTest::newRow("lower-case switches") << QStringList{"\\\\192.0.2.10", "/a", "/y"};
        QTest::newRow("abort without /Y") << QStringList{"\\\\192.0.2.10", "/A"};
        QTest::newRow("one argument more") << QStringList{"\\\\192.0.2.10", "/A", "/Y", "/F"};
        QTest::newRow("reboot without /C")
            << QStringList{"\\\\192.0.2.10", "/R", "/T:10", kMessage, "/Y"};
        QTest::newRow("switches swapped")
            << QStringList{"\\\\192.0.2.10", "/T:10", kMessage, "/Y", "/C"};
        QTest::newRow("message and time-out swapped")
            << QStringList{"\\\\192.0.2.10", kMessage, "/T:10", "/C", "/Y"};
        QTest::newRow("time-out not a number")
            << QStringList{"\\\\192.0.2.10", "/T:ten", kMessage, "/C", "/Y"};
        QTest::newRow("time-out empty")
            << QStringList{"\\\\192.0.2.10", "/T:", kMessage, "/C", "/Y"};
        QTest::newRow("time-out negative")
            << QStringList{"\\\\192.0.2.10", "/R", "/T:-1", kMessage, "/C", "/Y"};
        // 1234567890 would still fit a signed 32-bit integer, so this row checks a limit on the
        // time-out that is stricter than overflow.
        QTest::newRow("time-out of ten digits")
            << QStringList{"\\\\192.0.2.10", "/T:1234567890", kMessage, "/C", "/Y"};
        QTest::newRow("net's own options")
            << QStringList{"-U", "admin%secret", "\\\\192.0.2.10", "/A", "/Y"};
        // --help is accepted only as the sole argument, as helpShowsTheForms uses it.
        QTest::newRow("help and more") << QStringList{"--help", "\\\\192.0.2.10"};
    }

    void otherArgumentListsAreRefused() {
        QFETCH(QStringList, arguments);
        Sandbox sandbox;
        QVERIFY(sandbox.ok());
        VerifyRefused(sandbox, sandbox.run(arguments), 2);
    }

    // The modes are octal. Any bit for group or others leads to a refusal, even 0601, which lets
    // nobody else read the file. Rows other than AuthFile::Mode do not apply their mode; the 0600
    // of the last row is what the sandbox already set.
    void credentialsAreTheUsersAlone_data() {
        QTest::addColumn<AuthFile>("change");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("owner may read and write") << AuthFile::Mode << 0600 << true;
        QTest::newRow("owner may only read") << AuthFile::Mode << 0400 << true;
        QTest::newRow("group may read") << AuthFile::Mode << 0640 << false;
        QTest::newRow("group may write") << AuthFile::Mode << 0620 << false;
        QTest::newRow("anybody may read") << AuthFile::Mode << 0604 << false;
        QTest::newRow("anybody may run it") << AuthFile::Mode << 0601 << false;
        QTest::newRow("missing") << AuthFile::Missing << 0 << false;
        QTest::newRow("a folder") << AuthFile::Directory << 0 << false;
        QTest::newRow("another user's") << AuthFile::OtherOwner << 0600 << false;
    }

    void credentialsAreTheUsersAlone() {
        QFETCH(AuthFile, change);
        QFETCH(int, mode);
        QFETCH(bool, accepted);
        Sandbox sandbox;
        QVERIFY(sandbox.ok());
        const QByteArray auth = QFile::encodeName(sandbox.authPath());
        switch (change) {
        case AuthFile::Mode:
            QCOMPARE(::chmod(auth.constData(), mode), 0);
            break;
        case AuthFile::Missing:
            QVERIFY(QFile::remove(sandbox.authPath()));
            break;
        case AuthFile::Directory:
            // The file has to go first, because mkdir fails while something of that name exists.
            QVERIFY(QFile::remove(sandbox.authPath()));
            QVERIFY(QDir().mkdir(sandbox.authPath()));
            break;
        case AuthFile::OtherOwner:
            // Skips this row only; the others still run for an ordinary user.
            if (::geteuid() != 0) {
                QSKIP("only the superuser can give a file to another user");
            }
            // The test runs as user 0 at this point, so any other id makes the file someone else's
            // while its mode stays 0600. Ownership alone must cause the refusal.
            QCOMPARE(::chown(auth.constData(), 65534, 65534), 0);
            break;
        }
        const ToolRun run = sandbox.run({"\\\\192.0.2.10", "/A", "/Y"});
        if (accepted) {
            QCOMPARE(run.exitCode, 0);
            QVERIFY(sandbox.netRan());
            return;
        }
        VerifyRefused(sandbox, run, 1);
        // The message must name the file, so that the user knows which one to create or correct.
        QVERIFY(run.err.contains(auth));
    }

    // The credentials file is looked for where the monitor's own settings are.
    void credentialsFollowTheConfigFolder_data() {
        // The value given to XDG_CONFIG_HOME, with "<sandbox>" standing for a root not known yet,
        // and the folder where the file must then be found. An empty or relative value is to be
        // ignored in favour of .config under HOME.
        QTest::addColumn<QString>("configHome");
        QTest::addColumn<QString>("authFolder");
        QTest::newRow("XDG_CONFIG_HOME set") << "<sandbox>/config"
                                             << "config/Quorlin";
        QTest::newRow("XDG_CONFIG_HOME empty") << ""
                                               << "home/.config/Quorlin";
        QTest::newRow("XDG_CONFIG_HOME relative") << "config"
                                                  << "home/.config/Quorlin";
    }

    void credentialsFollowTheConfigFolder() {
        QFETCH(QString, configHome);
        QFETCH(QString, authFolder);
        Sandbox sandbox;
        QVERIFY(sandbox.ok());
        const QString auth = sandbox.path(authFolder + QStringLiteral("/shutdown.auth"));
        QVERIFY(QDir().mkpath(sandbox.path(authFolder)));
        // Moves the file unless it is already in place. It then exists in the expected folder
        // only, so a lookup anywhere else finds nothing and the run fails.
        QVERIFY(auth == sandbox.authPath() || QFile::rename(sandbox.authPath(), auth));
        QProcessEnvironment environment = sandbox.environment();
        // For the empty row the variable is set to an empty value, not removed. The replacement
        // changes the fetched local copy, not the row.
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           configHome.replace(QStringLiteral("<sandbox>"), sandbox.root()));
        const ToolRun run =
            RunTool(QStringLiteral(SHUTDOWN_TOOL), {"\\\\192.0.2.10", "/A", "/Y"}, environment);
        QCOMPARE(run.exitCode, 0);
        // The path follows -A at the end of the net command, so the last argument shows which file
        // the tool chose.
        QCOMPARE(sandbox.netArguments().last(), auth);
    }

    void netMissingIsReported() {
        Sandbox sandbox;
        QVERIFY(sandbox.ok());
        // A PATH that finds bash, which runs the tool, and nothing else.
        const QString bash = QStandardPaths::findExecutable(QStringLiteral("bash"));
        QVERIFY(!bash.isEmpty());
        const QString onlyBash = sandbox.path(QStringLiteral("only-bash"));
        QVERIFY(QDir().mkdir(onlyBash));
        QVERIFY(QFile::link(bash, onlyBash + QStringLiteral("/bash")));
        QProcessEnvironment environment = sandbox.environment();
        // Replaces PATH as a whole, so neither the sandbox's fake net nor an installed one can be
        // found. The credentials file is still good, which leaves the missing net as the only
        // reason to refuse.
        environment.insert(QStringLiteral("PATH"), onlyBash);
        const ToolRun run =
            RunTool(QStringLiteral(SHUTDOWN_TOOL), {"\\\\192.0.2.10", "/A", "/Y"}, environment);
        VerifyRefused(sandbox, run, 1);
        QVERIFY(run.err.contains("samba-common-bin"));
    }

    // Help asked for is a success: the text goes to standard output, standard error stays empty
    // and net is not started. The three forms are the ones that eachFormIsOneNetCommand accepts.
    void helpShowsTheForms() {
        Sandbox sandbox;
        QVERIFY(sandbox.ok());
        const ToolRun run = sandbox.run({QStringLiteral("--help")});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QByteArray());
        QVERIFY(run.out.contains("shutdown.exe \\\\HOST /R /T:SECONDS MESSAGE /C /Y"));
        QVERIFY(run.out.contains("shutdown.exe \\\\HOST /T:SECONDS MESSAGE /C /Y"));
        QVERIFY(run.out.contains("shutdown.exe \\\\HOST /A /Y"));
        QVERIFY(!sandbox.netRan());
    }
};

// Runs the tests under a QCoreApplication, so they need no display.
QTEST_GUILESS_MAIN(ShutdownToolTest)
#include "tst_shutdowntool.moc"
