/*
 * Holds the wording and small decisions of a manual ping, with no state and no input or output of
 * its own. The typed text is tested first, then the echo's reply becomes the panel's texts, and
 * their success flag selects the summary, the sentence and the moment of speaking.
 */
#include "core/ping/PingTexts.h"

#include "core/NumberText.h"
#include "core/ping/EchoStatusText.h"

namespace tarvik {

bool PassesPingInputTest(const QString& typed) {
    // Without a "." indexOf gives -1 and with a leading one 0, so both fail the second test.
    return LeadingNumber(typed) > 0.0 && typed.indexOf(u'.') >= 1;
}

QString PingingLine(const QString& address) {
    return QStringLiteral("Pinging ") + address +
           QStringLiteral("with 9 bytes of Data.................");
}

PingPanelTexts PanelTexts(const EchoReply& reply) {
    PingPanelTexts texts;
    // Must match the length of kEchoData.
    texts.bytesSent = QStringLiteral("9");
    texts.bytesRecieved = QString::number(reply.DataSize);
    texts.timeMs = QString::number(reply.RoundTripTime);
    texts.status = EchoStatusText(reply.Status);
    // "0 [ ip success ]" reads as 0, while "11010 [ ip req timed out ]" reads as 11010.
    texts.success = LeadingNumber(texts.status) == 0.0;
    return texts;
}

QString PingSummary(bool success, const QString& address) {
    return (success ? QStringLiteral("Successful ping to ") : QStringLiteral("Unable to ping ")) +
           address;
}

QString PingSentence(PingSource source, bool success, const QString& address) {
    const bool typed = source == PingSource::Typed;
    if (success) {
        return QStringLiteral("Pinged the server ") + address +
               (typed ? QStringLiteral(". The ping was successful")
                      : QStringLiteral(". The ping was Successful"));
    }
    return (typed ? QStringLiteral("Couldnt Ping the server ")
                  : QStringLiteral("Couldn't Ping the server ")) +
           address + QStringLiteral(". The ping was UnSuccessful");
}

bool SpeaksBeforeSummary(PingSource source, bool success) {
    // A stored ping that failed compares false with false, which gives true.
    return (source == PingSource::Typed) == success;
}

} // namespace tarvik
