#pragma once

#include "core/probe/ProbeSeeds.h"

#include <QHostAddress>
#include <QString>
#include <chrono>

namespace tarvik {

// How the peer answers.
struct PeerOptions {
    QHostAddress bindAddress{QHostAddress::AnyIPv4};
    quint16 port = 0;
    int answers = 3;
    bool evaluateNow = false;
    ProbeSeeds seeds;
    std::chrono::seconds summaryInterval{60};
    // The file that keeps the replay record across restarts; none when empty.
    QString replayRecord;
};

} // namespace tarvik
