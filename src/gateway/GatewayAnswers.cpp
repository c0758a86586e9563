#include "gateway/GatewayAnswers.h"

#include "core/Program.h"
#include "core/Timers.h"
#include "gateway/FrmGateWay.h"
#include "gateway/ProbeProtocol.h"

#include <algorithm>

namespace tarvik {

GatewayAnswers::GatewayAnswers(Program& program, FrmGateWay& window)
    : program_(program), window_(window) {}

int GatewayAnswers::configuredSlots() const {
    return std::clamp<int>(program_.intGateCount, 0, 8);
}

bool GatewayAnswers::fromSlot(int slot, const QHostAddress& sender) const {
    const QHostAddress& probed = window_.sendCycle().probedAddress(slot);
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
        EnableTimer(window_.tmrDealWithResponseCodes);
    } else {
        const int slot = answer.slotNumber - 1;
        if (slot >= 0 && slot < configuredSlots() && fromSlot(slot, sender)) {
            program_.blnGateAnswered[slot] = true;
        }
    }
    ++intAnswerCount_;
    // Reaching or passing the threshold counts the same: after a removal the count may
    // already stand above the new one.
    const int threshold = 3 * configuredSlots();
    if (threshold > 0 && intAnswerCount_ >= threshold) {
        EnableTimer(window_.tmrDealWithResponseCodes);
        intAnswerCount_ = 0;
    }
}

} // namespace tarvik
