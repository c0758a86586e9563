#pragma once

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <climits>
#include <sys/inotify.h>
#include <unistd.h>

namespace tarvik::test {

// Counts the times a file is replaced by a rename onto its path, from construction on.
// inotify merges an event into an identical one still unread, so the creations in the folder
// are watched as well: the temporary file each replacement makes keeps its rename apart from
// the one before.
class FileReplacements final {
public:
    explicit FileReplacements(const QString& path)
        : name_(QFileInfo(path).fileName().toLocal8Bit()),
          fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd_ >= 0) {
            watch_ = ::inotify_add_watch(fd_, QFile::encodeName(QFileInfo(path).absolutePath()),
                                         IN_CREATE | IN_MOVED_TO);
        }
    }
    FileReplacements(const FileReplacements&) = delete;
    FileReplacements& operator=(const FileReplacements&) = delete;
    ~FileReplacements() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }

    bool watching() const { return fd_ >= 0 && watch_ >= 0; }

    // Replacements so far; the renames are on the queue when the rename call has returned.
    int count() {
        alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0) {
                return count_;
            }
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if ((event->mask & IN_MOVED_TO) != 0 && event->len > 0 && name_ == event->name) {
                    ++count_;
                }
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    QByteArray name_;
    int fd_;
    int watch_ = -1;
    int count_ = 0;
};

} // namespace tarvik::test
