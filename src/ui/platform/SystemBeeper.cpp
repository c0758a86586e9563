#include "ui/platform/SystemBeeper.h"

#include <QApplication>
#include <alsa/error.h>
#include <atomic>
#include <canberra.h>
#include <cstdio>

namespace tarvik {
namespace {

std::atomic<bool> soundDeviceMissing{false};

// The sound library's ALSA driver reports a missing device in eight lines or so at every
// attempt; this process says it once, in its own words, instead. Called from the sound
// library's threads too.
void OnAlsaError(const char*, int, const char*, int, const char*, ...) {
    soundDeviceMissing = true;
}

} // namespace

SystemBeeper::~SystemBeeper() {
    if (context_ != nullptr) {
        ca_context_destroy(context_);
    }
}

// Where the bell cannot be played (no sound server or device, no bell in the sound theme) a
// later attempt would fare no better: after a failure the display's bell is used for good.
bool SystemBeeper::open() {
    if (context_ != nullptr) {
        return true;
    }
    if (unavailable_) {
        return false;
    }
    snd_lib_error_set_handler(&OnAlsaError);
    ca_context* context = nullptr;
    int result = ca_context_create(&context);
    if (result != CA_SUCCESS) {
        giveUp(result);
        return false;
    }
    ca_context_change_props(context, CA_PROP_APPLICATION_NAME, "Tarvik", CA_PROP_APPLICATION_ID,
                            "tarvik", nullptr);
    result = ca_context_open(context);
    if (result != CA_SUCCESS) {
        ca_context_destroy(context);
        giveUp(result);
        return false;
    }
    context_ = context;
    return true;
}

void SystemBeeper::giveUp(int error) {
    if (context_ != nullptr) {
        ca_context_destroy(context_);
        context_ = nullptr;
    }
    unavailable_ = true;
    if (soundDeviceMissing) {
        std::fprintf(stderr,
                     "tarvik: no sound device; the alarm bell falls back to the display's bell\n");
    } else {
        std::fprintf(stderr,
                     "tarvik: the alarm sound cannot be played (%s); the alarm bell falls back to "
                     "the display's bell\n",
                     ca_strerror(error));
    }
}

void SystemBeeper::beep() {
    if (open()) {
        const int result = ca_context_play(context_, 0, CA_PROP_EVENT_ID, "bell",
                                           CA_PROP_EVENT_DESCRIPTION, "Service alarm", nullptr);
        if (result == CA_SUCCESS) {
            return;
        }
        giveUp(result);
    }
    QApplication::beep();
}

} // namespace tarvik
