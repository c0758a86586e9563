/*
 * Parses the command line once the application object exists, then ends at once with the parser's
 * exit or runs the peer with the completed options.
 */
#include "PeerCommandLine.h"
#include "PeerRun.h"

#include <QCoreApplication>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(tarvik::kPeerName);
    const auto arguments = tarvik::ParsePeerArguments(QCoreApplication::arguments());
    if (const auto* exit = std::get_if<tarvik::CommandLineExit>(&arguments)) {
        return tarvik::Finish(*exit, tarvik::kPeerName);
    }
    return tarvik::RunPeer(tarvik::CompleteOptions(std::get<tarvik::PeerArguments>(arguments)));
}
