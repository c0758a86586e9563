#pragma once

#include "CommandLine.h"

#include <QString>
#include <QStringList>
#include <variant>

namespace tarvik {

inline const QString kSpeakerName = QStringLiteral("tarvik-speaker");

// How the speaker says its sentences, as the command line asks.
struct SpeakerOptions {
    enum class Way { Speech, Command, Wav };
    Way way = Way::Speech;
    QString program;     // with Command: the program as given
    QStringList leading; // with Command: its arguments before the sentence
    QString folder;      // with Wav: the folder as given
};

// Reads the command line (the program's own name first): the options to run with, or the help
// or a usage error.
std::variant<SpeakerOptions, CommandLineExit> ParseSpeakerArguments(const QStringList& arguments);

} // namespace tarvik
