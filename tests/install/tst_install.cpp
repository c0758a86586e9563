// Installs the build as a package would (prefix /usr, staged with DESTDIR) and checks the
// staged tree from outside: which files it holds and their modes, the bin/tarvik link, the
// desktop entries, the programs' help and version without a display, and that the installed
// monitor, started through the link, takes the program folder as its own folder, where it
// finds shutdown.exe, but writes nothing there. The Debian package built from it passes
// lintian.
#include "core/EntryKeys.h"
#include "core/platform/IniSettingsStore.h"
#include "core/probe/ProbeSeeds.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <filesystem>
#include <sys/prctl.h>

using namespace tarvik;

namespace {

constexpr auto kExecutable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                             QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                             QFile::ExeOther;
constexpr auto kData = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;

// Owner, group and other bits only: QFile also reports the bits of the user who asks.
QFile::Permissions modeOf(const QString& path) {
    return QFile::permissions(path) & (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                       QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                       QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
}

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString keyOf(const QString& path, const QString& key) {
    const QString prefix = key + u'=';
    for (const QString& line : QString::fromUtf8(contents(path)).split(u'\n')) {
        if (line.startsWith(prefix)) {
            return line.mid(prefix.size());
        }
    }
    return {};
}

} // namespace

class InstallTest final : public QObject {
    Q_OBJECT

    QTemporaryDir stage_;
    QProcess monitor_;

    QString staged(const QString& path) const { return stage_.path() + u'/' + path; }

    QTemporaryDir packageFolder_;
    QString package_;

    // The package CPack builds from the build tree, built once.
    QString builtPackage() {
        if (!package_.isEmpty()) {
            return package_;
        }
        QProcess cpack;
        cpack.setProcessChannelMode(QProcess::MergedChannels);
        cpack.start(QStringLiteral(CPACK_COMMAND),
                    {QStringLiteral("--config"), QStringLiteral(BUILD_FOLDER "/CPackConfig.cmake"),
                     QStringLiteral("-B"), packageFolder_.path()});
        if (!cpack.waitForFinished(300000) || cpack.exitStatus() != QProcess::NormalExit ||
            cpack.exitCode() != 0) {
            qWarning().noquote() << cpack.readAll();
            return {};
        }
        const QStringList packages =
            QDir(packageFolder_.path()).entryList({QStringLiteral("tarvik_*.deb")});
        if (packages.size() == 1) {
            package_ = QDir(packageFolder_.path()).filePath(packages.first());
        }
        return package_;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(stage_.isValid());
        QProcess install;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DESTDIR"), stage_.path());
        install.setProcessEnvironment(environment);
        install.start(QStringLiteral(CMAKE_COMMAND),
                      {QStringLiteral("--install"), QStringLiteral(BUILD_FOLDER),
                       QStringLiteral("--prefix"), QStringLiteral("/usr")});
        QVERIFY(install.waitForFinished(120000));
        QVERIFY2(install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0,
                 install.readAllStandardError().constData());
    }

    void cleanup() {
        if (monitor_.state() != QProcess::NotRunning) {
            monitor_.kill();
            monitor_.waitForFinished();
        }
    }

    // Every file of the tree, so that nothing else slips into the package either.
    void holdsExactlyTheLayout() {
        QStringList files;
        QDirIterator it(stage_.path(), QDir::Files | QDir::System | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            files << QDir(stage_.path()).relativeFilePath(it.next());
        }
        files.sort();
        const QStringList expected = {
            QStringLiteral("etc/xdg/autostart/tarvik-speaker.desktop"),
            QStringLiteral("etc/xdg/autostart/tarvik.desktop"),
            QStringLiteral("usr/bin/tarvik"),
            QStringLiteral("usr/bin/tarvik-gateway-peer"),
            QStringLiteral("usr/bin/tarvik-speaker"),
            QStringLiteral("usr/lib/systemd/user/tarvik-headless.service"),
            QStringLiteral("usr/lib/tarvik/shutdown.exe"),
            QStringLiteral("usr/lib/tarvik/tarvik"),
            QStringLiteral("usr/share/applications/tarvik.desktop"),
            QStringLiteral("usr/share/doc/tarvik/changelog.Debian.gz"),
            QStringLiteral("usr/share/doc/tarvik/copyright"),
            QStringLiteral("usr/share/doc/tarvik/examples/prometheus/prometheus.yml"),
            QStringLiteral("usr/share/doc/tarvik/examples/prometheus/tarvik-rules.yml"),
            QStringLiteral("usr/share/icons/hicolor/scalable/apps/tarvik.svg"),
            QStringLiteral("usr/share/lintian/overrides/tarvik"),
            QStringLiteral("usr/share/man/man1/tarvik-gateway-peer.1.gz"),
            QStringLiteral("usr/share/man/man1/tarvik-speaker.1.gz"),
            QStringLiteral("usr/share/man/man1/tarvik.1.gz"),
        };
        QCOMPARE(files, expected);
    }

