#include "core/EventLog.h"

#include "core/DateTimeText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvik {
namespace {

QString upperHex(char16_t code, int digits) {
    return QString::number(code, 16).toUpper().rightJustified(digits, u'0');
}

// A character as the log writes it: every control character and Unicode line break as an
// escape, so that text from outside (a URL) can neither break its line in two nor drive a
// terminal that shows the file.
QString escaped(QChar c) {
    const char16_t u = c.unicode();
    if (u == u'\r') {
        return QStringLiteral("\\r");
    }
    if (u == u'\n') {
        return QStringLiteral("\\n");
    }
    if (u == u'\t') {
        return QStringLiteral("\\t");
    }
    if (u < 0x20 || u == 0x7f) {
        return QStringLiteral("\\x") + upperHex(u, 2);
    }
    if ((u >= 0x80 && u <= 0x9f) || u == 0x2028 || u == 0x2029) {
        return QStringLiteral("\\u") + upperHex(u, 4);
    }
    return c;
}

qsizetype escapedLength(QChar c) {
    const char16_t u = c.unicode();
    if (u == u'\r' || u == u'\n' || u == u'\t') {
        return 2;
    }
    if (u < 0x20 || u == 0x7f) {
        return 4;
    }
    if ((u >= 0x80 && u <= 0x9f) || u == 0x2028 || u == 0x2029) {
        return 6;
    }
    return 1;
}

// The escaped text of event[from, to).
QString escapedRange(const QString& event, qsizetype from, qsizetype to) {
    QString out;
    out.reserve(to - from);
    for (qsizetype i = from; i < to; ++i) {
        out += escaped(event[i]);
    }
    return out;
}

// What of a cut event is kept: its start, which tells what happened and to what, and its end,
// where a caller may have added a mark of its own.
constexpr qsizetype kKeptHead = 1500;
constexpr qsizetype kKeptTail = 450;

// Why nothing was written to a file, for the report.
QString problemText(int error) {
    if (error == ELOOP) {
        return QStringLiteral("it is a symbolic link");
    }
    if (error == ENXIO) {
        // A named pipe no one reads, or a device that is not there.
        return QStringLiteral("it is not a regular file");
    }
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

LogFolders LogFolders::standard() {
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || !QDir::isAbsolutePath(state)) {
        state = QDir::homePath() + QStringLiteral("/.local/state");
    }
    return forProgram(QCoreApplication::applicationDirPath(), state);
}

LogFolders LogFolders::forProgram(const QString& programFolder, const QString& stateHome) {
    const QString fallback = stateHome + QStringLiteral("/Quorlin/logs");
    return {isInstalledProgramFolder(programFolder) ? QString() : programFolder, fallback};
}

bool LogFolders::isInstalledProgramFolder(const QString& programFolder) {
    const QString folder = QDir::cleanPath(programFolder);
    const QString layout = QStringLiteral("/" TARVIK_INSTALL_PROGRAMDIR);
    if (!folder.endsWith(layout)) {
        return false;
    }
    const QString prefix = folder.chopped(layout.size());
    const QFileInfo link(prefix + QStringLiteral("/" TARVIK_INSTALL_BINDIR "/tarvik"));
    const QFileInfo monitor(folder + QStringLiteral("/tarvik"));
    return link.isSymLink() && monitor.exists() &&
           link.canonicalFilePath() == monitor.canonicalFilePath();
}

EventLog::EventLog(const Clock& clock, LogFolders folders, ProblemReport report)
    : clock_(clock), folders_(std::move(folders)), report_(std::move(report)) {}

QString EventLog::fileName(const QDate& day) {
    return QLocale::system().toString(day, QStringLiteral("dd MMM yyyy")) + QStringLiteral(".txt");
}

QString EventLog::folder() const {
    const QFileInfo primary(folders_.primary);
    return primary.isDir() && primary.isWritable() ? folders_.primary : folders_.fallback;
}

QString EventLog::todaysFile() const {
    const QString name = fileName(clock_.now().date());
    for (const QString& candidate : {folders_.primary, folders_.fallback}) {
        const QFileInfo file(candidate + u'/' + name);
        if (!candidate.isEmpty() && file.isFile() && !file.isSymLink()) {
            return file.filePath();
        }
    }
    return {};
}

QString EventLog::lineText(const QString& event) {
    qsizetype length = 0;
    for (const QChar c : event) {
        length += escapedLength(c);
    }
    if (length <= kMostEventChars) {
        return escapedRange(event, 0, event.size());
    }
    // Whole escapes only, and never half of a surrogate pair.
    qsizetype head = 0;
    for (qsizetype kept = 0; head < event.size();) {
        const qsizetype step = event[head].isHighSurrogate() ? 2 : 1;
        qsizetype adds = 0;
        for (qsizetype i = head; i < std::min(head + step, event.size()); ++i) {
            adds += escapedLength(event[i]);
        }
        if (kept + adds > kKeptHead) {
            break;
        }
        kept += adds;
        head += step;
    }
    qsizetype tail = event.size();
    for (qsizetype kept = 0; tail > head;) {
        const qsizetype step = tail - 2 >= head && event[tail - 1].isLowSurrogate() &&
                                       event[tail - 2].isHighSurrogate()
                                   ? 2
                                   : 1;
        qsizetype adds = 0;
        for (qsizetype i = tail - step; i < tail; ++i) {
            adds += escapedLength(event[i]);
        }
        if (kept + adds > kKeptTail) {
            break;
        }
        kept += adds;
        tail -= step;
    }
    return escapedRange(event, 0, head) +
           QStringLiteral("\u2026[cut %1 characters]\u2026").arg(tail - head) +
           escapedRange(event, tail, event.size());
}

QString EventLog::append(const QString& folder, const QString& name, const QByteArray& line) {
    if (folder.isEmpty()) {
        return QStringLiteral("no folder");
    }
    if (!QDir().mkpath(folder)) {
        return QStringLiteral("cannot make the folder");
    }
    // Not following a link: whoever can write in the folder could otherwise have the lines
    // appended to any file the program may write. Not blocking, should a named pipe stand in
    // the file's place.
    const QByteArray path = QFile::encodeName(folder + u'/' + name);
    const int fd = ::open(
        path.constData(),
        O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0) {
        return problemText(errno);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return QStringLiteral("it is not a regular file");
    }
    int error = 0;
    qsizetype done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(fd, line.constData() + done, size_t(line.size() - done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        done += n;
    }
    if (error != 0 && done > 0) {
        // Part of the line went in (the disk filled up): take it out again, so that the next
        // line does not join a fragment. The line ends where the file position now stands.
        // Should this fail too, the fragment stays and the write's own error is the one told.
        const off_t end = ::lseek(fd, 0, SEEK_CUR);
        if (end >= done) {
            [[maybe_unused]] const int truncated = ::ftruncate(fd, end - done);
        }
    }
    if (::close(fd) != 0 && error == 0 && errno != EINTR) {
        error = errno;
    }
    return error == 0 ? QString() : problemText(error);
}

void EventLog::write(const QString& event) {
    // One moment names the file and stamps the line, so a line written at midnight lands
    // in the file of the day its stamp shows.
    const QDateTime moment = clock_.now();
    const QString name = fileName(moment.date());
    const QByteArray line =
        (u'[' + DateTimeText(moment) + u']' + lineText(event) + QStringLiteral("\r\n")).toUtf8();
    // Without a program folder to write (an installed program) the fallback is the log's
    // folder, which is nothing to report.
    const bool primary = !folders_.primary.isEmpty();
    const QString primaryProblem = primary ? append(folders_.primary, name, line) : QString();
    if (primary && primaryProblem.isEmpty()) {
        return;
    }
    const QString fallbackProblem = append(folders_.fallback, name, line);
    if (fallbackProblem.isEmpty()) {
        if (primary && !reportedFallback_) {
            reportedFallback_ = true;
            report_(QStringLiteral("cannot write %1 in %2 (%3), writing in %4 instead")
                        .arg(name, folders_.primary, primaryProblem, folders_.fallback));
        }
        return;
    }
    if (!reportedFailure_) {
        reportedFailure_ = true;
        report_(primary ? QStringLiteral("cannot write %1 in %2 (%3) or %4 (%5)")
                              .arg(name, folders_.primary, primaryProblem, folders_.fallback,
                                   fallbackProblem)
                        : QStringLiteral("cannot write %1 in %2 (%3)")
                              .arg(name, folders_.fallback, fallbackProblem));
    }
}

} // namespace tarvik
