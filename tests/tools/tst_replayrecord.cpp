// The gateway peer's replay record across restarts, on simulated time: what was refused is
// refused after a restart for what remains of its ten minutes, the file is its owner's alone,
// written at most once a second under a flood, and a file the peer did not write is not
// taken for one.
#include "PeerTestKit.h"
#include "PersistentReplays.h"
#include "ReplayRecordFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace tarvik;
using namespace tarvik::test;

namespace {

constexpr qint64 kMinute = 60 * 1000;

// The peer's replay guard kept in a file, with the lines it says.
struct Replays {
    Replays(const SimulatedPeerClock& clock, const QString& path)
        : replays(clock, [this](const QString& line) { said.append(line); }) {
        replays.keepIn(path);
    }

    QStringList said;
    PersistentReplays replays;
};

// How many probes the file refuses, as written; -1 when it is not a record.
qsizetype Recorded(const QString& path) {
    QString problem;
    const auto record = ReplayRecordFile(path).read(&problem);
    return record ? qsizetype(record->refusals.size()) : -1;
}

int Mode(const QString& path) {
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777)
                                                                      : -1;
}

bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class ReplayRecordTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        state_ = std::make_unique<QTemporaryDir>();
        folder_ = state_->filePath(QStringLiteral("state/tarvik-gateway-peer"));
        path_ = ReplayRecordFile::pathFor(folder_, 5000);
    }

    // Written at once, in a folder of its own made for it, both for the owner alone; a peer
    // started four minutes later refuses the probe for the six minutes that remain.
    void refusalsOutliveARestart() {
        SimulatedPeerClock clock;
        {
            Replays first(clock, path_);
            first.replays.answered(1, 2, 3);
            QCOMPARE(Recorded(path_), 1);
            QCOMPARE(Mode(path_), 0600);
            QCOMPARE(Mode(folder_), 0700);
            QCOMPARE(first.said, QStringList());
        }
        QCOMPARE(QDir(folder_).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral("replays-5000")});

        SimulatedPeerClock restarted;
        restarted.wall = clock.wall + 4 * kMinute;
        Replays second(restarted, path_);
        QVERIFY(second.replays.seen(1, 2, 3));
        QVERIFY(!second.replays.seen(1, 2, 4));
        restarted.advance(6 * kMinute - 1);
        QVERIFY(second.replays.seen(1, 2, 3));
        restarted.advance(1);
        QVERIFY(!second.replays.seen(1, 2, 3));
        QCOMPARE(second.said, QStringList());
    }

    // A wall clock put back between the runs makes no refusal last longer than it was to; one
    // moved on past the ten minutes leaves nothing refused.
    void aClockPutBackOrOnIsNoReasonToRefuseLonger() {
        SimulatedPeerClock clock;
        clock.wall += 10 * kMinute;
        Replays(clock, path_).replays.answered(1, 2, 3);

        SimulatedPeerClock back;
        back.wall = clock.wall - 60 * kMinute;
        Replays early(back, path_);
        back.advance(10 * kMinute - 1);
        QVERIFY(early.replays.seen(1, 2, 3));
        back.advance(1);
        QVERIFY(!early.replays.seen(1, 2, 3));

        SimulatedPeerClock on;
        on.wall = clock.wall + 10 * kMinute;
        QVERIFY(!Replays(on, path_).replays.seen(1, 2, 3));
    }

    // Under a flood the file is written at most once a second; what waits is written a second
    // after the last write, or when the peer ends.
    void aFloodIsWrittenAtMostOnceASecond() {
        SimulatedPeerClock clock;
        {
            Replays flood(clock, path_);
            flood.replays.answered(0, 0, 0);
            QCOMPARE(Recorded(path_), 1);
            clock.advance(500);
            flood.replays.answered(0, 0, 1);
            QCOMPARE(Recorded(path_), 1);
            QTRY_COMPARE(Recorded(path_), 2);
            clock.advance(999);
            flood.replays.answered(0, 0, 2);
            QCOMPARE(Recorded(path_), 2);
            clock.advance(1);
            flood.replays.answered(0, 0, 3);
            QCOMPARE(Recorded(path_), 4);
            flood.replays.answered(0, 0, 4);
            QCOMPARE(Recorded(path_), 4);
        }
        QCOMPARE(Recorded(path_), 5);
    }

    // A file in the record's place that the peer did not write is said once and not used; the
    // next record replaces it, a link too, whose target stays as it was.
    void aFileThatIsNoRecordIsIgnored_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("problem");
        QTest::newRow("link to a record") << "link"
                                          << "it is a link";
        QTest::newRow("pipe") << "pipe"
                              << "not a regular file";
        QTest::newRow("too large")
            << "large" << QStringLiteral("larger than %1 bytes").arg(ReplayRecordFile::kMostBytes);
        QTest::newRow("other content") << "text"
                                       << "not a replay record";
        QTest::newRow("record cut short") << "short"
                                          << "not a replay record";
        QTest::newRow("refused beyond ten minutes") << "beyond"
                                                    << "not a replay record";
        QTest::newRow("no such probe") << "probe"
                                       << "not a replay record";
    }
    void aFileThatIsNoRecordIsIgnored() {
        QFETCH(QString, kind);
        QFETCH(QString, problem);
        SimulatedPeerClock clock;
        const QString elsewhere = state_->filePath(QStringLiteral("elsewhere"));
        QString none;
        QVERIFY(ReplayRecordFile(elsewhere).write({clock.wall, {{1, 2, 3, kMinute}}}, &none));
        QFile record(elsewhere);
        QVERIFY(record.open(QIODevice::ReadOnly));
        QByteArray bytes = record.readAll();
        record.close();
        QVERIFY(QDir().mkpath(folder_));
        if (kind == QStringLiteral("link")) {
            QVERIFY(QFile::link(elsewhere, path_));
        } else if (kind == QStringLiteral("pipe")) {
            QCOMPARE(::mkfifo(QFile::encodeName(path_).constData(), 0600), 0);
        } else if (kind == QStringLiteral("large")) {
            QVERIFY(WriteBytes(path_, bytes + QByteArray(ReplayRecordFile::kMostBytes, '\0')));
        } else if (kind == QStringLiteral("text")) {
            QVERIFY(WriteBytes(path_, "[Mon]\nProbeSeed1=7\n"));
        } else if (kind == QStringLiteral("short")) {
            QVERIFY(WriteBytes(path_, bytes.chopped(1)));
        } else if (kind == QStringLiteral("beyond")) {
            bytes[bytes.size() - 4] = char(0x7f);
            QVERIFY(WriteBytes(path_, bytes));
        } else if (kind == QStringLiteral("probe")) {
            bytes[ReplayRecordFile::kHeaderBytes] = char(126);
            QVERIFY(WriteBytes(path_, bytes));
        }

        Replays replays(clock, path_);
        QCOMPARE(
            replays.said,
            QStringList{QStringLiteral("ignored the replay record %1: %2").arg(path_, problem)});
        QVERIFY(!replays.replays.seen(1, 2, 3));
        replays.replays.answered(4, 5, 6);
        QCOMPARE(Recorded(path_), 1);
        QVERIFY(QFileInfo(path_).isFile() && !QFileInfo(path_).isSymLink());
        QCOMPARE(Recorded(elsewhere), 1);
        QCOMPARE(replays.said.size(), 1);
    }

    // A record that cannot be written is said once, and the probes are refused all the same
    // while the peer runs.
    void aRecordThatCannotBeWrittenIsSaidOnce() {
        QVERIFY(WriteBytes(state_->filePath(QStringLiteral("state")), "a file, not a folder"));
        SimulatedPeerClock clock;
        Replays replays(clock, path_);
        replays.replays.answered(1, 2, 3);
        clock.advance(2000);
        replays.replays.answered(1, 2, 4);
        QCOMPARE(replays.said, QStringList{QStringLiteral("cannot write the replay record %1: "
                                                          "cannot make the folder %2")
                                               .arg(path_, folder_)});
        QVERIFY(replays.replays.seen(1, 2, 3));
        QVERIFY(replays.replays.seen(1, 2, 4));
    }

private:
    std::unique_ptr<QTemporaryDir> state_;
    QString folder_;
    QString path_;
};

QTEST_GUILESS_MAIN(ReplayRecordTest)
#include "tst_replayrecord.moc"
