/*
 * Joins the replay guard to its file and the two clocks. The steady clock times the refusals and
 * the spacing of writes; the wall clock only dates the record, to tell how long the peer was away.
 * Until keepIn() is called, answers are remembered in memory alone.
 */
#include "PersistentReplays.h"

#include "PeerClock.h"

#include <algorithm>

namespace tarvik {

PersistentReplays::PersistentReplays(const PeerClock& clock, Say say)
    : clock_(clock), say_(std::move(say)) {
    later_.setSingleShot(true);
    QObject::connect(&later_, &QTimer::timeout, &later_, [this] { save(); });
}

PersistentReplays::~PersistentReplays() {
    save();
}

void PersistentReplays::keepIn(const QString& path) {
    file_.emplace(path);
    QString problem;
    const auto record = file_->read(&problem);
    if (!problem.isEmpty()) {
        say_(QStringLiteral("ignored the replay record %1: %2").arg(path, problem));
    }
    if (record) {
        // A clock put back since is no reason to refuse for longer than the record said.
        const qint64 elapsed = std::max<qint64>(0, clock_.wallMs() - record->writtenAtMs);
        // A record written 30000 ms ago with 600000 ms left on a probe refuses it for another
        // 570000 ms.
        guard_.restore(record->refusals, elapsed, clock_.steadyMs());
    }
}

bool PersistentReplays::seen(quint8 keyHigh, quint8 keyLow, int slot) const {
    return guard_.seen(keyHigh, keyLow, slot, clock_.steadyMs());
}

void PersistentReplays::answered(quint8 keyHigh, quint8 keyLow, int slot) {
    const qint64 now = clock_.steadyMs();
    guard_.answered(keyHigh, keyLow, slot, now);
    if (!file_) {
        return;
    }
    waiting_ = true;
    // With no write yet, the first answer is written at once. One that comes 300 ms after a write
    // starts the timer for 700 ms, and those that follow share that write.
    const qint64 since = writtenMs_ ? now - *writtenMs_ : kWriteEveryMs;
    if (since >= kWriteEveryMs) {
        save();
    } else if (!later_.isActive()) {
        later_.start(static_cast<int>(kWriteEveryMs - since));
    }
}

void PersistentReplays::save() {
    if (!file_ || !waiting_) {
        return;
    }
    later_.stop();
    // Both are set before the outcome is known, so a failed write is tried again only after
    // another answer, and no faster than a successful one.
    waiting_ = false;
    writtenMs_ = clock_.steadyMs();
    QString problem;
    if (file_->write({clock_.wallMs(), guard_.refusals(*writtenMs_)}, &problem)) {
        failing_ = false;
    } else if (!failing_) {
        failing_ = true;
        say_(QStringLiteral("cannot write the replay record %1: %2").arg(file_->path(), problem));
    }
}

} // namespace tarvik
