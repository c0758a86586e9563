#pragma once

#include "SpeakerOptions.h"
#include "Voice.h"

#include <memory>

namespace tarvik {

// The voice the sentences go through, and the one it falls back on, which it uses and which
// must outlive it.
struct ChosenVoice {
    std::unique_ptr<Voice> fallback;
    std::unique_ptr<Voice> voice;
};

// Sets up the voice the options ask for: the program to run, the WAV folder (made when
// missing) or the speech service, else espeak-ng. No voice, with the reason reported, when
// none can be had.
ChosenVoice ChooseVoice(const SpeakerOptions& options);

} // namespace tarvik
