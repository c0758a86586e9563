#include "core/SettingsFile.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvik {
namespace {

QString errorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Why a file of this kind is not read as settings; empty for a regular file.
QString kindProblem(const struct stat& st) {
    if (S_ISREG(st.st_mode)) {
        if (st.st_size > kSettingsFileLimit) {
            return QStringLiteral("it is larger than %1 MiB").arg(kSettingsFileLimit >> 20);
        }
        return {};
    }
    if (S_ISDIR(st.st_mode)) {
        return QStringLiteral("it is a folder");
    }
    if (S_ISFIFO(st.st_mode)) {
        return QStringLiteral("it is a named pipe, not a regular file");
    }
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) {
        return QStringLiteral("it is a device, not a regular file");
    }
    if (S_ISSOCK(st.st_mode)) {
        return QStringLiteral("it is a socket, not a regular file");
    }
    return QStringLiteral("it is not a regular file");
}

SettingsFileReading refused(const QString& path, const QString& why) {
    SettingsFileReading reading;
    reading.outcome = SettingsFileReading::Outcome::Refused;
    reading.problem = QStringLiteral("cannot read %1: %2").arg(path, why);
    return reading;
}

} // namespace

FileStamp FileStamp::of(const struct stat& st) {
    FileStamp stamp;
    stamp.exists = true;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.mtimeNs = static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    stamp.ctimeNs = static_cast<qint64>(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec;
    stamp.mode = st.st_mode;
    stamp.uid = st.st_uid;
    stamp.gid = st.st_gid;
    return stamp;
}

SettingsFileReading ReadSettingsFile(const QString& path, const FileStamp* known) {
    const QByteArray name = QFile::encodeName(path);
    SettingsFileReading reading;
    struct stat st {};
    // Looked at before it is opened: opening a named pipe or a device may block or act.
    if (::stat(name.constData(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return reading;
        }
        return refused(path, errorText(errno));
    }
    if (const QString why = kindProblem(st); !why.isEmpty()) {
        return refused(path, why);
    }
    if (known != nullptr && *known == FileStamp::of(st)) {
        reading.outcome = SettingsFileReading::Outcome::Unchanged;
        reading.stamp = *known;
        return reading;
    }
    // Not blocking, in case something else was renamed into its place since the stat.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return reading;
        }
        return refused(path, errorText(errno));
    }
    // Stamp what was actually opened: a rename after the stat above must not be missed.
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        return refused(path, errorText(error));
    }
    if (const QString why = kindProblem(st); !why.isEmpty()) {
        ::close(fd);
        return refused(path, why);
    }
    // The file may grow while it is read: read no more than one byte past the limit.
    QByteArray bytes(qsizetype(st.st_size) + 1, Qt::Uninitialized);
    qsizetype done = 0;
    for (;;) {
        if (done == bytes.size()) {
            if (done > kSettingsFileLimit) {
                ::close(fd);
                return refused(
                    path, QStringLiteral("it is larger than %1 MiB").arg(kSettingsFileLimit >> 20));
            }
            bytes.resize(std::min<qsizetype>(done * 2 + 4096, kSettingsFileLimit + 1));
        }
        const ssize_t n = ::read(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return refused(path, errorText(error));
        }
        if (n == 0) {
            break;
        }
        done += n;
    }
    ::close(fd);
    bytes.truncate(done);
    reading.outcome = SettingsFileReading::Outcome::Read;
    reading.bytes = std::move(bytes);
    reading.stamp = FileStamp::of(st);
    return reading;
}

} // namespace tarvik
