#include "ui/platform/SystemBeeper.h"

#include <QApplication>
#include <canberra.h>

namespace tarvik {

SystemBeeper::~SystemBeeper() {
    if (context_ != nullptr) {
        ca_context_destroy(context_);
    }
}

// Where the bell cannot be played (no sound server or device, no bell in the sound theme)
// the library's sound drivers complain on standard error at every attempt, and a later attempt
// would fare no better: after a failure the display's bell is used for good.
bool SystemBeeper::open() {
    if (context_ != nullptr) {
        return true;
    }
    if (unavailable_) {
        return false;
    }
    ca_context* context = nullptr;
    if (ca_context_create(&context) != CA_SUCCESS) {
        unavailable_ = true;
        return false;
    }
    ca_context_change_props(context, CA_PROP_APPLICATION_NAME, "Tarvik", CA_PROP_APPLICATION_ID,
                            "tarvik", nullptr);
    if (ca_context_open(context) != CA_SUCCESS) {
        ca_context_destroy(context);
        unavailable_ = true;
        return false;
    }
    context_ = context;
    return true;
}

void SystemBeeper::giveUp() {
    ca_context_destroy(context_);
    context_ = nullptr;
    unavailable_ = true;
}

void SystemBeeper::beep() {
    if (open()) {
        if (ca_context_play(context_, 0, CA_PROP_EVENT_ID, "bell", CA_PROP_EVENT_DESCRIPTION,
                            "Service alarm", nullptr) == CA_SUCCESS) {
            return;
        }
        giveUp();
    }
    QApplication::beep();
}

} // namespace tarvik
