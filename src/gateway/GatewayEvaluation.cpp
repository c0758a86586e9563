/*
 * Turns the answered flags of a finished probe round into up or failed findings. The send cycle
 * clears a slot's flag when it probes it, an arriving answer sets it, and run() reads it here.
 * Findings go out as the monitor's signals, and failures also feed the alarm, the log and the
 * speech counter.
 */
#include "gateway/GatewayEvaluation.h"

#include "core/EntryKeys.h"
#include "core/MonSettings.h"
#include "core/Notices.h"
#include "core/NumberText.h"
#include "core/Outage.h"
#include "core/Timers.h"
#include "gateway/GatewayMonitor.h"

#include <algorithm>

namespace tarvik {
namespace {
const OutageFields kGatewayOutage{GatewayField::GateWayName, GatewayField::LGateFail,
                                  GatewayField::GateDownSince};
} // namespace

GatewayEvaluation::GatewayEvaluation(GatewayMonitor& monitor) : monitor_(monitor) {}

void GatewayEvaluation::run() {
    const int round = monitor_.sendCycle().round();
    if (round != evaluatedRound_) {
        evaluatedRound_ = round;
        const Services& services = monitor_.services();
        const int count = std::clamp<int>(services.state.intGateCount, 0, kMaxEntries);
        for (int slot = 0; slot < count; ++slot) {
            // An answer that arrives after this look changes nothing: the slot's next probe clears
            // the flag again.
            if (services.state.blnGateAnswered[slot]) {
                up(slot);
            } else {
                failed(slot);
            }
        }
    }
    DisableTimer(monitor_.tmrDealWithResponseCodes());
}

// During the grace period an answering gateway also stops the alarm, whichever gateway
// started it.
void GatewayEvaluation::up(int slot) {
    EndOutage(monitor_.services(), kGatewayOutage, slot);
    Q_EMIT monitor_.slotUp(slot);
    if (!monitor_.blnAllowAlarm()) {
        monitor_.alarm().silence();
    }
}

void GatewayEvaluation::failed(int slot) {
    const Services& services = monitor_.services();
    Q_EMIT monitor_.slotFailed(slot);
    monitor_.alarm().request();
    WriteLog(services, QStringLiteral("Service Failed Test ") +
                           GetMonSetting(services.store, SlotKey(GatewayField::GateWayName, slot)));
    const QString sentence = RecordFailure(services, kGatewayOutage, slot);
    // The counter is shared by all slots: two dead gateways add two a round and reach 70 in the
    // 35th. The sentence spoken is that of the gateway whose finding completes the count.
    ++intSpeakCount_;
    if (intSpeakCount_ == kFindingsPerWarning) {
        Speak(services, sentence);
        intSpeakCount_ = 0;
    }
}

} // namespace tarvik
