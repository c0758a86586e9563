#pragma once

#include <QByteArray>
#include <QHostAddress>

namespace tarvik {

class FrmGateWay;
class Program;

// What the gateway window does with each datagram that arrives: an answer marks the slot it
// names, the code 4 asks for the evaluation, and three datagrams per configured gateway ask
// for it too. Only datagrams from an address a probe went to count at all.
class GatewayAnswers final {
public:
    GatewayAnswers(Program& program, FrmGateWay& window);

    void DataArrival(const QByteArray& data, const QHostAddress& sender);

    // Datagrams counted since the threshold was last reached.
    qint16 answerCount() const { return intAnswerCount_; }

private:
    bool fromSlot(int slot, const QHostAddress& sender) const;
    bool fromAnyGateway(const QHostAddress& sender) const;
    int configuredSlots() const;

    Program& program_;
    FrmGateWay& window_;
    qint16 intAnswerCount_ = 0;
};

} // namespace tarvik
