/*
 * Fills in what the command line leaves open, then sets up the peer's surroundings and runs it in
 * the event loop.
 */
#include "PeerRun.h"

#include "GatewayPeer.h"
#include "LineOutput.h"
#include "PeerClock.h"
#include "ReplayRecordFile.h"
#include "StopSignals.h"
#include "core/platform/IniSettingsStore.h"

#include <QCoreApplication>
#include <csignal>

namespace tarvik {

PeerOptions CompleteOptions(const PeerArguments& arguments) {
    PeerOptions options = arguments.options;
    // The settings are read when either seed is missing, but a given one still wins below: with
    // only --seed1 5, first is 5 and second is the stored one.
    if (!arguments.seed1 || !arguments.seed2) {
        IniSettingsStore store(IniSettingsStore::defaultRoot());
        options.seeds = ReadProbeSeeds(store);
    }
    options.seeds.first = arguments.seed1.value_or(options.seeds.first);
    options.seeds.second = arguments.seed2.value_or(options.seeds.second);
    if (options.port != 0) {
        options.replayRecord =
            ReplayRecordFile::pathFor(ReplayRecordFile::defaultFolder(), options.port);
    }
    return options;
}

int RunPeer(const PeerOptions& options) {
    constexpr int kCannotListen = 1;
    // A reader of the output that goes away costs the lines, not the peer.
    std::signal(SIGPIPE, SIG_IGN);
    const auto output = LineOutput::standardOutput();
    const SystemPeerClock clock;
    // Made before the peer, so a stop request during start() waits for the event loop, and
    // destroyed after it.
    const StopSignals stopSignals;
    GatewayPeer peer(options, *output, clock);
    if (!peer.start()) {
        return kCannotListen;
    }
    return QCoreApplication::exec();
}

} // namespace tarvik
