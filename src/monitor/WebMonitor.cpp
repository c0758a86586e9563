#include "monitor/WebMonitor.h"

#include "core/DateTimeText.h"
#include "core/EntryKeys.h"
#include "core/EventLoop.h"
#include "core/MonSettings.h"
#include "core/Notices.h"
#include "core/NumberText.h"
#include "core/Timers.h"
#include "monitor/Outage.h"

namespace tarvik {
namespace {
const OutageFields kWebOutage{ServerField::MName, ServerField::LFail, ServerField::DownSince};

// A fetch of url: up when it brings back any content. Errors (no response, a refused
// connection, an unusable URL) count as no content. Yields to the event loop before and after
// the fetch. Returns what the fetch brought back.
FetchResult CheckUrl(HttpFetcher& http, const QString& url, CheckOutcome& outcome) {
    YieldToEventLoop();
    const FetchResult result = http.fetch(url);
    YieldToEventLoop();
    outcome.up = result.ok && !result.content.isEmpty();
    outcome.responseMs = result.ok ? result.totalMs : -1;
    if (!result.ok) {
        outcome.reason = result.error;
    } else if (!outcome.up) {
        outcome.reason = QStringLiteral("HTTP %1 with no content").arg(result.status);
    }
    return result;
}
} // namespace

WebMonitor::WebMonitor(Services services, QObject* parent)
    : QObject(parent), services_(services),
      confirmation_(services.store, Setting::ServerFailuresBeforeAlarm,
                    SettingsProblemReport(services)),
      certificates_(services), alarm_(services.beeper, QStringLiteral("tmrAlert")),
      handling_(services, EntryKind::Server, alarm_) {
    setObjectName(QStringLiteral("webMonitor"));
    alarm_.setParent(this);
    handling_.setParent(this);
    DeclareTimer(tmrMon_, QStringLiteral("tmrMon"), kCheckIntervalMs);
    tmrMon_.setParent(this);
    connect(&tmrMon_, &QTimer::timeout, this, &WebMonitor::checkRound);
    connect(&handling_, &AlarmHandling::quietEnded, this, &WebMonitor::quietEnded);
}

// Quiet hours held back the alarm of a server that still fails: it sounds now, as it would
// have at the failure.
void WebMonitor::quietEnded(int slot) {
    if (!services_.state.blnRebootPending[slot]) {
        alarm_.request(slot);
    }
    Speak(services_, WarnOfFailure(services_, kWebOutage, slot));
}

void WebMonitor::start() {
    stopped_ = false;
    tmrMon_.start();
}

void WebMonitor::stop() {
    stopped_ = true;
    DisableTimer(tmrMon_);
    alarm_.silence();
}

// The bound is taken once, at the start. Entries may be edited or removed while a fetch
// waits: a slot that a removal has vacated is not checked, and an outcome is stored only
// when the slot still holds the URL that was fetched; otherwise the slot waits for the next
// round.
void WebMonitor::checkRound() {
    if (running_) {
        return;
    }
    running_ = true;
    SettingsStore& store = services_.store;
    CheckRound round;
    const int last = LastSlot(GetMonSetting(store, MonKey::NoOfServers));
    for (int slot = 0; slot <= last; ++slot) {
        if (slot > LastSlot(GetMonSetting(store, MonKey::NoOfServers))) {
            break;
        }
        if (handling_.paused(slot)) {
            continue;
        }
        const QString urlKey = SlotKey(ServerField::URL, slot);
        const QString url = GetMonSetting(store, urlKey);
        CheckOutcome outcome;
        outcome.slot = slot;
        outcome.target = url;
        const FetchResult fetched = CheckUrl(services_.http, url, outcome);
        if (stopped_) {
            break;
        }
        if (GetMonSetting(store, urlKey) != url) {
            continue;
        }
        outcome.name = GetMonSetting(store, SlotKey(ServerField::MName, slot));
        outcome.at = services_.clock.now();
        {
            // What a check records, in one replacement of the settings file.
            const SettingsBatch batch(store);
            if (outcome.up) {
                confirmation_.succeeded(slot);
                succeeded(slot);
            } else if (confirmation_.failed(slot, url, outcome.at)) {
                failed(slot, url);
            } else {
                failedUnreported(slot);
            }
            certificates_.checked(slot, url, fetched);
        }
        handling_.describe(outcome);
        round.push_back(std::move(outcome));
    }
    running_ = false;
    if (!round.empty()) {
        Q_EMIT roundChecked(round);
    }
}

void WebMonitor::succeeded(int slot) {
    SettingsStore& store = services_.store;
    const QString lfailKey = SlotKey(ServerField::LFail, slot);
    if (!GetMonSetting(store, lfailKey).contains(u'/')) {
        SaveMonSetting(store, lfailKey, QStringLiteral("None"));
    }
    EndOutage(services_, kWebOutage, slot);
    handling_.recovered(slot);
    SaveMonSetting(store, SlotKey(ServerField::Lcheck, slot), DateTimeText(services_.clock.now()));
    services_.state.blnRebootPending[slot] = false;
}

// While a reboot of the server is pending, its failures are still recorded and spoken but
// schedule no new burst of beeps. An acknowledged failure is recorded and logged, nothing more.
void WebMonitor::failed(int slot, const QString& url) {
    Q_EMIT slotFailed(slot);
    const bool alarming = handling_.mayAlarm(slot);
    if (!services_.state.blnRebootPending[slot]) {
        if (alarming) {
            alarm_.request(slot);
        }
        WriteLog(services_, QStringLiteral("Failed test for ") + url);
    } else {
        WriteLog(services_,
                 QStringLiteral("Failed test for ") + url + QStringLiteral("[REBOOTING]"));
        alarm_.holdOff();
    }
    const QString sentence = RecordFailure(services_, kWebOutage, slot, ServerField::Lcheck,
                                           confirmation_.earlierStart(slot), alarming);
    if (alarming) {
        Speak(services_, sentence);
    }
}

// A failure short of the failures before alarm: the check is stored as made, nothing more.
void WebMonitor::failedUnreported(int slot) {
    SaveMonSetting(services_.store, SlotKey(ServerField::Lcheck, slot),
                   DateTimeText(services_.clock.now()));
}

} // namespace tarvik
