#include "core/platform/SystemBeeper.h"

#include <QApplication>
#include <canberra.h>

namespace tarvik {

SystemBeeper::~SystemBeeper() {
    if (context_ != nullptr) {
        ca_context_destroy(context_);
    }
}

// Connects to the sound server. Tried again at the next beep when it fails, so a sound
// server that starts later is still found.
bool SystemBeeper::open() {
    if (context_ != nullptr) {
        return true;
    }
    ca_context* context = nullptr;
    if (ca_context_create(&context) != CA_SUCCESS) {
        return false;
    }
    ca_context_change_props(context, CA_PROP_APPLICATION_NAME, "Tarvik", CA_PROP_APPLICATION_ID,
                            "tarvik", nullptr);
    if (ca_context_open(context) != CA_SUCCESS) {
        ca_context_destroy(context);
        return false;
    }
    context_ = context;
    return true;
}

void SystemBeeper::beep() {
    if (open() && ca_context_play(context_, 0, CA_PROP_EVENT_ID, "bell", CA_PROP_EVENT_DESCRIPTION,
                                  "Service alarm", nullptr) == CA_SUCCESS) {
        return;
    }
    QApplication::beep();
}

} // namespace tarvik
