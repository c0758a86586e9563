#pragma once

#include "CommandLine.h"
#include "PeerOptions.h"

#include <QStringList>
#include <optional>
#include <variant>

namespace tarvik {

inline const QString kPeerName = QStringLiteral("tarvik-gateway-peer");

// What the command line says. The seeds it does not give come from the settings, and the
// replay record's place from the environment, when the peer is set up.
struct PeerArguments {
    PeerOptions options;
    std::optional<qint16> seed1;
    std::optional<qint16> seed2;
};

// Reads the command line (the program's own name first): the options to run with, or the help
// or a usage error.
std::variant<PeerArguments, CommandLineExit> ParsePeerArguments(const QStringList& arguments);

} // namespace tarvik
