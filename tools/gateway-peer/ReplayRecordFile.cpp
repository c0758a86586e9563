/*
 * Stores the replay record as a small binary file and reads it back. write() encodes the record
 * into a temporary file beside the target and renames it into place; read() checks what it has
 * opened before loading it, then lets decode() accept the whole content or nothing. Both report
 * through their problem argument, which must not be null and is cleared first. The rest are
 * helpers for descriptors, folders and paths.
 */
#include "ReplayRecordFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvik {
namespace {

constexpr char kMagic[] = "TRVKRPL1";
// sizeof counts the closing zero, which is not written to the file.
static_assert(sizeof kMagic - 1 == 8);

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Closes a descriptor when it goes out of scope.
class Descriptor final {
public:
    // Takes over the descriptor. A negative one, from a failed open, is allowed and is not closed.
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    // A copy would close the same number twice, perhaps after it had come to stand for another
    // file.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Closes now, as a write must, since a failed close may be a failed write.
    bool close() {
        // Given up before the result is known, so the destructor does not close the number a
        // second time.
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// Numbers are written big-endian, so the file does not depend on the machine's byte order. Two
// refusals make 20 + 2 * 7 = 34 bytes.
QByteArray encode(const ReplayRecordFile::Record& record) {
    QByteArray bytes;
    bytes.reserve(ReplayRecordFile::kHeaderBytes +
                  ReplayRecordFile::kRefusalBytes * qsizetype(record.refusals.size()));
    bytes.append(kMagic, 8);
    char number[8];
    qToBigEndian(record.writtenAtMs, number);
    bytes.append(number, 8);
    qToBigEndian(static_cast<quint32>(record.refusals.size()), number);
    bytes.append(number, 4);
    for (const ReplayGuard::Refusal& refusal : record.refusals) {
        bytes.append(static_cast<char>(refusal.keyHigh));
        bytes.append(static_cast<char>(refusal.keyLow));
        bytes.append(static_cast<char>(refusal.slot));
        // Four bytes are enough, since what the guard gives is at most its window of 600000 ms.
        qToBigEndian(static_cast<quint32>(refusal.remainingMs), number);
        bytes.append(number, 4);
    }
    return bytes;
}

// The offsets mirror encode(): the time at 8, the count at 16, the refusals from 20. A change to
// one needs the same change in the other.
std::optional<ReplayRecordFile::Record> decode(const QByteArray& bytes) {
    if (bytes.size() < ReplayRecordFile::kHeaderBytes || !bytes.startsWith(kMagic)) {
        return std::nullopt;
    }
    const char* data = bytes.constData();
    ReplayRecordFile::Record record;
    record.writtenAtMs = qFromBigEndian<qint64>(data + 8);
    const quint32 count = qFromBigEndian<quint32>(data + 16);
    // The size must match exactly, which turns down a file cut short as well as one with bytes
    // left over: a count of 3 needs 41. It also ties the count to bytes really present before
    // memory is reserved for it.
    if (bytes.size() != ReplayRecordFile::kHeaderBytes + ReplayRecordFile::kRefusalBytes * count) {
        return std::nullopt;
    }
    record.refusals.reserve(count);
    for (const char* at = data + ReplayRecordFile::kHeaderBytes; at < data + bytes.size();
         at += ReplayRecordFile::kRefusalBytes) {
        const ReplayGuard::Refusal refusal{static_cast<quint8>(at[0]), static_cast<quint8>(at[1]),
                                           static_cast<quint8>(at[2]),
                                           qFromBigEndian<quint32>(at + 3)};
        // One impossible entry rejects the whole record, so the guard is given either all of it or
        // none.
        if (!ReplayGuard::isProbe(refusal.keyHigh, refusal.keyLow, refusal.slot) ||
            refusal.remainingMs > ReplayGuard::kWindowMs) {
            return std::nullopt;
        }
        record.refusals.push_back(refusal);
    }
    return record;
}

// A write may take only part of the bytes, so each round goes on from where the last one stopped.
// An interruption by a signal is tried again; any other error, or a write of nothing, ends the
// loop as a failure.
bool writeAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        done += written;
    }
    return true;
}

// Makes the folder, owner-only, with the folders above it.
bool makeFolder(const QString& folder) {
    const QFileInfo info(folder);
    if (info.isDir()) {
        return true;
    }
    // mkpath makes only the folders above. The last one is made by mkdir, which can give it mode
    // 0700 from the start, and EEXIST covers another process having made it meanwhile.
    if (!QDir().mkpath(info.absolutePath())) {
        return false;
    }
    return ::mkdir(QFile::encodeName(folder).constData(), 0700) == 0 || errno == EEXIST;
}

} // namespace