    void modes_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QFile::Permissions>("mode");
        QTest::newRow("monitor") << "usr/lib/tarvik/tarvik" << QFile::Permissions(kExecutable);
        QTest::newRow("shutdown tool")
            << "usr/lib/tarvik/shutdown.exe" << QFile::Permissions(kExecutable);
        QTest::newRow("speaker") << "usr/bin/tarvik-speaker" << QFile::Permissions(kExecutable);
        QTest::newRow("gateway peer")
            << "usr/bin/tarvik-gateway-peer" << QFile::Permissions(kExecutable);
        QTest::newRow("menu entry")
            << "usr/share/applications/tarvik.desktop" << QFile::Permissions(kData);
        QTest::newRow("icon") << "usr/share/icons/hicolor/scalable/apps/tarvik.svg"
                              << QFile::Permissions(kData);
        QTest::newRow("copyright") << "usr/share/doc/tarvik/copyright" << QFile::Permissions(kData);
        QTest::newRow("monitor at login")
            << "etc/xdg/autostart/tarvik.desktop" << QFile::Permissions(kData);
        QTest::newRow("speaker at login")
            << "etc/xdg/autostart/tarvik-speaker.desktop" << QFile::Permissions(kData);
        QTest::newRow("headless service")
            << "usr/lib/systemd/user/tarvik-headless.service" << QFile::Permissions(kData);
        QTest::newRow("manual page")
            << "usr/share/man/man1/tarvik.1.gz" << QFile::Permissions(kData);
        QTest::newRow("prometheus rules")
            << "usr/share/doc/tarvik/examples/prometheus/tarvik-rules.yml"
            << QFile::Permissions(kData);
    }

    void modes() {
        QFETCH(QString, path);
        QFETCH(QFile::Permissions, mode);
        QCOMPARE(modeOf(staged(path)), mode);
    }

    // The licence in Debian's machine-readable copyright format: a header paragraph naming
    // the format, a files paragraph covering everything, and the licence it names given in
    // full in a paragraph of its own.
    void copyrightIsMachineReadable() {
        const QString text =
            QString::fromUtf8(contents(staged(QStringLiteral("usr/share/doc/tarvik/copyright"))));
        const QStringList paragraphs = text.split(QStringLiteral("\n\n"), Qt::SkipEmptyParts);
        QCOMPARE(paragraphs.size(), 3);
        QVERIFY(paragraphs[0].startsWith(QStringLiteral(
            "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n")));
        QVERIFY(paragraphs[0].contains(QStringLiteral("\nUpstream-Name: Tarvik")));
        const QStringList files = paragraphs[1].split(u'\n');
        QCOMPARE(files.value(0), QStringLiteral("Files: *"));
        QVERIFY(files.value(1).startsWith(QStringLiteral("Copyright: ")));
        QCOMPARE(files.value(2), QStringLiteral("License: GPL-3+"));
        const QStringList licence = paragraphs[2].split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(licence.value(0), QStringLiteral("License: GPL-3+"));
        QVERIFY(paragraphs[2].contains(QStringLiteral("either version 3 of the License, or\n (at "
                                                      "your option) any later version.")));
        QVERIFY(paragraphs[2].contains(QStringLiteral("\"/usr/share/common-licenses/GPL-3\"")));
        // Continuation lines are indented; an empty one is a lone dot.
        for (const QString& line : licence.mid(1)) {
            QVERIFY2(line.startsWith(u' ') && line != QStringLiteral(" "), qPrintable(line));
        }
        QVERIFY(text.endsWith(u'\n'));
    }

    // The Debian package CPack builds holds the copyright file where Debian looks for it.
    void packageCarriesTheCopyright() {
        const QString package = builtPackage();
        QVERIFY(!package.isEmpty());

        QProcess list;
        list.start(QStringLiteral("dpkg-deb"), {QStringLiteral("--contents"), package});
        QVERIFY(list.waitForFinished(60000) && list.exitCode() == 0);
        const QStringList entries =
            QString::fromUtf8(list.readAllStandardOutput())
                .split(u'\n')
                .filter(QStringLiteral(" ./usr/share/doc/tarvik/copyright"));
        QCOMPARE(entries.size(), 1);
        QVERIFY2(entries[0].startsWith(QStringLiteral("-rw-r--r-- root/root ")),
                 qPrintable(entries[0]));

        QProcess extract;
        extract.start(QStringLiteral("sh"),
                      {QStringLiteral("-c"),
                       QStringLiteral("dpkg-deb --fsys-tarfile \"$1\" | tar -xO "
                                      "./usr/share/doc/tarvik/copyright"),
                       QStringLiteral("sh"), package});
        QVERIFY(extract.waitForFinished(60000) && extract.exitCode() == 0);
        QCOMPARE(extract.readAllStandardOutput(),
                 contents(staged(QStringLiteral("usr/share/doc/tarvik/copyright"))));
    }

