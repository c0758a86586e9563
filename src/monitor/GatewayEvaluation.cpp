/*
 * Turns the answered flags of the last probe round into findings, one for each configured gateway
 * that is not paused. An answer ends the failure run, the stored outage and the handling of the
 * failure; silence first has to pass the confirmation count before it is logged and stored.
 * Whether a reported failure may also alarm is decided separately, and only alarming ones lead
 * towards the spoken warning.
 */
#include "monitor/GatewayEvaluation.h"

#include "core/EntryKeys.h"
#include "core/MonSettings.h"
#include "core/Notices.h"
#include "core/NumberText.h"
#include "monitor/GatewaySendCycle.h"
#include "monitor/Outage.h"

#include <algorithm>

namespace tarvik {
namespace {
const OutageFields kGatewayOutage{GatewayField::GateWayName, GatewayField::LGateFail,
                                  GatewayField::GateDownSince};
} // namespace

GatewayEvaluation::GatewayEvaluation(const Services& services, const GatewaySendCycle& sendCycle,
                                     AlarmHandling& handling)
    : services_(services), sendCycle_(sendCycle), handling_(handling),
      confirmation_(services.store, Setting::GateWayFailuresBeforeAlarm,
                    SettingsProblemReport(services)) {}

std::vector<GatewayFinding> GatewayEvaluation::run() {
    std::vector<GatewayFinding> findings;
    const int round = sendCycle_.round();
    // Both numbers start at 0, so a request before the first round finds nothing either.
    if (round == evaluatedRound_) {
        return findings;
    }
    evaluatedRound_ = round;
    const int count = std::clamp<int>(services_.state.intGateCount, 0, kMaxEntries);
    for (int slot = 0; slot < count; ++slot) {
        if (handling_.paused(slot)) {
            continue;
        }
        const bool up = services_.state.blnGateAnswered[slot];
        bool reported = false;
        bool alarming = false;
        if (up) {
            confirmation_.succeeded(slot);
            EndOutage(services_, kGatewayOutage, slot);
            handling_.recovered(slot);
        } else {
            // The target is read afresh from the store, so an edited address starts a new failure
            // run instead of inheriting the old count.
            const QString target =
                GetMonSetting(services_.store, SlotKey(FieldsOf(EntryKind::Gateway).target, slot));
            reported = confirmation_.failed(slot, target, services_.clock.now());
            if (reported) {
                alarming = handling_.mayAlarm(slot);
                failed(slot, alarming);
            }
        }
        findings.push_back({slot, up, reported, alarming});
    }
    return findings;
}

void GatewayEvaluation::warnAfterQuietHours(int slot) {
    WarnOfFailure(services_, kGatewayOutage, slot);
}

void GatewayEvaluation::failed(int slot, bool alarming) {
    WriteLog(services_,
             QStringLiteral("Service Failed Test ") +
                 GetMonSetting(services_.store, SlotKey(GatewayField::GateWayName, slot)));
    // The log line above is written for acknowledged failures too; only the notification and the
    // spoken count depend on alarming.
    const QString sentence = RecordFailure(services_, kGatewayOutage, slot, {},
                                           confirmation_.earlierStart(slot), alarming);
    if (!alarming) {
        return;
    }
    ++intSpeakCount_;
    // Two gateways alarming in each round reach 70 in the 35th round; the sentence spoken is that
    // of the gateway which brought the count there.
    if (intSpeakCount_ == kFindingsPerWarning) {
        Speak(services_, sentence);
        intSpeakCount_ = 0;
    }
}

} // namespace tarvik
