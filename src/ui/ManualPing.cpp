#include "ui/ManualPing.h"

#include "core/AppTitle.h"
#include "core/Notices.h"
#include "core/ping/PingHost.h"

#include <QLabel>

namespace tarvik {

ManualPing::ManualPing(const Services& services, QObject* parent)
    : QObject(parent), services_(services) {
    echoThread_.setMaxThreadCount(1);
}

ManualPing::~ManualPing() {
    // The echo works on the program's echo service, which outlives the windows; the answer
    // it posts to this object is discarded with it.
    echoThread_.waitForDone();
    if (running_) {
        // The program is ending: the socket library is balanced without a word.
        services_.sockets.cleanup();
    }
}

PingServices ManualPing::pingServices() const {
    return {services_.echo, services_.sockets, services_.dialogs};
}

void ManualPing::start(PingSource source, const QString& address) {
    if (running_) {
        return;
    }
    for (QLabel* label : {panel_.lblBytesSent, panel_.lblBytesRecieved, panel_.lblTimeMS,
                          panel_.lblPingStatus, panel_.lblPStats2}) {
        label->clear();
    }
    if (source == PingSource::Typed && !PassesPingInputTest(address)) {
        services_.dialogs.message(QString::fromLatin1(kCantPingThat), DialogButtons::Ok,
                                  DialogIcon::None, ApplicationTitle());
        return;
    }
    running_ = true;
    dropped_ = false;
    source_ = source;
    address_ = address;
    panel_.lblPingStatus->setText(PingingLine(address));
    const qint32 pinged = BeginPing(pingServices(), address);
    // The worker touches nothing but the echo service and its own copy of the reply.
    IcmpEcho& echo = services_.echo;
    echoThread_.start([this, &echo, pinged] {
        EchoReply reply;
        const int replies = SendPingEcho(echo, pinged, reply);
        QMetaObject::invokeMethod(
            this, [this, replies, reply] { echoAnswered(replies, reply); }, Qt::QueuedConnection);
    });
}

void ManualPing::echoAnswered(int replies, const EchoReply& reply) {
    EndPing(pingServices(), replies, reply);
    running_ = false;
    if (dropped_) {
        Q_EMIT finished();
        return;
    }
    const PingPanelTexts texts = PanelTexts(reply);
    panel_.lblBytesSent->setText(texts.bytesSent);
    panel_.lblBytesRecieved->setText(texts.bytesRecieved);
    panel_.lblTimeMS->setText(texts.timeMs);
    panel_.lblPingStatus->setText(texts.status);
    const QString sentence = PingSentence(source_, texts.success, address_);
    const bool speakFirst = SpeaksBeforeSummary(source_, texts.success);
    if (speakFirst) {
        Speak(services_, sentence);
    }
    panel_.lblPStats2->setText(PingSummary(texts.success, address_));
    if (!speakFirst) {
        Speak(services_, sentence);
    }
    Q_EMIT finished();
}

} // namespace tarvik
