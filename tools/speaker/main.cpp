/*
 * Parses the command line, then either exits early or runs the speaker; both paths supply the exit
 * code.
 */
#include "Speaker.h"
#include "SpeakerOptions.h"

#include <QCoreApplication>

int main(int argc, char* argv[]) {
    // Built first because arguments() needs a live application object.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(tarvik::kSpeakerName);
    const auto options = tarvik::ParseSpeakerArguments(QCoreApplication::arguments());
    if (const auto* exit = std::get_if<tarvik::CommandLineExit>(&options)) {
        return tarvik::Finish(*exit, tarvik::kSpeakerName);
    }
    return tarvik::RunSpeaker(std::get<tarvik::SpeakerOptions>(options));
}
