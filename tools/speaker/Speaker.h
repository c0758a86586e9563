#pragma once

#include "RequestWatch.h"
#include "SpeakerOptions.h"
#include "SpeechQueue.h"

namespace tarvik {

class Voice;

// The speaker at work: each request the settings file brings is reported and waits in the
// queue for the voice.
class Speaker final {
public:
    Speaker(Voice& voice, const QString& settingsFile);

    // Starts watching and says so. False, with the reason reported, when the settings cannot
    // be watched or read.
    bool start();

private:
    void requested(quint64 serial, quint64 missed, const QString& sentence);

    Voice& voice_;
    QString settingsFile_;
    SpeechQueue queue_;
    RequestWatch watch_;
};

// Sets up the voice the options ask for and the watch on the monitor's settings file, and runs
// until a signal stops it. Returns 1 at once when no voice can be had or the settings cannot
// be watched.
int RunSpeaker(const SpeakerOptions& options);

} // namespace tarvik
