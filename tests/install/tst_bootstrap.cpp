// What scripts/run, scripts/test and scripts/bootstrap ask the package manager for, seen from
// outside: the scripts run from a copy of the scripts folder, with dpkg-query, apt-get, sudo,
// cmake and ctest faked first on PATH (nothing is installed or built) and the monitor a fake
// that only ends.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Packages of each use, a few of each: building and running, the tests alone, the tests and
// the benchmarks, the benchmarks alone, the fuzzers' compiler.
const QStringList kRun = {QStringLiteral("g++"), QStringLiteral("qt6-base-dev"),
                          QStringLiteral("libcurl4-openssl-dev"), QStringLiteral("libasound2-dev"),
                          QStringLiteral("iputils-ping")};
const QStringList kTest = {QStringLiteral("samba"), QStringLiteral("trayer"),
                           QStringLiteral("sox")};
const QStringList kDisplay = {QStringLiteral("xvfb"), QStringLiteral("xdotool")};
// What the tests use where it can be installed: each is asked for on its own.
const QStringList kOptional = {QStringLiteral("prometheus"), QStringLiteral("chromium"),
                               QStringLiteral("lintian")};
const QStringList kBench = {QStringLiteral("libbenchmark-dev"), QStringLiteral("monit"),
                            QStringLiteral("strace")};
const QStringList kFuzz = {QStringLiteral("clang"), QStringLiteral("libclang-rt-dev")};

