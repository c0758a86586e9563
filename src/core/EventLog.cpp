#include "core/EventLog.h"

#include "core/DateTimeText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <cstdio>

namespace tarvik {
namespace {

QString upperHex(char16_t code, int digits) {
    return QString::number(code, 16).toUpper().rightJustified(digits, u'0');
}

// The event text with every control character and Unicode line break written as an escape,
// so that text from outside (a URL) can neither break its line in two nor drive a terminal
// that shows the file.
QString escapedEvent(const QString& event) {
    QString out;
    out.reserve(event.size());
    for (const QChar c : event) {
        const char16_t u = c.unicode();
        if (u == u'\r') {
            out += u"\\r";
        } else if (u == u'\n') {
            out += u"\\n";
        } else if (u == u'\t') {
            out += u"\\t";
        } else if (u < 0x20 || u == 0x7f) {
            out += QStringLiteral("\\x") + upperHex(u, 2);
        } else if ((u >= 0x80 && u <= 0x9f) || u == 0x2028 || u == 0x2029) {
            out += QStringLiteral("\\u") + upperHex(u, 4);
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

LogFolders LogFolders::standard() {
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || !QDir::isAbsolutePath(state)) {
        state = QDir::homePath() + QStringLiteral("/.local/state");
    }
    return {QCoreApplication::applicationDirPath(), state + QStringLiteral("/Quorlin/logs")};
}

EventLog::EventLog(const Clock& clock, LogFolders folders)
    : clock_(clock), folders_(std::move(folders)) {}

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
        if (!candidate.isEmpty() && file.isFile()) {
            return file.filePath();
        }
    }
    return {};
}

bool EventLog::append(const QString& folder, const QString& name, const QByteArray& line) const {
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        return false;
    }
    QFile file(folder + u'/' + name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        return false;
    }
    return file.write(line) == line.size() && file.flush();
}

void EventLog::write(const QString& event) {
    // One moment names the file and stamps the line, so a line written at midnight lands
    // in the file of the day its stamp shows.
    const QDateTime moment = clock_.now();
    const QString name = fileName(moment.date());
    const QByteArray line =
        (u'[' + DateTimeText(moment) + u']' + escapedEvent(event) + QStringLiteral("\r\n"))
            .toUtf8();
    if (append(folders_.primary, name, line)) {
        return;
    }
    if (append(folders_.fallback, name, line)) {
        if (!reportedFallback_) {
            reportedFallback_ = true;
            std::fprintf(stderr, "tarvik: log: cannot write in %s, writing in %s instead\n",
                         qPrintable(folders_.primary), qPrintable(folders_.fallback));
        }
        return;
    }
    if (!reportedFailure_) {
        reportedFailure_ = true;
        std::fprintf(stderr, "tarvik: log: cannot write %s in %s or %s\n", qPrintable(name),
                     qPrintable(folders_.primary), qPrintable(folders_.fallback));
    }
}

} // namespace tarvik
