#pragma once

#include "core/Services.h"

#include <QByteArray>
#include <QHostAddress>
#include <array>

namespace tarvik {

class GatewaySendCycle;

// What the monitor does with each datagram that arrives: an answer marks the slot it names,
// the code 4 asks for the evaluation, and three datagrams per configured gateway ask for it
// too. Only datagrams from an address a probe went to count at all.
class GatewayAnswers final {
public:
    // Datagrams per configured gateway that ask for the evaluation.
    static constexpr int kAnswersPerGateway = 3;

    GatewayAnswers(const Services& services, const GatewaySendCycle& sendCycle);

    // Takes one datagram; true when it asks for the evaluation.
    bool take(const QByteArray& data, const QHostAddress& sender);

    // Datagrams counted since the threshold was last reached.
    qint16 answerCount() const { return intAnswerCount_; }
    // From the last probe of a slot to its first answer.
    qint64 roundTripMs(int slot) const { return roundTripMs_[slot]; }

private:
    bool fromSlot(int slot, const QHostAddress& sender) const;
    bool fromAnyGateway(const QHostAddress& sender) const;
    int configuredSlots() const;

    Services services_;
    const GatewaySendCycle& sendCycle_;
    qint16 intAnswerCount_ = 0;
    std::array<qint64, kMaxEntries> roundTripMs_{};
};

} // namespace tarvik
