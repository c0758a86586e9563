#include "gateway/GatewayEvaluation.h"

#include "core/DateTimeText.h"
#include "core/DurationText.h"
#include "core/EntryKeys.h"
#include "core/MonSettings.h"
#include "core/Notices.h"
#include "core/Program.h"
#include "core/Timers.h"
#include "gateway/FrmGateWay.h"
#include "ui/WindowStyle.h"

#include <QLabel>
#include <algorithm>

namespace tarvik {
namespace {
constexpr qint16 kFindingsPerWarning = 70;
}

GatewayEvaluation::GatewayEvaluation(Program& program, FrmGateWay& window)
    : program_(program), window_(window) {}

void GatewayEvaluation::catchUp() {
    if (roundWaiting_ && !window_.tmrDealWithResponseCodes.isActive()) {
        run();
    }
}

void GatewayEvaluation::run() {
    roundWaiting_ = false;
    const int count = std::clamp<int>(program_.intGateCount, 0, 8);
    for (int slot = 0; slot < count; ++slot) {
        if (program_.blnGateAnswered[slot]) {
            up(slot);
        } else {
            failed(slot);
        }
    }
    DisableTimer(window_.tmrDealWithResponseCodes);
}

// During the grace period an answering gateway also stops the alarm, whichever gateway
// started it.
void GatewayEvaluation::up(int slot) {
    SaveMonSetting(program_.store(), SlotKey(GatewayField::GateDownSince, slot), QString());
    SetBackground(*window_.lblGateWay[slot], kLabelBlack);
    if (!window_.blnAllowAlarm) {
        window_.alarm().silence();
    }
}

void GatewayEvaluation::failed(int slot) {
    SettingsStore& store = program_.store();
    const QString name = GetMonSetting(store, SlotKey(GatewayField::GateWayName, slot));
    SetBackground(*window_.lblGateWay[slot], kFailedRed);
    EnableTimer(window_.tmrAlert2[0]);
    WriteLog(program_, QStringLiteral("Service Failed Test ") + name);
    const QString now = DateTimeText(program_.clock().now());
    const QString failKey = SlotKey(GatewayField::LGateFail, slot);
    SaveMonSetting(store, failKey, now);
    // The first failure of an outage marks its start. A stored start that is not a time
    // (only this program writes it, so it is damaged) is replaced as if it were empty.
    const QString downKey = SlotKey(GatewayField::GateDownSince, slot);
    if (!ParseDateTimeText(GetMonSetting(store, downKey))) {
        SaveMonSetting(store, downKey, now);
    }
    ++intSpeakCount;
    const QString sentence = WarningSentence(name, GetMonSetting(store, failKey),
                                             GetMonSetting(store, downKey), program_.clock().now());
    if (intSpeakCount == kFindingsPerWarning) {
        Speak(program_, sentence);
        intSpeakCount = 0;
    }
}

} // namespace tarvik
