#include "gateway/GatewayAnswers.h"

#include "core/NumberText.h"
#include "core/Timers.h"
#include "core/probe/ProbeProtocol.h"
#include "gateway/GatewayMonitor.h"

#include <algorithm>

namespace tarvik {

GatewayAnswers::GatewayAnswers(GatewayMonitor& monitor) : monitor_(monitor) {}

int GatewayAnswers::configuredSlots() const {
    return std::clamp<int>(monitor_.services().state.intGateCount, 0, kMaxEntries);
}

bool GatewayAnswers::fromSlot(int slot, const QHostAddress& sender) const {
    const QHostAddress& probed = monitor_.sendCycle().probedAddress(slot);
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
void GatewayAnswers::DataArrival(const QByteArray& data, const QHostAddress& sender) {
    if (!fromAnyGateway(sender)) {
        return;
    }
    const GatewayAnswer answer = ReadAnswer(data);
    if (answer.code == kEvaluateNowCode) {
        EnableTimer(monitor_.tmrDealWithResponseCodes());
    } else {
        const int slot = answer.slotNumber - 1;
        if (slot >= 0 && slot < configuredSlots() && fromSlot(slot, sender)) {
            monitor_.services().state.blnGateAnswered[slot] = true;
        }
    }
    ++intAnswerCount_;
    // Reaching or passing the threshold counts the same: after a removal the count may
    // already stand above the new one.
    const int threshold = kAnswersPerGateway * configuredSlots();
    if (threshold > 0 && intAnswerCount_ >= threshold) {
        EnableTimer(monitor_.tmrDealWithResponseCodes());
        intAnswerCount_ = 0;
    }
}

} // namespace tarvik