    // lintian, as a Debian maintainer runs it, finds no error and no warning. Its information
    // tags are either mended or explained in packaging/lintian.md and the overrides file.
    void packagePassesLintian() {
#ifndef TARVIK_RELEASE_FLAGS
        QSKIP("a sanitizer build: the package is checked in the default build");
#endif
        if (QStandardPaths::findExecutable(QStringLiteral("lintian")).isEmpty()) {
            QSKIP("lintian is not installed here (scripts/bootstrap test installs it where the "
                  "package registry has it)");
        }
        const QString package = builtPackage();
        QVERIFY(!package.isEmpty());
        QProcess lintian;
        lintian.setProcessChannelMode(QProcess::MergedChannels);
        lintian.start(QStringLiteral("lintian"),
                      {QStringLiteral("--pedantic"), QStringLiteral("--info"),
                       QStringLiteral("--fail-on"), QStringLiteral("error,warning"), package});
        QVERIFY(lintian.waitForFinished(300000));
        const QString report = QString::fromUtf8(lintian.readAll());
        qInfo().noquote() << report;
        QVERIFY2(lintian.exitStatus() == QProcess::NormalExit && lintian.exitCode() == 0,
                 qPrintable(report));
        const QStringList tags =
            report.split(u'\n').filter(QRegularExpression(QStringLiteral("^[EWIP]: ")));
        QCOMPARE(tags, QStringList());
    }

