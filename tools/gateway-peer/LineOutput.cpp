#include "LineOutput.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvik {

std::unique_ptr<LineOutput> LineOutput::standardOutput() {
    struct stat status {};
    const bool known = ::fstat(STDOUT_FILENO, &status) == 0;
    if (known && S_ISREG(status.st_mode)) {
        // Reopening would lose the file's position and append mode.
        return std::make_unique<LineOutput>(STDOUT_FILENO, Kind::File);
    }
    // The non-blocking flag belongs to the open file, which may be shared with the shell or
    // the supervisor that started the peer; sending to a socket can ask for it per call, and
    // anything else is opened afresh for the peer alone.
    if (known && S_ISSOCK(status.st_mode)) {
        return std::make_unique<LineOutput>(STDOUT_FILENO, Kind::Socket);
    }
    const int own = ::open("/proc/self/fd/1", O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (own >= 0) {
        auto output = std::make_unique<LineOutput>(own, Kind::File);
        output->ownsFd_ = true;
        return output;
    }
    const int flags = ::fcntl(STDOUT_FILENO, F_GETFL);
    if (flags >= 0) {
        ::fcntl(STDOUT_FILENO, F_SETFL, flags | O_NONBLOCK);
    }
    return std::make_unique<LineOutput>(STDOUT_FILENO, Kind::File);
}

LineOutput::LineOutput(int fd, Kind kind)
    : fd_(fd), kind_(kind), writable_(fd, QSocketNotifier::Write) {
    writable_.setEnabled(false);
    QObject::connect(&writable_, &QSocketNotifier::activated, &writable_, [this] { flush(); });
}

LineOutput::~LineOutput() {
    writable_.setEnabled(false);
    if (ownsFd_) {
        ::close(fd_);
    }
}

void LineOutput::write(const QString& line) {
    flush();
    if (!pending_.isEmpty()) {
        ++dropped_;
        return;
    }
    if (dropped_ > 0) {
        pending_ = QByteArrayLiteral("lines not written to standard output: ") +
                   QByteArray::number(dropped_) + '\n';
        dropped_ = 0;
    }
    pending_ += line.toUtf8() + '\n';
    flush();
}

void LineOutput::flush() {
    while (!pending_.isEmpty()) {
        const auto size = static_cast<size_t>(pending_.size());
        const ssize_t written = kind_ == Kind::Socket ? ::send(fd_, pending_.constData(), size,
                                                               MSG_DONTWAIT | MSG_NOSIGNAL)
                                                      : ::write(fd_, pending_.constData(), size);
        if (written > 0) {
            pending_.remove(0, written);
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            writable_.setEnabled(true);
            return;
        } else {
            // The reader is gone or the output failed: what waits is lost.
            dropped_ += pending_.count('\n');
            pending_.clear();
        }
    }
    writable_.setEnabled(false);
}

} // namespace tarvik
