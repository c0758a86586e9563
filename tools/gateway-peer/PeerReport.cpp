/*
 * Holds the log to a fixed number of event lines in each interval. count() spends the allowance of
 * an event's kind and tallies what goes beyond it, and the repeating timer reports the tallies and
 * opens the next interval. The timer needs a running event loop; without one the allowance is
 * never renewed.
 */
#include "PeerReport.h"

#include "LineOutput.h"

#include <QStringList>

namespace tarvik {
namespace {

// In the order of PeerEvent, whose values index this array and both counters.
constexpr std::array<const char*, 4> kEventNames = {"answered", "not a probe", "replayed",
                                                    "rate limited"};

} // namespace

PeerReport::PeerReport(LineOutput& output, std::chrono::seconds interval)
    : output_(output), interval_(interval) {
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { summarise(); });
    timer_.start(interval);
}

bool PeerReport::count(PeerEvent event) {
    const auto index = static_cast<size_t>(event);
    const qint64 allowed = event == PeerEvent::Answered ? kAnsweredLines : 1;
    if (shown_[index] < allowed) {
        ++shown_[index];
        return true;
    }
    ++unshown_[index];
    return false;
}

void PeerReport::say(const QString& line) {
    output_.write(line);
}

void PeerReport::summarise() {
    QStringList parts;
    for (size_t i = 0; i < kEvents; ++i) {
        if (unshown_[i] > 0) {
            parts.append(
                QStringLiteral("%1 %2").arg(unshown_[i]).arg(QLatin1StringView(kEventNames[i])));
        }
    }
    // Cleared also when nothing was held back, since the lines shown have used up allowance too.
    shown_ = {};
    unshown_ = {};
    if (!parts.isEmpty()) {
        say(QStringLiteral("not shown in the last %1 s: %2")
                .arg(interval_.count())
                .arg(parts.join(QStringLiteral(", "))));
    }
}

} // namespace tarvik
