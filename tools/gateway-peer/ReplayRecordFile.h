#pragma once

#include "ReplayGuard.h"

#include <QString>
#include <optional>
#include <vector>

namespace tarvik {

// The replay guard's record kept on disk, so that a restarted peer still refuses the probes
// it answered before: the probes still refused when it was written, each with how much longer,
// and the wall-clock time of writing. A file of the peer's own, written atomically (a
// temporary file renamed over it) and readable by its owner alone; it is read only when it is
// a regular file no larger than the biggest record, and never through a link.
class ReplayRecordFile final {
public:
    // The magic, the time of writing, the count, then three bytes of probe and four of time.
    static constexpr qint64 kHeaderBytes = 8 + 8 + 4;
    static constexpr qint64 kRefusalBytes = 7;
    static constexpr qint64 kMostBytes = kHeaderBytes + kRefusalBytes * ReplayGuard::kProbes;

    struct Record {
        qint64 writtenAtMs = 0; // milliseconds since the epoch
        std::vector<ReplayGuard::Refusal> refusals;
    };

    explicit ReplayRecordFile(QString path) : path_(std::move(path)) {}

    // The folder for the records: $XDG_STATE_HOME/tarvik-gateway-peer (default
    // ~/.local/state). Each port has a record of its own in it.
    static QString defaultFolder();
    static QString pathFor(const QString& folder, quint16 port);

    const QString& path() const { return path_; }

    // The record the file holds; none, with *problem empty, when there is no file, and none,
    // with the reason in *problem, when it cannot be used.
    std::optional<Record> read(QString* problem) const;
    // Replaces the file with the record, making its folder when missing (owner-only). False,
    // with the reason in *problem and the old file left as it was, when it cannot.
    bool write(const Record& record, QString* problem) const;

private:
    QString path_;
};

} // namespace tarvik
