#pragma once

#include <QByteArray>
#include <QSocketNotifier>
#include <QString>
#include <memory>

namespace tarvik {

// Lines written to a file descriptor without ever waiting for it. What the descriptor does not
// take at once waits until it can; a line that comes meanwhile is dropped and counted, and
// the count is written, as a line of its own, before the next line that is written. A pipe
// holds 64 KiB, so a reader that falls this far behind is not reading at all.
class LineOutput final {
public:
    // Standard output. A pipe, a terminal or a socket is written without blocking; a
    // regular file takes every line at once anyway and is written as it is.
    static std::unique_ptr<LineOutput> standardOutput();

    // A socket is sent to without waiting; anything else is written as it is, so it must be
    // non-blocking unless it is a regular file.
    enum class Kind { File, Socket };
    LineOutput(int fd, Kind kind);
    ~LineOutput();
    LineOutput(const LineOutput&) = delete;
    LineOutput& operator=(const LineOutput&) = delete;

    // Writes the line; the newline is added here.
    void write(const QString& line);

private:
    void flush();

    int fd_;
    Kind kind_;
    bool ownsFd_ = false;
    QByteArray pending_;
    qint64 dropped_ = 0;
    QSocketNotifier writable_;
};

} // namespace tarvik
