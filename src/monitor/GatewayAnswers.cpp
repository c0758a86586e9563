#include "monitor/GatewayAnswers.h"

#include "core/NumberText.h"
#include "core/probe/ProbeProtocol.h"
#include "monitor/GatewaySendCycle.h"

#include <algorithm>

namespace tarvik {

GatewayAnswers::GatewayAnswers(const Services& services, const GatewaySendCycle& sendCycle)
    : services_(services), sendCycle_(sendCycle) {}

int GatewayAnswers::configuredSlots() const {
    return std::clamp<int>(services_.state.intGateCount, 0, kMaxEntries);
}

bool GatewayAnswers::fromSlot(int slot, const QHostAddress& sender) const {
    const QHostAddress& probed = sendCycle_.probedAddress(slot);
    // A socket open to both address families reports IPv4 senders in their IPv6 form.
    return !probed.isNull() && probed.isEqual(sender, QHostAddress::TolerantConversion);
}

bool GatewayAnswers::fromAnyGateway(const QHostAddress& sender) const {
    for (int slot = 0; slot < configuredSlots(); ++slot) {
        if (fromSlot(slot, sender)) {
            return true;
        }
    }
    return false;
}

// Anything from elsewhere is dropped unseen: it could otherwise hold a dead gateway up or
// trigger evaluations at will.
bool GatewayAnswers::take(const QByteArray& data, const QHostAddress& sender) {
    if (!fromAnyGateway(sender)) {
        return false;
    }
    bool evaluate = false;
    const GatewayAnswer answer = ReadAnswer(data);
    if (answer.code == kEvaluateNowCode) {
        evaluate = true;
    } else {
        const int slot = answer.slotNumber - 1;
        if (slot >= 0 && slot < configuredSlots() && fromSlot(slot, sender)) {
            bool& answered = services_.state.blnGateAnswered[slot];
            if (!answered) {
                roundTripMs_[slot] = services_.clock.steadyMs() - sendCycle_.sentAtMs(slot);
            }
            answered = true;
        }
    }
    ++intAnswerCount_;
    // Reaching or passing the threshold counts the same: after a removal the count may
    // already stand above the new one.
    const int threshold = kAnswersPerGateway * configuredSlots();
    if (threshold > 0 && intAnswerCount_ >= threshold) {
        evaluate = true;
        intAnswerCount_ = 0;
    }
    return evaluate;
}

} // namespace tarvik