QString ReplayRecordFile::defaultFolder() {
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // A relative path is passed over like a missing one, so the record's place does not depend on
    // the working directory.
    if (state.isEmpty() || !QDir::isAbsolutePath(state)) {
        state = QDir::homePath() + QStringLiteral("/.local/state");
    }
    return state + QStringLiteral("/tarvik-gateway-peer");
}

QString ReplayRecordFile::pathFor(const QString& folder, quint16 port) {
    return folder + QStringLiteral("/replays-") + QString::number(port);
}

std::optional<ReplayRecordFile::Record> ReplayRecordFile::read(QString* problem) const {
    problem->clear();
    // Not blocking, so that a pipe put in its place cannot hold the peer up.
    Descriptor fd(::open(QFile::encodeName(path_).constData(),
                         O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) {
        // A missing file is an ordinary first start, so *problem stays empty. ELOOP is what
        // O_NOFOLLOW gives when the last part of the path is a link.
        if (errno != ENOENT && errno != ENOTDIR) {
            *problem = errno == ELOOP ? QStringLiteral("it is a link") : systemError(errno);
        }
        return std::nullopt;
    }
    struct stat status {};
    // Asks about the open descriptor and not the path, so the file that is checked is the one that
    // is read.
    if (::fstat(fd.get(), &status) != 0) {
        *problem = systemError(errno);
        return std::nullopt;
    }
    if (!S_ISREG(status.st_mode)) {
        *problem = QStringLiteral("not a regular file");
        return std::nullopt;
    }
    if (status.st_size > kMostBytes) {
        *problem = QStringLiteral("larger than %1 bytes").arg(kMostBytes);
        return std::nullopt;
    }
    QByteArray bytes(qsizetype(status.st_size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t count = ::read(fd.get(), bytes.data() + done, size_t(bytes.size() - done));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            *problem = systemError(errno);
            return std::nullopt;
        }
        // The file ended before the size fstat gave. The truncate below then drops the part of the
        // buffer that was never filled.
        if (count == 0) {
            break;
        }
        done += count;
    }
    bytes.truncate(done);
    auto record = decode(bytes);
    if (!record) {
        *problem = QStringLiteral("not a replay record");
    }
    return record;
}

// The order matters: the data is synced and the file closed before the rename, so the new name
// never stands for content still unwritten. Syncing the folder afterwards makes the rename itself
// last through a crash.
bool ReplayRecordFile::write(const Record& record, QString* problem) const {
    problem->clear();
    const QFileInfo target(path_);
    const QString folder = target.absolutePath();
    if (!makeFolder(folder)) {
        *problem = QStringLiteral("cannot make the folder %1").arg(folder);
        return false;
    }
    // The calls below work relative to this descriptor, so the temporary file and the rename stay
    // in one folder even if its path changes meanwhile.
    const Descriptor directory(
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.get() < 0) {
        *problem = systemError(errno);
        return false;
    }
    const QByteArray name = QFile::encodeName(target.fileName());
    // One name per process: a file left by a process that died with this one's number is
    // removed first, and two peers never write the same one.
    const QByteArray temporary = '.' + name + ".new-" + QByteArray::number(::getpid());
    ::unlinkat(directory.get(), temporary.constData(), 0);
    // O_EXCL makes this fail if anything already has the name, and 0600 keeps the record to its
    // owner from the moment it exists.
    Descriptor file(::openat(directory.get(), temporary.constData(),
                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (file.get() < 0) {
        *problem = systemError(errno);
        return false;
    }
    // A crash leaves the old record or the new one, never a torn one.
    const bool written =
        writeAll(file.get(), encode(record)) && ::fsync(file.get()) == 0 && file.close() &&
        ::renameat(directory.get(), temporary.constData(), directory.get(), name.constData()) == 0;
    // errno is read before the clean-up, which may change it.
    if (!written) {
        *problem = systemError(errno);
        ::unlinkat(directory.get(), temporary.constData(), 0);
        return false;
    }
    ::fsync(directory.get());
    return true;
}

} // namespace tarvik
