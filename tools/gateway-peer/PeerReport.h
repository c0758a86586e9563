#pragma once

#include <QString>
#include <QTimer>
#include <array>
#include <chrono>

namespace tarvik {

class LineOutput;

enum class PeerEvent { Answered, NotAProbe, Replayed, RateLimited };

// Decides which events get a line of their own, so that a flood cannot fill the log: in each
// interval the first 64 answered probes and the first datagram turned away for each reason.
// The rest are counted, and at the end of an interval that had any, one line gives their
// numbers by reason.
class PeerReport final {
public:
    static constexpr int kAnsweredLines = 64;

    PeerReport(LineOutput& output, std::chrono::seconds interval);

    // Counts the event; true when it is to have a line of its own, written with say().
    bool count(PeerEvent event);
    void say(const QString& line);

private:
    static constexpr int kEvents = 4;

    void summarise();

    LineOutput& output_;
    std::chrono::seconds interval_;
    QTimer timer_;
    std::array<qint64, kEvents> shown_{};
    std::array<qint64, kEvents> unshown_{};
};

} // namespace tarvik
