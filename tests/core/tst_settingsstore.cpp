#include "core/EntryKeys.h"
#include "core/IniDocument.h"
#include "core/MonSettings.h"
#include "core/Notices.h"
#include "core/platform/IniSettingsStore.h"
#include "support/FileIdentity.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Generous: the machine is shared and may be slow.
constexpr int kPatienceMs = 30000;

} // namespace

using namespace tarvik;
using tarvik::test::WhatStandsAt;

class SettingsStoreTest final : public QObject {
    Q_OBJECT

private:
    // The helper is looked for beside the test program, so both must be built into the same
    // folder.
    QString writerPath() const {
        return QCoreApplication::applicationDirPath() + QStringLiteral("/store_writer");
    }
    // A file that cannot be opened reads as empty, which lets a polling comparison simply try
    // again. It also means that an empty result does not prove the file exists.
    static QByteArray readFile(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Makes the parent folders first, because a new temporary folder has none of them. The file is
    // closed on return, so the bytes are there for the caller's next step. A failed QVERIFY here
    // leaves only this helper; the calling test is marked as failed but goes on running.
    static void writeFile(const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Follows links. The structure is zeroed first, so when stat fails the caller compares against
    // zeros and not against leftover memory.
    static struct stat statOf(const QString& path) {
        struct stat st {};
        ::stat(QFile::encodeName(path).constData(), &st);
        return st;
    }
    // Puts what was made at other in the place of path in one step, as a person or program
    // replacing the file would.
    static bool moveOver(const QString& other, const QString& path) {
        // rename acts on the name itself: if a link stands at path, the link is replaced and its
        // target is not touched. Both names must be on the same filesystem, which holds here
        // because they share the temporary folder.
        return ::rename(QFile::encodeName(other).constData(),
                        QFile::encodeName(path).constData()) == 0;
    }

private Q_SLOTS:
    void absentKeysReadEmpty() {
        QTemporaryDir dir;
        IniSettingsStore store(dir.path());
        QCOMPARE(GetMonSetting(store, QStringLiteral("NoOfServers")), QString());
        // Reading alone must not create the file.
        QVERIFY(!QFile::exists(store.filePath(kApplication)));
    }

    // The two spellings in a row differ only in letter case. The row names leave out the number
    // that ends the keys.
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
        // In the first row this finds Lcheck3= once and LCheck3= nowhere, because Lcheck3 was
        // saved first and the later save changed only its value.
        QCOMPARE(file.count(QByteArray(read.toUtf8() + "=")), 1);
        QVERIFY(!file.contains(written.toUtf8() + "=") || written == read);
        // A new store has nothing in memory, so this reads the file, with a third spelling in
        // capitals.
        IniSettingsStore other(dir.path());
        QCOMPARE(GetMonSetting(other, written.toUpper()), QStringLiteral("second"));
    }

    void sectionsAreSeparate() {
        QTemporaryDir dir;
        IniSettingsStore store(dir.path());
        store.setValue(kApplication, kSpeechSection, kSayThisKey, QStringLiteral("hello"));
        SaveMonSetting(store, kSayThisKey, QStringLiteral("not speech"));
        // Section names ignore letter case as keys do: speech finds [Speech]. The same key in
        // [Mon] keeps its own value.
        QCOMPARE(store.value(kApplication, QStringLiteral("speech"), QStringLiteral("saythis")),
                 QStringLiteral("hello"));
        const QByteArray file = readFile(store.filePath(kApplication));
        QVERIFY(file.contains("[Speech]\nSayThis=hello\n"));
        QVERIFY(file.contains("[Mon]\nSayThis=not speech\n"));
    }

    // Several values go in one replacement of the file; values already held write nothing.
    void severalValuesAreOneWrite() {
        QTemporaryDir dir;
        IniSettingsStore store(dir.path());
        const QString path = store.filePath(kApplication);
        const QString sentence = QStringLiteral("SayThis");
        const QString serial = QStringLiteral("SayThisSerial");
        const auto write = [&](const char* number) {
            return store.setValues(
                kApplication, kSpeechSection,
                {{sentence, QStringLiteral("one")}, {serial, QLatin1String(number)}});
        };
        // The inode number shows whether the file was replaced: a new file made while the old one
        // still exists has a different number. A missing file gives 0.
        const auto inode = [&path] {
            struct stat info {};
            return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
        };
        QVERIFY(write("1"));
        const auto first = inode();
        // Saving the same pair again succeeds but must leave the file alone, so the inode stays as
        // it was.
        QVERIFY(write("1"));
        QCOMPARE(inode(), first);
        // Only the serial differs now, yet the whole file is replaced, and the sentence that did
        // not change must still be in it.
        QVERIFY(write("2"));
        QVERIFY(inode() != first);
        QVERIFY(readFile(path).contains("[Speech]\nSayThis=one\nSayThisSerial=2\n"));
    }

    // A batch's writes reach the file when the outermost batch ends, all in one replacement;
    // reads in between see them, and a value the file already holds is no change.
    void batchWritesOnceAtItsEnd() {
        QTemporaryDir dir;
        IniSettingsStore store(dir.path());
        const QString path = store.filePath(kApplication);
        SaveMonSetting(store, QStringLiteral("Held"), QStringLiteral("same"));
        const QList<qint64> before = WhatStandsAt(path);
        {
            const SettingsBatch outer(store);
            {
                const SettingsBatch inner(store);
                SaveMonSetting(store, QStringLiteral("Held"), QStringLiteral("same"));
                SaveMonSetting(store, QStringLiteral("A"), QStringLiteral("1"));
            }
            QVERIFY(
                store.setValue(kApplication, kSpeechSection, kSayThisKey, QStringLiteral("hello")));
            SaveMonSetting(store, QStringLiteral("a"), QStringLiteral("2"));
            QCOMPARE(GetMonSetting(store, QStringLiteral("A")), QStringLiteral("2"));
            QCOMPARE(WhatStandsAt(path), before);
        }
        QVERIFY(!store.hasWaitingValues());
        QCOMPARE(readFile(path), QByteArray("[Mon]\nHeld=same\nA=2\n\n[Speech]\nSayThis=hello\n"));
        const QList<qint64> after = WhatStandsAt(path);
        {
            const SettingsBatch unchanged(store);
            SaveMonSetting(store, QStringLiteral("A"), QStringLiteral("2"));
        }
        QCOMPARE(WhatStandsAt(path), after);
    }

    // The values hold what INI syntax would otherwise use up: blanks at the ends, comment signs,
    // an equals sign, quotes, line breaks and something that looks like a section header.
    void valuesRoundTrip_data() {
        QTest::addColumn<QString>("value");
        // A null QString compares equal to an empty one, so this row accepts either.
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks") << QStringLiteral("   ");
        QTest::newRow("url") << QStringLiteral("http://host/a?b=c;d#e");
        QTest::newRow("quotes") << QStringLiteral("\"quoted\"");
        // The value ends in a backslash followed by the letter n. Read back without proper
        // escaping, those two characters would turn into a line break.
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
            // The inner block ends the first store before the second one is made, so the values
            // compared below have been through the file.
            IniSettingsStore store(dir.path());
            SaveMonSetting(store, QStringLiteral("Key"), value);
            // A second key is written after the tested one: a value that spilled over its own line
            // would damage or hide it.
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
        // The sample mixes a comment, a line of bytes that are not UTF-8 and have no equals sign,
        // an entry with blanks around the equals sign, and a header without its closing bracket.
        // The blank after \xfe also ends the hex escape, which would otherwise take in further hex
        // digits.
        const QByteArray damaged = "; written by hand\n[Mon]\nNoOfServers=2\n\xff\xfe garbage "
                                   "without equals\nURL0 = http://a\n[Speech\nSayThis=x\n";
        writeFile(path, damaged);
        QCOMPARE(GetMonSetting(store, QStringLiteral("NoOfServers")), QStringLiteral("2"));
        QCOMPARE(GetMonSetting(store, QStringLiteral("URL0")), QStringLiteral("http://a"));
        SaveMonSetting(store, QStringLiteral("URL1"), QStringLiteral("http://b"));
        const QByteArray after = readFile(path);
        // Every line that was there is still there, byte for byte.
        for (const QByteArray& line : damaged.split('\n')) {
            // The last piece of the split is empty and is found in any text, so it needs no
            // special case.
            QVERIFY2(after.contains(line), line.constData());
        }
        // The added key must also be found by a store that reads the repaired-by-nobody file from
        // the start, with the unclosed header still in it.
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
        // With mode 0 the file exists but cannot be opened, which must not be taken for a file
        // that is absent. A store that treated it as empty would replace it and lose NoOfServers.
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0) == 0);
        QCOMPARE(GetMonSetting(store, QStringLiteral("NoOfServers")), QString());
        QVERIFY(!store.setValue(kApplication, kMonSection, QStringLiteral("URL0"),
                                QStringLiteral("x")));
        // The mode is given back so that the test itself can read the file and compare it.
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

