// The speaker's reading of speech requests. The input is a series of versions of the settings
// file, split at NUL bytes: the first stands there when the speaker starts, each further one is
// written the way the monitor writes (a new file renamed over the old one), and an empty one
// removes the file. The speaker's own watch sees each change as it comes. What the voice is
// given must be what the file asked for: each new serial's sentence once, in the order the
// versions came, nothing from before the start, nothing twice, a removed file counting its
// serials from 1 again; and the line that reports a request stays one line.
#include "FuzzCheck.h"
#include "OneLine.h"
#include "Speaker.h"
#include "Voice.h"
#include "core/EntryKeys.h"
#include "core/IniDocument.h"
#include "core/Notices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

// Enough versions to meet every turn of the watch; more only make an input slow.
constexpr qsizetype kMostVersions = 64;

// Says nothing, and is done at once, as a voice may be.
class CountingVoice final : public tarvik::Voice {
public:
    void say(const QString& sentence) override {
        said.push_back(sentence);
        Q_EMIT finished();
    }
    QString name() const override { return QStringLiteral("fuzz"); }

    std::vector<QString> said;
};

// The speaker reports on both standard streams, once or more per input; the fuzzer's own log
// would drown in it.
class QuietStreams final {
public:
    QuietStreams() {
        std::fflush(stdout);
        std::fflush(stderr);
        savedOut_ = dup(STDOUT_FILENO);
        savedErr_ = dup(STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        close(null);
    }
    ~QuietStreams() {
        std::fflush(stdout);
        std::fflush(stderr);
        dup2(savedOut_, STDOUT_FILENO);
        dup2(savedErr_, STDERR_FILENO);
        close(savedOut_);
        close(savedErr_);
    }
    QuietStreams(const QuietStreams&) = delete;
    QuietStreams& operator=(const QuietStreams&) = delete;

private:
    int savedOut_ = -1;
    int savedErr_ = -1;
};

QCoreApplication* application = nullptr;
QTemporaryDir* folder = nullptr;
CountingVoice* voice = nullptr;
// One speaker for every input, started afresh on each: a watch of its own per input would
// cost milliseconds in the kernel as each one is closed.
tarvik::Speaker* speaker = nullptr;

QString SettingsPath() {
    return folder->filePath(QStringLiteral("Quorlin.ini"));
}

// An empty version is the file removed.
void Put(const QByteArray& version) {
    const QString path = SettingsPath();
    if (version.isEmpty()) {
        QFile::remove(path);
        return;
    }
    const QString fresh = path + QStringLiteral(".new");
    QFile file(fresh);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(version) == version.size());
    file.close();
    FUZZ_CHECK(std::rename(QFile::encodeName(fresh).constData(),
                           QFile::encodeName(path).constData()) == 0);
}

// Lets the watch see what the last write changed.
void Settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
    }
}

struct Expected {
    std::vector<QString> said;
    std::vector<QString> lines;
};

// What the speaker must do with the versions, told from the file's promise alone: a serial is
// plain digits, any serial but the last one taken is a new request, and a blank sentence is
// not said.
Expected ExpectedOf(const QList<QByteArray>& versions) {
    Expected expected;
    quint64 last = 0;
    for (qsizetype i = 0; i < versions.size(); ++i) {
        if (versions[i].isEmpty()) {
            last = 0;
            continue;
        }
        const tarvik::IniDocument document = tarvik::IniDocument::parse(versions[i]);
        const auto serial = tarvik::ReadSpeechSerial(
            document.value(tarvik::kSpeechSection, tarvik::kSayThisSerialKey).value_or(QString()));
        if (!serial || *serial == last) {
            continue;
        }
        last = *serial;
        if (i == 0) {
            continue; // asked before the speaker started
        }
        const QString sentence =
            document.value(tarvik::kSpeechSection, tarvik::kSayThisKey).value_or(QString());
        if (!sentence.trimmed().isEmpty()) {
            expected.said.push_back(sentence);
            expected.lines.push_back(QStringLiteral("request %1: %2").arg(*serial).arg(sentence));
        }
    }
    return expected;
}

bool IsOneLine(const QString& line) {
    for (const QChar c : line) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    application = new QCoreApplication(*argc, *argv);
    // In memory where there is such a folder: a disk's journal would make each rename wait.
    const QString base = QFileInfo(QStringLiteral("/dev/shm")).isDir() ? QStringLiteral("/dev/shm")
                                                                       : QDir::tempPath();
    folder = new QTemporaryDir(base + QStringLiteral("/fuzz-speech-XXXXXX"));
    FUZZ_CHECK(folder->isValid());
    voice = new CountingVoice;
    speaker = new tarvik::Speaker(*voice, SettingsPath());
    // The folder goes when the run ends; the speaker first, which watches it.
    std::atexit([] {
        delete speaker;
        delete voice;
        delete folder;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QList<QByteArray> versions =
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)).split('\0');
    if (versions.size() > kMostVersions) {
        versions.resize(kMostVersions);
    }
    const Expected expected = ExpectedOf(versions);

    voice->said.clear();
    {
        const QuietStreams quiet;
        Put(versions.front());
        FUZZ_CHECK(speaker->start());
        Settle();
        for (qsizetype i = 1; i < versions.size(); ++i) {
            Put(versions[i]);
            Settle();
        }
    }
    FUZZ_CHECK(voice->said == expected.said);
    for (const QString& line : expected.lines) {
        FUZZ_CHECK(IsOneLine(tarvik::OneLine(line)));
    }
    return 0;
}
