#include "core/Notices.h"

#include "core/EntryKeys.h"
#include "core/Services.h"

namespace tarvik {

void Speak(const Services& services, const QString& sentence) {
    if (services.state.speechOn) {
        services.store.setValue(kApplication, kSpeechSection, kSayThisKey, sentence);
    }
}

void WriteLog(const Services& services, const QString& event) {
    services.log.write(event);
}

} // namespace tarvik