    // Each line keeps its own line break; lines the store adds take the break most lines of
    // the file have.
    void lineEndingsAreKept_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        // The three writes of the test change A, add C to the end of [Mon] and start [Speech]
        // after one blank line. The blank line gets a CRLF like the other added lines.
        QTest::newRow("CRLF") << QByteArray("; notes\r\n[Mon]\r\nA=1\r\nB=2\r\n")
                              << QByteArray("; notes\r\n[Mon]\r\nA=9\r\nB=2\r\nC=3\r\n\r\n"
                                            "[Speech]\r\nSayThis=x\r\n");
        QTest::newRow("LF") << QByteArray("[Mon]\nA=1\nB=2\n")
                            << QByteArray("[Mon]\nA=9\nB=2\nC=3\n\n[Speech]\nSayThis=x\n");
        // Two of three lines end in CRLF, so the added lines do too, while A=9 keeps the plain LF
        // that A=1 had.
        QTest::newRow("mostly CRLF") << QByteArray("[Mon]\r\nA=1\nB=2\r\n")
                                     << QByteArray("[Mon]\r\nA=9\nB=2\r\nC=3\r\n\r\n"
                                                   "[Speech]\r\nSayThis=x\r\n");
        QTest::newRow("mostly LF") << QByteArray("[Mon]\nA=1\r\nB=2\n")
                                   << QByteArray("[Mon]\nA=9\r\nB=2\nC=3\n\n[Speech]\nSayThis=x\n");
        // B=2 ends without a break. It has to get one before C=3 is added, or the two would run
        // together as B=2C=3.
        QTest::newRow("CRLF, last line unended")
            << QByteArray("[Mon]\r\nA=1\r\nB=2")
            << QByteArray("[Mon]\r\nA=9\r\nB=2\r\nC=3\r\n\r\n[Speech]\r\nSayThis=x\r\n");
    }
    void lineEndingsAreKept() {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QTemporaryDir dir;
        IniSettingsStore store(dir.path());
        const QString path = store.filePath(kApplication);
        writeFile(path, before);
        // The lower-case a must change the value of the existing A and keep its spelling. The
        // expected bytes depend on the order of these three writes.
        QVERIFY(
            store.setValue(kApplication, kMonSection, QStringLiteral("a"), QStringLiteral("9")));
        QVERIFY(
            store.setValue(kApplication, kMonSection, QStringLiteral("C"), QStringLiteral("3")));
        QVERIFY(store.setValue(kApplication, kSpeechSection, kSayThisKey, QStringLiteral("x")));
        QCOMPARE(readFile(path), after);
        IniSettingsStore other(dir.path());
        QCOMPARE(GetMonSetting(other, QStringLiteral("B")), QStringLiteral("2"));
    }

    // A comment after a section header leaves it a header: its keys are read, and new keys
    // join it instead of a second section of the same name.
    void headerMayCarryAComment_data() {
        QTest::addColumn<QByteArray>("header");
        QTest::newRow("semicolon") << QByteArray("[Mon] ; main");
        QTest::newRow("hash") << QByteArray("[Mon]\t# main");
        // Blanks are allowed before the brackets, inside them and after them, and an empty comment
        // is still a comment.
        QTest::newRow("blanks around") << QByteArray("  [ Mon ]  ;");
        // The header ends at its first closing bracket; the bracketed word in the comment must not
        // be taken for the section name.
        QTest::newRow("comment with brackets") << QByteArray("[Mon] ; see [Speech]");
    }
    void headerMayCarryAComment() {
        QFETCH(QByteArray, header);
        QTemporaryDir dir;
        IniSettingsStore store(dir.path());
        const QString path = store.filePath(kApplication);
        writeFile(path, header + "\nNoOfServers=2\n");
        QCOMPARE(GetMonSetting(store, QStringLiteral("NoOfServers")), QStringLiteral("2"));
        QVERIFY(store.setValue(kApplication, kMonSection, QStringLiteral("URL0"),
                               QStringLiteral("http://a")));
        // The header comes back byte for byte, and URL0 is added below it without a second [Mon].
        QCOMPARE(readFile(path), header + "\nNoOfServers=2\nURL0=http://a\n");
    }

    // A rewrite keeps the file's permissions, read-only ones included: the owner can still
    // change a read-only file, since it is replaced, not written in place.
    void modeIsKept_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("read-only") << 0444;
        QTest::newRow("private") << 0600;
        QTest::newRow("shared with the group") << 0664;
    }
    void modeIsKept() {
        QFETCH(int, mode);
        QTemporaryDir dir;
        IniSettingsStore store(dir.path());
        const QString path = store.filePath(kApplication);
        writeFile(path, "[Mon]\nNoOfServers=2\n");
        // The mode is set after the file is written, since the read-only row would otherwise stop
        // the test's own write.
        QVERIFY(::chmod(QFile::encodeName(path).constData(), mode) == 0);
        QVERIFY(store.setValue(kApplication, kMonSection, QStringLiteral("URL0"),
                               QStringLiteral("http://a")));
        QCOMPARE(readFile(path), QByteArray("[Mon]\nNoOfServers=2\nURL0=http://a\n"));
        // The mask removes the file type from st_mode and leaves the permission bits together with
        // set-user-ID, set-group-ID and sticky.
        QCOMPARE(statOf(path).st_mode & 07777, mode_t(mode));
    }

    // A settings file that links to one kept elsewhere stays a link; the target is changed.
    void linkedFileStaysALink() {
        QTemporaryDir dir;
        IniSettingsStore store(dir.path());
        const QString path = store.filePath(kApplication);
        // The target lies in a folder of its own, so a new file made beside the link and renamed
        // over it would show up as a lost link and an unchanged target.
        const QString target = dir.path() + QStringLiteral("/dotfiles/Quorlin.ini");
        writeFile(target, "[Mon]\nNoOfServers=2\n");
        // The link is made before the store writes anything, so the folder for it has to be made
        // here.
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QVERIFY(QFile::link(target, path));
        QVERIFY(store.setValue(kApplication, kMonSection, QStringLiteral("URL0"),
                               QStringLiteral("http://a")));
        QVERIFY(QFileInfo(path).isSymLink());
        QCOMPARE(readFile(target), QByteArray("[Mon]\nNoOfServers=2\nURL0=http://a\n"));
    }

    // The superuser rewriting a user's file leaves it the user's.
    void ownerIsKept() {
        if (::geteuid() != 0) {
            QSKIP("only the superuser can give a file to another user");
        }
        QTemporaryDir dir;
        IniSettingsStore store(dir.path());
        const QString path = store.filePath(kApplication);
        writeFile(path, "[Mon]\nNoOfServers=2\n");
        // Any id other than the superuser's would do. A replacement file created by root belongs
        // to root unless its owner is set, and this is what the checks below would notice.
        QVERIFY(::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0);
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0640) == 0);
        QVERIFY(store.setValue(kApplication, kMonSection, QStringLiteral("URL0"),
                               QStringLiteral("http://a")));
        QCOMPARE(GetMonSetting(store, QStringLiteral("URL0")), QStringLiteral("http://a"));
        const struct stat st = statOf(path);
        QCOMPARE(st.st_uid, uid_t(65534));
        QCOMPARE(st.st_gid, gid_t(65534));
        QCOMPARE(st.st_mode & 07777, mode_t(0640));
    }

    // On a full disk a write fails: the old file stays byte for byte, the failure is reported
    // once, no temporary file is left taking the space, and once there is room again the same
    // write goes through. The store lives on a small tmpfs mounted in a mount namespace of its
    // own, where a writer process makes a big store and then fails to change it.
    void fullDiskLeavesOldFile_data() {
        QTest::addColumn<int>("freeBytes");
        QTest::newRow("no room") << 0;
        // Room for 8192 bytes lets a new copy be started but not finished, as the file is more
        // than 70000 bytes long. This is the case in which a half-written file could be left
        // behind.
        QTest::newRow("room for part of the file") << 8192;
    }
    // The shell script does all the work on the small disk and copies what it finds to a results
    // folder; the checks come after it has ended. It fills the disk until cat fails, then shortens
    // the filler by the number of bytes that are to be free. Removing the filler later gives the
    // room back for the second try.
    void fullDiskLeavesOldFile() {
        QFETCH(int, freeBytes);
        if (::geteuid() != 0) {
            QSKIP("mounting a filesystem needs the superuser");
        }
        const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
        // Having the tool is not enough: a trial run shows whether the system allows a new mount
        // namespace. With an empty path the trial is not run at all.
        if (unshare.isEmpty() ||
            QProcess::execute(unshare, {QStringLiteral("-m"), QStringLiteral("true")}) != 0) {
            QSKIP("cannot make a mount namespace");
        }
        QTemporaryDir dir;
        const QString root = dir.path() + QStringLiteral("/store");
        // The results lie outside the small disk, because nothing could be recorded on it once it
        // is full.
        const QString out = dir.path() + QStringLiteral("/out");
        QVERIFY(QDir().mkpath(root) && QDir().mkpath(out));
        // $1 store root (the tmpfs), $2 results folder (outside it), $3 writer, $4 bytes left
        // free, $5 value of each key.
        const QString script = QStringLiteral(R"(
mount -t tmpfs -o size=256k tarvik-test "$1" || exit 77
"$3" "$1" Mon K 300 "$5" >/dev/null || exit 78
cp "$1/Quorlin/Quorlin.ini" "$2/before.ini"
cat /dev/zero >"$1/filler" 2>/dev/null
[ "$4" -eq 0 ] || truncate -s "-$4" "$1/filler" || exit 79
"$3" "$1" Mon K 1 changed >/dev/null 2>"$2/stderr"
echo $? >"$2/status"
ls -A "$1/Quorlin" >"$2/listing"
cp "$1/Quorlin/Quorlin.ini" "$2/after.ini"
rm "$1/filler"
"$3" "$1" Mon K 1 changed >/dev/null 2>&1
echo $? >"$2/status-with-room"
cp "$1/Quorlin/Quorlin.ini" "$2/with-room.ini"
)");
        QProcess child;
        // The argument after the script becomes $0, so root is $1 and the value of 250 characters
        // is $5. Private propagation keeps the mount from being seen outside, and it goes away
        // with the namespace when the child's processes end.
        child.start(unshare, {QStringLiteral("-m"), QStringLiteral("--propagation"),
                              QStringLiteral("private"), QStringLiteral("sh"), QStringLiteral("-c"),
                              script, QStringLiteral("sh"), root, out, writerPath(),
                              QString::number(freeBytes), QString(250, u'x')});
        QVERIFY(child.waitForFinished(60000));
        // The script leaves with 77 only when the mount fails. Codes 78 and 79 mean that a later
        // step of the preparation went wrong, and these fail the test.
        if (child.exitCode() == 77) {
            QSKIP("cannot mount a tmpfs");
        }
        QVERIFY2(child.exitCode() == 0, child.readAllStandardError().constData());

        const QByteArray before = readFile(out + QStringLiteral("/before.ini"));
        // 300 values of at least 250 characters make 75000 bytes before the keys are counted. So
        // the file cannot fit into 8192 bytes, while the 256 KiB disk has room for the old and the
        // new copy once the filler is gone.
        QVERIFY(before.size() > 70000);
        // The writer ends with 1 when its write fails; trimming removes the line break that echo
        // adds.
        QCOMPARE(readFile(out + QStringLiteral("/status")).trimmed(), QByteArray("1"));
        QCOMPARE(readFile(out + QStringLiteral("/after.ini")), before);
        const QByteArray stderrText = readFile(out + QStringLiteral("/stderr"));
        QVERIFY2(stderrText.count("tarvik: settings: ") == 1, stderrText.constData());
        // Only the settings file and its lock file may remain; a temporary file left over from the
        // failed write would be listed here.
        for (const QByteArray& name : readFile(out + QStringLiteral("/listing")).split('\n')) {
            QVERIFY2(name.isEmpty() || name == "Quorlin.ini" || name == "Quorlin.ini.lock",
                     name.constData());
        }
        QCOMPARE(readFile(out + QStringLiteral("/status-with-room")).trimmed(), QByteArray("0"));
        const QByteArray withRoom = readFile(out + QStringLiteral("/with-room.ini"));
        // The writer puts the key's number behind the value, which makes changed into changed0.
        // Its count was 1, so K299 must still have its long value.
        QVERIFY(withRoom.contains("\nK0=changed0\n"));
        QVERIFY(withRoom.contains("\nK299=" + QByteArray(250, 'x') + "299\n"));
    }

    // Something other than a settings file put in its place is never opened if it could
    // block (a named pipe) or never end (a device), nor read or written over if it is too big:
    // it is reported once, the values last read stand, and new values are kept in memory,
    // where reads see them. When a settings file is put back it is read, and the kept values
    // go into it.
    void onlyASettingsFileIsUsed_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("problem");
        QTest::newRow("named pipe") << "pipe"
                                    << "it is a named pipe, not a regular file";
        QTest::newRow("link to an endless device") << "zero"
                                                   << "it is a device, not a regular file";
        QTest::newRow("file over the limit") << "big"
                                             << "it is larger than 16 MiB";
    }
    // Goes through the whole life of the problem in one store: a good file is read, something
    // unusable takes its place, writes are refused but remembered, and a good file comes back.
    void onlyASettingsFileIsUsed() {
        QFETCH(QString, kind);
        QFETCH(QString, problem);
        QTemporaryDir dir;
        // Declared before the store, whose callback refers to it, so that it is destroyed after
        // the store.
        QStringList reports;
        IniSettingsStore store(dir.path(), [&reports](const QString& r) { reports << r; });
        const QString path = store.filePath(kApplication);
        writeFile(path, "[Mon]\nNoOfServers=2\n");
        // This first read matters: it gives the store the value 2 that has to stand while the file
        // is unusable.
        QCOMPARE(GetMonSetting(store, QStringLiteral("NoOfServers")), QStringLiteral("2"));

        const QString other = dir.path() + QStringLiteral("/other");
        const QByteArray otherName = QFile::encodeName(other);
        if (kind == QStringLiteral("pipe")) {
            // Opening a named pipe for reading waits until someone opens it for writing. Nobody
            // does here, so a store that opened it would hang.
            QCOMPARE(::mkfifo(otherName.constData(), 0600), 0);
        } else if (kind == QStringLiteral("zero")) {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), other));
        } else {
            writeFile(other, "[Mon]\nNoOfServers=9\n");
            // One byte over the limit. The file says 9, so a store that read it in spite of its
            // size would not return the 2 expected below.
            QVERIFY(QFile::resize(other, kSettingsFileLimit + 1));
        }
        QVERIFY(moveOver(other, path));
        // Remembers what stands at the path, to show after the refused writes that it was neither
        // replaced nor changed.
        const QList<qint64> placed = WhatStandsAt(path);

        QCOMPARE(GetMonSetting(store, QStringLiteral("NoOfServers")), QStringLiteral("2"));
        // False means that the value is not in the file; it is still kept, as the reads that
        // follow show.
        QVERIFY(!store.setValue(kApplication, kMonSection, QStringLiteral("URL0"),
                                QStringLiteral("http://a")));
        QVERIFY(!store.setValues(
            kApplication, kSpeechSection,
            {{kSayThisKey, QStringLiteral("one")}, {kSayThisSerialKey, QStringLiteral("1")}}));
        QCOMPARE(GetMonSetting(store, QStringLiteral("URL0")), QStringLiteral("http://a"));
        QCOMPARE(store.value(kApplication, kSpeechSection, kSayThisSerialKey), QStringLiteral("1"));
        QVERIFY(store.hasWaitingValues());
        // A retry while the obstacle is still there fails as well and must not add a second
        // report.
        QVERIFY(!store.writeWaitingValues(0)); // as its timer does
        QCOMPARE(WhatStandsAt(path), placed);
        QCOMPARE(reports.size(), 1);
        QVERIFY2(reports[0].contains(path + QStringLiteral(": ") + problem),
                 qPrintable(reports[0]));

        // The earlier rename freed this name, so a regular file is made here anew. Moving it over
        // the path replaces the pipe or the link, not the device the link leads to.
        writeFile(other, "[Mon]\nNoOfServers=3\n");
        QVERIFY(moveOver(other, path));
        // The 3 comes from the new file, while URL0 is not in that file yet and comes from the
        // waiting values.
        QCOMPARE(GetMonSetting(store, QStringLiteral("NoOfServers")), QStringLiteral("3"));
        QCOMPARE(GetMonSetting(store, QStringLiteral("URL0")), QStringLiteral("http://a"));
        // The waiting loop runs the event loop, without which the store's timer could not fire and
        // write the values.
        QTRY_COMPARE_WITH_TIMEOUT(readFile(path),
                                  QByteArray("[Mon]\nNoOfServers=3\nURL0=http://a\n\n"
                                             "[Speech]\nSayThis=one\nSayThisSerial=1\n"),
                                  kPatienceMs);
        QVERIFY(!store.hasWaitingValues());
        QCOMPARE(reports.size(), 1);
    }

    // Another process holds the store's lock: writes return at once, without their values in
    // the file; reads see the newest value of each key; when the lock comes free, every value
    // goes into the file, the ones written together in the same replacement.
    void lockHeldByAnotherProcess() {
        QTemporaryDir dir;
        QStringList reports;
        IniSettingsStore store(dir.path(), [&reports](const QString& r) { reports << r; });
        const QString path = store.filePath(kApplication);
        QVERIFY(
            store.setValue(kApplication, kMonSection, QStringLiteral("A"), QStringLiteral("1")));

        QProcess holder;
        holder.start(writerPath(), {QStringLiteral("--hold-lock"), dir.path()});
        // The test must not go on before the helper says that it has the lock, or the first write
        // below could still succeed.
        QVERIFY(holder.waitForReadyRead(kPatienceMs));
        QCOMPARE(holder.readLine(), QByteArray("locked\n"));

        const auto say = [&store](const char* sentence, const char* serial) {
            return store.setValues(kApplication, kSpeechSection,
                                   {{kSayThisKey, QLatin1String(sentence)},
                                    {kSayThisSerialKey, QLatin1String(serial)}});
        };
        QVERIFY(!say("one", "1"));
        // The lower-case a must end up as the new value of A, in memory now and in the file later.
        QVERIFY(
            !store.setValue(kApplication, kMonSection, QStringLiteral("a"), QStringLiteral("2")));
        QVERIFY(!say("two", "2"));
        QCOMPARE(GetMonSetting(store, QStringLiteral("A")), QStringLiteral("2"));
        QCOMPARE(store.value(kApplication, kSpeechSection, kSayThisKey), QStringLiteral("two"));
        QCOMPARE(store.value(kApplication, kSpeechSection, kSayThisSerialKey), QStringLiteral("2"));
        QCOMPARE(readFile(path), QByteArray("[Mon]\nA=1\n"));
        // Three refused writes make one report, not three.
        QCOMPARE(reports.size(), 1);
        QVERIFY2(reports[0].contains(QStringLiteral("locked by another process")),
                 qPrintable(reports[0]));

        // The end of its input is the helper's sign to finish, and with that the lock comes free.
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(kPatienceMs));
        QCOMPARE(holder.exitCode(), 0);
        // Only the newest value of each key arrives: A=2, and two with its serial 2. The sentence
        // one is gone without having been in the file.
        QTRY_COMPARE_WITH_TIMEOUT(
            readFile(path), QByteArray("[Mon]\nA=2\n\n[Speech]\nSayThis=two\nSayThisSerial=2\n"),
            kPatienceMs);
        QVERIFY(!store.hasWaitingValues());
        QCOMPARE(reports.size(), 1);
    }

    // Anyone who can open the lock file can hold the lock and stop every write: it is the
    // owner's only, also when an earlier version made it open to others.
    void lockFileIsTheOwnersOnly_data() {
        QTest::addColumn<bool>("madeOpenBefore");
        QTest::newRow("made by the store") << false;
        QTest::newRow("made open to others before") << true;
    }
    void lockFileIsTheOwnersOnly() {
        QFETCH(bool, madeOpenBefore);
        QTemporaryDir dir;
        IniSettingsStore store(dir.path());
        const QString lock = store.filePath(kApplication) + QStringLiteral(".lock");
        // The lock file is put there before the store's first write, with a mode that lets
        // everyone open it. The store has to narrow the mode of an existing file too, not just
        // choose it for a new one.
        if (madeOpenBefore) {
            writeFile(lock, QByteArray());
            QVERIFY(::chmod(QFile::encodeName(lock).constData(), 0666) == 0);
        }
        QVERIFY(
            store.setValue(kApplication, kMonSection, QStringLiteral("A"), QStringLiteral("1")));
        QCOMPARE(statOf(lock).st_mode & 07777, mode_t(0600));
    }

    void changesByOthersAreSeen() {
        QTemporaryDir dir;
        // Both stores stay alive during the test, so each has to notice what the other wrote to
        // the file.
        IniSettingsStore mine(dir.path());
        IniSettingsStore theirs(dir.path());
        SaveMonSetting(mine, QStringLiteral("A"), QStringLiteral("1"));
        QCOMPARE(GetMonSetting(theirs, QStringLiteral("A")), QStringLiteral("1"));
        SaveMonSetting(theirs, QStringLiteral("B"), QStringLiteral("2"));
        // This store last wrote before B existed. It must take B in from the file before replacing
        // it, or B would be lost.
        SaveMonSetting(mine, QStringLiteral("C"), QStringLiteral("3"));
        IniSettingsStore fresh(dir.path());
        for (const auto& [key, value] : {std::pair{"A", "1"}, {"B", "2"}, {"C", "3"}}) {
            QCOMPARE(GetMonSetting(fresh, QString::fromLatin1(key)), QString::fromLatin1(value));
        }
    }

    // Each value is readable by this process as soon as the writer says it has written it.
    void writeIsVisibleToAnotherProcessWhenItReturns() {
        QTemporaryDir dir;
        // The reader is made before the file exists and is kept throughout, so it has to notice
        // every new version of the file by itself.
        IniSettingsStore reader(dir.path());
        QProcess writer;
        writer.start(writerPath(), {dir.path(), QStringLiteral("Mon"), QStringLiteral("K"),
                                    QStringLiteral("30")});
        QVERIFY(writer.waitForStarted());
        int seen = 0;
        while (seen < 30) {
            // Lines that are already buffered must be used up first, because waitForReadyRead
            // waits for new data and could time out after the last line had come.
            if (!writer.canReadLine() && !writer.waitForReadyRead(10000)) {
                QFAIL("writer stopped reporting");
            }
            // One read may bring several lines. The counter also gives the expected number, so the
            // lines must come in order from K0 to K29.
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
        // Both writers are started before either is waited for, so that their writes can overlap.
        first.start(writerPath(), {dir.path(), QStringLiteral("Mon"), QStringLiteral("First"),
                                   QStringLiteral("40")});
        second.start(writerPath(), {dir.path(), QStringLiteral("Mon"), QStringLiteral("Second"),
                                    QStringLiteral("40")});
        QVERIFY(first.waitForFinished(60000));
        QVERIFY(second.waitForFinished(60000));
        QCOMPARE(first.exitCode(), 0);
        QCOMPARE(second.exitCode(), 0);
        IniSettingsStore store(dir.path());
        // A writer that replaced the file from a copy read before the other's last write would
        // drop a key, and it would be missed here.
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
        // The count is far higher than the 25 lines waited for, so that the writer is still busy
        // when it is killed.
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
        // On Unix this is SIGKILL: the writer gets no chance to finish a write or clean up.
        writer.kill();
        writer.waitForFinished();
        // There may be more than 25, because the inner loop takes every line that has arrived.
        QVERIFY(reported >= 25);
        IniSettingsStore store(dir.path());
        const QByteArray bytes = readFile(store.filePath(kApplication));
        QVERIFY(bytes.endsWith('\n'));
        int entries = 0;
        for (const QByteArray& line : bytes.split('\n')) {
            // Besides the section header and empty lines, only entries are accepted; each must
            // hold all 200 characters of its value, so a cut-off line fails.
            if (line.isEmpty() || line == "[Mon]") {
                continue;
            }
            QVERIFY2(line.startsWith('K') && line.contains("=" + QByteArray(200, 'x')),
                     line.left(40).constData());
            ++entries;
        }
        // The file may hold more entries than were counted: the writer went on between the last
        // line read and the kill.
        QVERIFY(entries >= reported);
        for (int i = 0; i < reported; ++i) {
            QCOMPARE(GetMonSetting(store, QStringLiteral("K%1").arg(i)),
                     QString(200, u'x') + QString::number(i));
        }
    }
};

// The main function made here sets up a QCoreApplication without a display. The helper's path, the
// child processes and the store's timer depend on it.
QTEST_GUILESS_MAIN(SettingsStoreTest)
#include "tst_settingsstore.moc"