    // Help and version are said without a display (over SSH, say), and a misused command
    // line is refused in one line; none of this needs the windowing system.
    void commandLinesWithoutADisplay_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("option");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("error");
        QTest::newRow("monitor version") << "usr/bin/tarvik"
                                         << "--version" << 0 << "tarvik " TARVIK_VERSION "\n"
                                         << "";
        QTest::newRow("monitor help") << "usr/bin/tarvik"
                                      << "--help" << 0 << "Usage: tarvik"
                                      << "";
        QTest::newRow("monitor unknown option") << "usr/bin/tarvik"
                                                << "--bogus" << 2 << ""
                                                << "tarvik: unknown option --bogus; see --help\n";
        QTest::newRow("speaker version")
            << "usr/bin/tarvik-speaker"
            << "--version" << 0 << "tarvik-speaker " TARVIK_VERSION "\n"
            << "";
        QTest::newRow("peer version")
            << "usr/bin/tarvik-gateway-peer"
            << "--version" << 0 << "tarvik-gateway-peer " TARVIK_VERSION "\n"
            << "";
    }

    void commandLinesWithoutADisplay() {
        QFETCH(QString, program);
        QFETCH(QString, option);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
            environment.remove(QString::fromLatin1(name));
        }
        QProcess run;
        run.setProcessEnvironment(environment);
        run.start(staged(program), {option});
        QVERIFY(run.waitForFinished(60000));
        QCOMPARE(run.exitStatus(), QProcess::NormalExit);
        QTEST(run.exitCode(), "status");
        QFETCH(QString, out);
        const QString said = QString::fromUtf8(run.readAllStandardOutput());
        QVERIFY2(out.isEmpty() ? said.isEmpty() : said.startsWith(out), qPrintable(said));
        QTEST(QString::fromUtf8(run.readAllStandardError()), "error");
    }

    // Relative, so that it holds wherever the tree is unpacked.
    void binLinksIntoTheProgramFolder() {
        const std::filesystem::path link = staged(QStringLiteral("usr/bin/tarvik")).toStdString();
        QVERIFY(std::filesystem::is_symlink(link));
        QCOMPARE(QString::fromStdString(std::filesystem::read_symlink(link).string()),
                 QStringLiteral("../lib/tarvik/tarvik"));
        QCOMPARE(QFileInfo(staged(QStringLiteral("usr/bin/tarvik"))).canonicalFilePath(),
                 QFileInfo(staged(QStringLiteral("usr/lib/tarvik/tarvik"))).canonicalFilePath());
    }

    void desktopEntries_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("hidden");
        QTest::newRow("menu") << "usr/share/applications/tarvik.desktop" << QString();
        // Installed for every user but off until a user turns them on.
        QTest::newRow("monitor at login")
            << "etc/xdg/autostart/tarvik.desktop" << QStringLiteral("true");
        QTest::newRow("speaker at login")
            << "etc/xdg/autostart/tarvik-speaker.desktop" << QStringLiteral("true");
    }

    void desktopEntries() {
        QFETCH(QString, path);
        QFETCH(QString, hidden);
        const QString entry = staged(path);
        QProcess validate;
        validate.setProcessChannelMode(QProcess::MergedChannels);
        validate.start(QStringLiteral("desktop-file-validate"), {entry});
        QVERIFY2(validate.waitForFinished(60000), "desktop-file-validate did not run");
        const QString report = QString::fromUtf8(validate.readAll());
        QVERIFY2(validate.exitCode() == 0, qPrintable(report));
        // Not even a hint, such as one for an entry in two main menu categories.
        QVERIFY2(report.trimmed().isEmpty(), qPrintable(report));

        // What the entry starts and shows is what the package installs.
        const QString exec = keyOf(entry, QStringLiteral("Exec"));
        QVERIFY2(QFileInfo(staged(QStringLiteral("usr/bin/") + exec)).isExecutable(),
                 qPrintable(exec));
        const QString icon = keyOf(entry, QStringLiteral("Icon"));
        QVERIFY(QFileInfo::exists(
            staged(QStringLiteral("usr/share/icons/hicolor/scalable/apps/") + icon + ".svg")));
        QCOMPARE(keyOf(entry, QStringLiteral("Hidden")), hidden);
    }

    // The monitor, started through the link, runs the file in the program folder, so that
    // folder is its own: it starts shutdown.exe from there. The folder belongs to the package,
    // so its log goes to the state folder, even where it could write the program folder (as
    // root, or as the owner of the staged tree). Its first gateway round, a second after
    // start-up, stores the probe seeds; the gateway's failure is logged ten seconds later.
    void installedMonitorLivesInTheProgramFolder() {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString config = home.path() + QStringLiteral("/config");
        const QString runtime = home.path() + QStringLiteral("/runtime");
        QVERIFY(QDir().mkpath(config) && QDir().mkpath(runtime));
        QVERIFY(
            QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

        quint16 refused = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            refused = probe.serverPort();
        }
        IniSettingsStore store(config);
        QVERIFY(store.setValues(kApplication, kMonSection,
                                {{QStringLiteral("NoOfGateWays"), QStringLiteral("1")},
                                 {QStringLiteral("GateWayName0"), QStringLiteral("Gone")},
                                 {QStringLiteral("GateWayIP0"), QStringLiteral("127.0.0.1")},
                                 {QStringLiteral("GateWayPort0"), QString::number(refused)}}));

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        environment.insert(QStringLiteral("XDG_STATE_HOME"), home.path() + "/state");
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        monitor_.setProcessEnvironment(environment);
        monitor_.setStandardOutputFile(QProcess::nullDevice());
        monitor_.setStandardErrorFile(QProcess::nullDevice());
        // Ends with this test even when the test itself is killed (a time-out of ctest).
        monitor_.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
        monitor_.start(staged(QStringLiteral("usr/bin/tarvik")), {});
        QVERIFY(monitor_.waitForStarted());

        QTRY_VERIFY_WITH_TIMEOUT(
            !IniSettingsStore(config).value(kApplication, kMonSection, kProbeSeed1Key).isEmpty(),
            30000);
        QCOMPARE(monitor_.state(), QProcess::Running);
        const QString running =
            QFileInfo(QStringLiteral("/proc/%1/exe").arg(monitor_.processId())).canonicalFilePath();
        const QString programFolder =
            QFileInfo(staged(QStringLiteral("usr/lib/tarvik"))).canonicalFilePath();
        QCOMPARE(running, programFolder + QStringLiteral("/tarvik"));
        QVERIFY(QFileInfo(programFolder + QStringLiteral("/shutdown.exe")).isExecutable());

        const QString logs = home.path() + QStringLiteral("/state/Quorlin/logs");
        QTRY_COMPARE_WITH_TIMEOUT(QDir(logs).entryList(QDir::Files).size(), 1, 60000);
        QVERIFY(QFileInfo(programFolder).isWritable());
        QCOMPARE(QDir(programFolder).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 QStringList({QStringLiteral("shutdown.exe"), QStringLiteral("tarvik")}));
    }
};

QTEST_GUILESS_MAIN(InstallTest)
#include "tst_install.moc"
