// The answers the gateway monitor reads: any datagram from any sender, for any number of
// configured gateways. An answer marks at most the one slot it names, only when that slot is
// configured and the datagram came from where that slot's probe went, and only the code's and
// the slot's four characters are read.
//
// The first input byte chooses the configured count (also out of range), the second the
// sender; the rest is the datagram.
#include "FuzzCheck.h"
#include "core/EntryKeys.h"
#include "core/probe/ProbeProtocol.h"
#include "monitor/GateSocket.h"
#include "monitor/GatewayAnswers.h"
#include "monitor/GatewaySendCycle.h"
#include "support/MonitorRig.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QUdpSocket>
#include <algorithm>
#include <cstdint>
#include <memory>

using namespace tarvik;

namespace {

// Gateways 1 to 7 are probed at 127.0.0.1 to 127.0.0.7; the eighth has no usable address.
constexpr int kProbedSlots = 7;

struct World {
    test::MonitorRig rig;
    QUdpSocket peer;
    GateSocket socket;
    std::unique_ptr<GatewaySendCycle> cycle;
};
World* world = nullptr;

QHostAddress senderOf(std::uint8_t choice) {
    const quint32 address = (127u << 24) | (choice % 10u);
    // Half the senders in the IPv6 form a socket open to both families reports.
    if (choice & 0x10) {
        return QHostAddress(QStringLiteral("::ffff:") + QHostAddress(address).toString());
    }
    return QHostAddress(address);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    world = new World;
    FUZZ_CHECK(world->peer.bind(QHostAddress::LocalHost, 0));
    const QString port = QString::number(world->peer.localPort());
    for (int slot = 0; slot < kMaxEntries; ++slot) {
        world->rig.setMon(SlotKey(GatewayField::GateWayIP, slot),
                          slot < kProbedSlots ? QStringLiteral("127.0.0.%1").arg(slot + 1)
                                              : QStringLiteral("no address"));
        world->rig.setMon(SlotKey(GatewayField::GateWayPort, slot), port);
    }
    world->rig.state.intGateCount = kMaxEntries;
    world->cycle = std::make_unique<GatewaySendCycle>(world->rig.services(), world->socket);
    FUZZ_CHECK(world->cycle->run() == kMaxEntries);
    for (int slot = 0; slot < kMaxEntries; ++slot) {
        FUZZ_CHECK(world->cycle->probedAddress(slot).isNull() == (slot >= kProbedSlots));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const qint16 count = static_cast<qint16>(static_cast<std::int8_t>(data[0]) % 12);
    const QHostAddress sender = senderOf(data[1]);
    const QByteArray datagram(reinterpret_cast<const char*>(data) + 2,
                              static_cast<qsizetype>(size - 2));

    const GatewayAnswer answer = ReadAnswer(datagram);
    // Two characters read as a number stay within -9..99, whatever follows them.
    for (const qint16 field : {answer.code, answer.slotNumber}) {
        FUZZ_CHECK(field >= -9 && field <= 99);
    }
    const GatewayAnswer firstFour = ReadAnswer(datagram.left(4));
    FUZZ_CHECK(firstFour.code == answer.code && firstFour.slotNumber == answer.slotNumber);

    SharedState& state = world->rig.state;
    state.intGateCount = count;
    state.blnGateAnswered.fill(false);
    GatewayAnswers answers(world->rig.services(), *world->cycle);
    const bool evaluate = answers.take(datagram, sender);

    const int configured = std::clamp<int>(count, 0, kMaxEntries);
    bool fromGateway = false;
    for (int slot = 0; slot < configured; ++slot) {
        fromGateway = fromGateway ||
                      (slot < kProbedSlots && sender.isEqual(world->cycle->probedAddress(slot),
                                                             QHostAddress::TolerantConversion));
    }
    const int named = answer.slotNumber - 1;
    for (int slot = 0; slot < kMaxEntries; ++slot) {
        const bool marks =
            fromGateway && answer.code != kEvaluateNowCode && slot == named && slot < configured &&
            sender.isEqual(world->cycle->probedAddress(slot), QHostAddress::TolerantConversion);
        FUZZ_CHECK(state.blnGateAnswered[slot] == marks);
        (void)answers.roundTripMs(slot);
    }
    if (!fromGateway) {
        FUZZ_CHECK(!evaluate && answers.answerCount() == 0);
    } else if (answer.code == kEvaluateNowCode) {
        FUZZ_CHECK(evaluate);
    } else {
        // One answer reaches the threshold of three per gateway only when nothing is configured
        // to need more; a gateway is configured here, so it asks for nothing.
        FUZZ_CHECK(!evaluate && answers.answerCount() == 1);
    }
    return 0;
}
