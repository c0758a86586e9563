#include "core/Notices.h"

#include "core/EntryKeys.h"
#include "core/Program.h"
#include "ui/frmPopups.h"

namespace tarvik {

void Speak(Program& program, const QString& sentence) {
    if (program.popups().mnuSpeak->isChecked()) {
        program.store().setValue(kApplication, kSpeechSection, kSayThisKey, sentence);
    }
}

void WriteLog(Program& program, const QString& event) {
    program.eventLog().write(event);
}

} // namespace tarvik
