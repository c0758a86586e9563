/*
 * Carries one ping through in a single call: the panel is emptied, the echo sent, and the one
 * EchoReply turned into both the panel's texts and the spoken sentence.
 */
#include "commands/ManualPing.h"

#include "core/AppTitle.h"
#include "core/Notices.h"
#include "core/ping/PingHost.h"
#include "ui/MonitorLayout.h"
#include "ui/Shell.h"

#include <QLabel>

namespace tarvik {

void ManualPing(const Services& services, const PingPanel& panel, PingSource source,
                const QString& address) {
    // Cleared ahead of the input test, so a refused address leaves an empty panel and not the last
    // ping's figures.
    for (QLabel* label : {panel.lblBytesSent, panel.lblBytesRecieved, panel.lblTimeMS,
                          panel.lblPingStatus, panel.lblPStats2}) {
        label->clear();
    }
    if (source == PingSource::Typed && !PassesPingInputTest(address)) {
        services.dialogs.message(QString::fromLatin1(kCantPingThat), DialogButtons::Ok,
                                 DialogIcon::None, ApplicationTitle());
        return;
    }
    panel.lblPingStatus->setText(PingingLine(address));
    EchoReply reply;
    PingHost({services.echo, services.sockets, services.dialogs}, address, reply);

    const PingPanelTexts texts = PanelTexts(reply);
    panel.lblBytesSent->setText(texts.bytesSent);
    panel.lblBytesRecieved->setText(texts.bytesRecieved);
    panel.lblTimeMS->setText(texts.timeMs);
    panel.lblPingStatus->setText(texts.status);
    const QString sentence = PingSentence(source, texts.success, address);
    // The sentence is spoken once either way; source and outcome decide only whether it comes
    // before or after the summary line.
    const bool speakFirst = SpeaksBeforeSummary(source, texts.success);
    if (speakFirst) {
        Speak(services, sentence);
    }
    panel.lblPStats2->setText(PingSummary(texts.success, address));
    if (!speakFirst) {
        Speak(services, sentence);
    }
}

} // namespace tarvik
