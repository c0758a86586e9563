#include "core/EntryKeys.h"
#include "core/IniDocument.h"
#include "core/MonSettings.h"
#include "core/platform/IniSettingsStore.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarvik;

class SettingsStoreTest final : public QObject {
    Q_OBJECT

private:
    QString writerPath() const {
        return QCoreApplication::applicationDirPath() + QStringLiteral("/store_writer");
    }
    static QByteArray readFile(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static void writeFile(const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

private Q_SLOTS:
    void absentKeysReadEmpty() {
        QTemporaryDir dir;
        IniSettingsStore store(dir.path());
        QCOMPARE(GetMonSetting(store, QStringLiteral("NoOfServers")), QString());
        QVERIFY(!QFile::exists(store.filePath(kApplication)));
    }

    void keysCompareWithoutLetterCase_data() {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("read");
        QTest::newRow("LCheck/Lcheck") << "LCheck3"
                                       << "Lcheck3";
        QTest::newRow("Lfail/LFail") << "Lfail2"
                                     << "LFail2";
        QTest::newRow("gateWayName/GateWayName") << "gateWayName0"
                                                 << "GateWayName0";
        QTest::newRow("gatewayIP/GateWayIP") << "gatewayIP1"
                                             << "GateWayIP1";
        QTest::newRow("GateWayip/GateWayIP") << "GateWayip1"
                                             << "GateWayIP1";
        QTest::newRow("LgateSend/LGateSend") << "LgateSend4"
                                             << "LGateSend4";
        QTest::newRow("gateDownSince/GateDownSince") << "gateDownSince7"
                                                     << "GateDownSince7";
    }
    void keysCompareWithoutLetterCase() {
        QFETCH(QString, written);
        QFETCH(QString, read);
        QTemporaryDir dir;
        IniSettingsStore store(dir.path());
        // The canonical spelling is written first; the other spelling replaces its value.
        SaveMonSetting(store, read, QStringLiteral("first"));
        SaveMonSetting(store, written, QStringLiteral("second"));
        QCOMPARE(GetMonSetting(store, read), QStringLiteral("second"));
        QCOMPARE(GetMonSetting(store, written), QStringLiteral("second"));
        // One key in the file, spelled as it was first written.
        const QByteArray file = readFile(store.filePath(kApplication));
        QCOMPARE(file.count(QByteArray(read.toUtf8() + "=")), 1);
        QVERIFY(!file.contains(written.toUtf8() + "=") || written == read);
        IniSettingsStore other(dir.path());
        QCOMPARE(GetMonSetting(other, written.toUpper()), QStringLiteral("second"));
    }

    void sectionsAreSeparate() {
        QTemporaryDir dir;
        IniSettingsStore store(dir.path());
        store.setValue(kApplication, kSpeechSection, kSayThisKey, QStringLiteral("hello"));
        SaveMonSetting(store, kSayThisKey, QStringLiteral("not speech"));
        QCOMPARE(store.value(kApplication, QStringLiteral("speech"), QStringLiteral("saythis")),
                 QStringLiteral("hello"));
        const QByteArray file = readFile(store.filePath(kApplication));
        QVERIFY(file.contains("[Speech]\nSayThis=hello\n"));
        QVERIFY(file.contains("[Mon]\nSayThis=not speech\n"));
    }

    void valuesRoundTrip_data() {
        QTest::addColumn<QString>("value");
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks") << QStringLiteral("   ");
        QTest::newRow("url") << QStringLiteral("http://host/a?b=c;d#e");
        QTest::newRow("quotes") << QStringLiteral("\"quoted\"");
        QTest::newRow("backslashes") << QStringLiteral("C:\\logs\\n");
        QTest::newRow("line breaks") << QStringLiteral("one\ntwo\r\nthree");
        QTest::newRow("brackets") << QStringLiteral("[Mon]");
        QTest::newRow("non-ascii") << QStringLiteral("Größe – 東京");
        QTest::newRow("date-time") << QStringLiteral("14/03/2026 10:00:00");
    }
    void valuesRoundTrip() {
        QFETCH(QString, value);
        QTemporaryDir dir;
        {
            IniSettingsStore store(dir.path());
            SaveMonSetting(store, QStringLiteral("Key"), value);
            SaveMonSetting(store, QStringLiteral("After"), QStringLiteral("intact"));
        }
        IniSettingsStore store(dir.path());
        QCOMPARE(GetMonSetting(store, QStringLiteral("Key")), value);
        QCOMPARE(GetMonSetting(store, QStringLiteral("After")), QStringLiteral("intact"));
    }

    void damagedFileKeepsWhatCanBeRead() {
        QTemporaryDir dir;
        IniSettingsStore store(dir.path());
        const QString path = store.filePath(kApplication);
        const QByteArray damaged = "; written by hand\n[Mon]\nNoOfServers=2\n\xff\xfe garbage "
                                   "without equals\nURL0 = http://a\n[Speech\nSayThis=x\n";
        writeFile(path, damaged);
        QCOMPARE(GetMonSetting(store, QStringLiteral("NoOfServers")), QStringLiteral("2"));
        QCOMPARE(GetMonSetting(store, QStringLiteral("URL0")), QStringLiteral("http://a"));
        SaveMonSetting(store, QStringLiteral("URL1"), QStringLiteral("http://b"));
        const QByteArray after = readFile(path);
        // Every line that was there is still there, byte for byte.
        for (const QByteArray& line : damaged.split('\n')) {
            QVERIFY2(after.contains(line), line.constData());
        }
        IniSettingsStore other(dir.path());
        QCOMPARE(GetMonSetting(other, QStringLiteral("URL1")), QStringLiteral("http://b"));
        QCOMPARE(GetMonSetting(other, QStringLiteral("NoOfServers")), QStringLiteral("2"));
    }

    void unreadableFileIsNotOverwritten() {
        if (::geteuid() == 0) {
            QSKIP("file permissions do not bind the superuser");
        }
        QTemporaryDir dir;
        IniSettingsStore store(dir.path());
        const QString path = store.filePath(kApplication);
        writeFile(path, "[Mon]\nNoOfServers=3\n");
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0) == 0);
        QCOMPARE(GetMonSetting(store, QStringLiteral("NoOfServers")), QString());
        QVERIFY(!store.setValue(kApplication, kMonSection, QStringLiteral("URL0"),
                                QStringLiteral("x")));
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0600) == 0);
        QCOMPARE(readFile(path), QByteArray("[Mon]\nNoOfServers=3\n"));
    }

    // A store path that cannot be read as a file (here a folder stands in its place) reads as
    // empty and refuses writes; it is left exactly as it is.
    void unreadablePathRefusesWrites() {
        QTemporaryDir dir;
        IniSettingsStore store(dir.path());
        const QString path = store.filePath(kApplication);
        QVERIFY(QDir().mkpath(path));
        QCOMPARE(GetMonSetting(store, QStringLiteral("NoOfServers")), QString());
        QVERIFY(!store.setValue(kApplication, kMonSection, QStringLiteral("URL0"),
                                QStringLiteral("x")));
        QVERIFY(QFileInfo(path).isDir());
    }

    void changesByOthersAreSeen() {
        QTemporaryDir dir;
        IniSettingsStore mine(dir.path());
        IniSettingsStore theirs(dir.path());
        SaveMonSetting(mine, QStringLiteral("A"), QStringLiteral("1"));
        QCOMPARE(GetMonSetting(theirs, QStringLiteral("A")), QStringLiteral("1"));
        SaveMonSetting(theirs, QStringLiteral("B"), QStringLiteral("2"));
        SaveMonSetting(mine, QStringLiteral("C"), QStringLiteral("3"));
        IniSettingsStore fresh(dir.path());
        for (const auto& [key, value] : {std::pair{"A", "1"}, {"B", "2"}, {"C", "3"}}) {
            QCOMPARE(GetMonSetting(fresh, QString::fromLatin1(key)), QString::fromLatin1(value));
        }
    }

    // Each value is readable by this process as soon as the writer says it has written it.
    void writeIsVisibleToAnotherProcessWhenItReturns() {
        QTemporaryDir dir;
        IniSettingsStore reader(dir.path());
        QProcess writer;
        writer.start(writerPath(), {dir.path(), QStringLiteral("Mon"), QStringLiteral("K"),
                                    QStringLiteral("30")});
        QVERIFY(writer.waitForStarted());
        int seen = 0;
        while (seen < 30) {
            if (!writer.canReadLine() && !writer.waitForReadyRead(10000)) {
                QFAIL("writer stopped reporting");
            }
            while (writer.canReadLine()) {
                const QString line = QString::fromUtf8(writer.readLine()).trimmed();
                QCOMPARE(line, QStringLiteral("wrote K%1").arg(seen));
                QCOMPARE(GetMonSetting(reader, QStringLiteral("K%1").arg(seen)),
                         QStringLiteral("value%1").arg(seen));
                ++seen;
            }
        }
        QVERIFY(writer.waitForFinished());
        QCOMPARE(writer.exitCode(), 0);
    }

    // Two processes writing different keys at once lose none of them.
    void concurrentWritersLoseNothing() {
        QTemporaryDir dir;
        QProcess first;
        QProcess second;
        first.start(writerPath(), {dir.path(), QStringLiteral("Mon"), QStringLiteral("First"),
                                   QStringLiteral("40")});
        second.start(writerPath(), {dir.path(), QStringLiteral("Mon"), QStringLiteral("Second"),
                                    QStringLiteral("40")});
        QVERIFY(first.waitForFinished(60000));
        QVERIFY(second.waitForFinished(60000));
        QCOMPARE(first.exitCode(), 0);
        QCOMPARE(second.exitCode(), 0);
        IniSettingsStore store(dir.path());
        for (int i = 0; i < 40; ++i) {
            QCOMPARE(GetMonSetting(store, QStringLiteral("First%1").arg(i)),
                     QStringLiteral("value%1").arg(i));
            QCOMPARE(GetMonSetting(store, QStringLiteral("Second%1").arg(i)),
                     QStringLiteral("value%1").arg(i));
        }
    }

    // A writer killed in the middle of its writes leaves a whole file: every write it
    // reported is there, and the file reads back without damaged lines.
    void killedWriterLeavesWholeFile() {
        QTemporaryDir dir;
        QProcess writer;
        writer.start(writerPath(), {dir.path(), QStringLiteral("Mon"), QStringLiteral("K"),
                                    QStringLiteral("100000"), QString(200, u'x')});
        QVERIFY(writer.waitForStarted());
        int reported = 0;
        while (reported < 25 && writer.waitForReadyRead(10000)) {
            while (writer.canReadLine()) {
                writer.readLine();
                ++reported;
            }
        }
        writer.kill();
        writer.waitForFinished();
        QVERIFY(reported >= 25);
        IniSettingsStore store(dir.path());
        const QByteArray bytes = readFile(store.filePath(kApplication));
        QVERIFY(bytes.endsWith('\n'));
        int entries = 0;
        for (const QByteArray& line : bytes.split('\n')) {
            if (line.isEmpty() || line == "[Mon]") {
                continue;
            }
            QVERIFY2(line.startsWith('K') && line.contains("=" + QByteArray(200, 'x')),
                     line.left(40).constData());
            ++entries;
        }
        QVERIFY(entries >= reported);
        for (int i = 0; i < reported; ++i) {
            QCOMPARE(GetMonSetting(store, QStringLiteral("K%1").arg(i)),
                     QString(200, u'x') + QString::number(i));
        }
    }
};

QTEST_GUILESS_MAIN(SettingsStoreTest)
#include "tst_settingsstore.moc"