bool writeScript(const QString& path, const QByteArray& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("#!/bin/sh\n" + text) >= 0 &&
           file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

class BootstrapTest final : public QObject {
    Q_OBJECT

    QTemporaryDir root_;

    QString fakes() const { return root_.filePath(QStringLiteral("fakes")); }
    QString log() const { return root_.filePath(QStringLiteral("apt.log")); }

    // The lines apt-get was called with, after running `command` of the copied scripts
    // folder with the packages in `missing` missing ("all" for every one).
    QStringList aptCalls(const QStringList& command, const QString& missing) {
        QFile::remove(log());
        QProcess script;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PATH"),
                           fakes() + u':' + environment.value(QStringLiteral("PATH")));
        environment.insert(QStringLiteral("FAKE_MISSING"), missing);
        environment.insert(QStringLiteral("FAKE_LOG"), log());
        script.setProcessEnvironment(environment);
        script.setProcessChannelMode(QProcess::MergedChannels);
        script.start(root_.filePath(command.first()), command.mid(1));
        if (!script.waitForFinished(60000) || script.exitCode() != 0) {
            qWarning() << "script failed:" << script.readAll();
            return {QStringLiteral("script failed")};
        }
        QFile calls(log());
        if (!calls.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QString::fromUtf8(calls.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(root_.isValid());
        QVERIFY(QDir().mkpath(root_.filePath(QStringLiteral("scripts"))));
        QVERIFY(QDir().mkpath(root_.filePath(QStringLiteral("build/bin"))));
        QVERIFY(QDir().mkpath(fakes()));
        for (const QString& name :
             {QStringLiteral("run"), QStringLiteral("test"), QStringLiteral("bootstrap")}) {
            const QString copy = root_.filePath(QStringLiteral("scripts/") + name);
            QVERIFY(QFile::copy(QStringLiteral(SOURCE_FOLDER "/scripts/") + name, copy));
        }
        // Installed: every package but those named in FAKE_MISSING, or none for "all".
        QVERIFY(writeScript(fakes() + QStringLiteral("/dpkg-query"),
                            "for p; do :; done\n"
                            "case \" $FAKE_MISSING \" in\n"
                            "  *\" all \"*|*\" $p \"*) exit 1 ;;\n"
                            "  *) echo 'install ok installed' ;;\n"
                            "esac\n"));
        // Fails for the package named in FAKE_APT_FAILS, as for one the registry lacks.
        QVERIFY(
            writeScript(fakes() + QStringLiteral("/apt-get"),
                        "echo \"$*\" >>\"$FAKE_LOG\"\n"
                        "case \" $* \" in *\" ${FAKE_APT_FAILS:-none} \"*) exit 100 ;; esac\n"));
        QVERIFY(writeScript(fakes() + QStringLiteral("/sudo"), "exec \"$@\"\n"));
        for (const QString& name :
             {QStringLiteral("cmake"), QStringLiteral("ctest"), QStringLiteral("systemctl")}) {
            QVERIFY(writeScript(fakes() + u'/' + name, "exit 0\n"));
        }
        QVERIFY(writeScript(root_.filePath(QStringLiteral("build/bin/tarvik")), "exit 0\n"));
    }

    // Each use installs what it needs and nothing of the other uses; apt-get's lists are
    // brought up to date first, since something is missing.
    void eachUseItsPackages_data() {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QStringList>("wanted");
        QTest::addColumn<QStringList>("unwanted");
        QTest::addColumn<QStringList>("optional");
        QTest::newRow("scripts/run") << QStringList{QStringLiteral("scripts/run")} << kRun
                                     << kTest + kDisplay + kBench + kFuzz << QStringList();
        QTest::newRow("scripts/test") << QStringList{QStringLiteral("scripts/test")}
                                      << kRun + kTest + kDisplay << kBench + kFuzz << kOptional;
        QTest::newRow("bootstrap run")
            << QStringList{QStringLiteral("scripts/bootstrap"), QStringLiteral("run")} << kRun
            << kTest + kDisplay + kBench + kFuzz << QStringList();
        QTest::newRow("bootstrap fuzz")
            << QStringList{QStringLiteral("scripts/bootstrap"), QStringLiteral("fuzz")}
            << kRun + kFuzz << kTest + kDisplay + kBench << QStringList();
        QTest::newRow("bootstrap bench, with an extra package")
            << QStringList{QStringLiteral("scripts/bootstrap"), QStringLiteral("bench"),
                           QStringLiteral("python3")}
            << kRun + kDisplay + kBench + QStringList{QStringLiteral("python3")} << kTest
            << QStringList();
        QTest::newRow("bootstrap alone: every use")
            << QStringList{QStringLiteral("scripts/bootstrap")}
            << kRun + kTest + kDisplay + kBench + kFuzz << QStringList() << kOptional;
    }
    void eachUseItsPackages() {
        QFETCH(QStringList, command);
        QFETCH(QStringList, wanted);
        QFETCH(QStringList, unwanted);
        QFETCH(QStringList, optional);
        const QStringList calls = aptCalls(command, QStringLiteral("all"));
        QCOMPARE(calls.size(), 2 + optional.size());
        for (qsizetype i = 0; i < optional.size(); ++i) {
            QCOMPARE(calls[2 + i],
                     QStringLiteral("install -y --no-install-recommends ") + optional[i]);
        }
        QCOMPARE(calls[0], QStringLiteral("update"));
        QVERIFY2(calls[1].startsWith(QStringLiteral("install ")), qPrintable(calls[1]));
        const QStringList installed = calls[1].split(u' ');
        for (const QString& package : wanted) {
            QVERIFY2(installed.contains(package), qPrintable(package));
        }
        for (const QString& package : unwanted) {
            QVERIFY2(!installed.contains(package), qPrintable(package));
        }
        // Named once, though more than one use needs it.
        QCOMPARE(installed.count(QStringLiteral("xvfb")),
                 wanted.contains(QStringLiteral("xvfb")) ? 1 : 0);
    }

    // With nothing missing the package manager is not asked at all, not even for its lists;
    // with one package missing, for that one alone.
    void onlyWhatIsMissing() {
        QCOMPARE(aptCalls({QStringLiteral("scripts/test")}, QString()), QStringList());
        QCOMPARE(aptCalls({QStringLiteral("scripts/run")}, QStringLiteral("g++")),
                 (QStringList{QStringLiteral("update"),
                              QStringLiteral("install -y --no-install-recommends g++")}));
    }

    // A package only some tests use that cannot be installed is said, and the rest goes on.
    void anOptionalPackageMayFail() {
        qputenv("FAKE_APT_FAILS", "chromium");
        const QStringList calls =
            aptCalls({QStringLiteral("scripts/bootstrap"), QStringLiteral("test")},
                     QStringLiteral("chromium prometheus"));
        qunsetenv("FAKE_APT_FAILS");
        QCOMPARE(calls,
                 (QStringList{QStringLiteral("update"),
                              QStringLiteral("install -y --no-install-recommends prometheus"),
                              QStringLiteral("install -y --no-install-recommends chromium")}));
    }
};

QTEST_GUILESS_MAIN(BootstrapTest)
#include "tst_bootstrap.moc"
