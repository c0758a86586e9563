/*
 * Runs the process launcher against the real system, without a mock. The name mapping is checked
 * on its own, then one start is followed to its end through a shell script that writes down its
 * arguments, and one start is made to fail. What matters is the pair in the result: started, and
 * the error text when it is false.
 */
#include "core/platform/ProcessLauncher.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tarvik;

// The launcher starts real programs: each argument arrives as it was given, whatever blanks
// or shell characters it holds, and a program that cannot start says why.
class LauncherTest final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Names match whatever their letter case, and a full path comes back unchanged.
    void browserAndEditorAreTheDesktopsOpener() {
        QCOMPARE(ProcessLauncher::executableFor(QStringLiteral("start")),
                 QStringLiteral("xdg-open"));
        QCOMPARE(ProcessLauncher::executableFor(QStringLiteral("Notepad")),
                 QStringLiteral("xdg-open"));
        QCOMPARE(ProcessLauncher::executableFor(QStringLiteral("/opt/tarvik/shutdown.exe")),
                 QStringLiteral("/opt/tarvik/shutdown.exe"));
    }

    void argumentsArriveUnsplit() {
        QTemporaryDir dir;
        const QString script = dir.filePath(QStringLiteral("record"));
        const QString out = dir.filePath(QStringLiteral("args"));
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The list is built under a temporary name and then renamed, so once the file exists it is
        // complete.
        file.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.tmp\"\n"
                   "mv \"$0.tmp\" \"" +
                   out.toUtf8() + "\"\n");
        // Linux refuses to run a file that is still open for writing.
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        const QStringList arguments{QStringLiteral("http://a.lan/ b; touch x"),
                                    QStringLiteral("$(id)"), QStringLiteral("two words")};
        ProcessLauncher launcher;
        const LaunchResult result =
            launcher.start({script, arguments, QString(), {}}, LaunchWindow::Normal);
        QVERIFY2(result.started, qPrintable(result.error));
        // A successful start does not mean the script has finished, hence the polling.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(out), 20000);
        QFile recorded(out);
        QVERIFY(recorded.open(QIODevice::ReadOnly));
        // Skipping empty parts drops the piece after the last line break.
        QCOMPARE(QString::fromUtf8(recorded.readAll()).split(u'\n', Qt::SkipEmptyParts), arguments);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("x"))));
    }

    void aMissingProgramSaysWhy() {
        ProcessLauncher launcher;
        const LaunchResult result = launcher.start(
            {QStringLiteral("/nonexistent/shutdown.exe"), {}, QString(), {}}, LaunchWindow::Normal);
        QVERIFY(!result.started);
        QVERIFY2(result.error.contains(QStringLiteral("shutdown.exe")), qPrintable(result.error));
    }
};

QTEST_GUILESS_MAIN(LauncherTest)
#include "tst_launcher.moc"
