/*
 * Ties the monitors to the metrics server. Each finished round is written into the shared state
 * and then matched with the stored entries; alarm changes go straight to the state, and changes in
 * alarm handling only repeat the matching. The server's thread reads that state and asks for
 * uptimes on its own, so nothing here waits for a request.
 */
#include "metrics/MetricsEndpoint.h"

#include "core/EntryKeys.h"
#include "core/MonSettings.h"
#include "monitor/EntryList.h"
#include "monitor/GatewayMonitor.h"
#include "monitor/WebMonitor.h"

namespace tarvik {

MetricsEndpoint::MetricsEndpoint(SettingsStore& store, WebMonitor& web, GatewayMonitor& gateways,
                                 const QString& historyFile, QObject* parent)
    : QObject(parent), store_(store), history_(historyFile), uptime_(history_),
      server_(state_, uptime_.lookup()) {
    // A removal may move entries while a round runs: what the round found is matched with the
    // list afterwards, which drops what no longer stands in its slot and marks the new
    // entries' acknowledgement and pause.
    connect(&web, &WebMonitor::roundChecked, this, [this](const CheckRound& round) {
        // The order matters: matching first would let the round put back entries that were just
        // dropped.
        state_.takeRound(round);
        keepStored(EntryKind::Server);
    });
    connect(&gateways, &GatewayMonitor::roundChecked, this, [this](const CheckRound& round) {
        state_.takeRound(round);
        keepStored(EntryKind::Gateway);
    });
    // Acknowledging or pausing shows at once instead of after the next round.
    connect(&web.handling(), &AlarmHandling::handlingChanged, this,
            [this] { keepStored(EntryKind::Server); });
    connect(&gateways.handling(), &AlarmHandling::handlingChanged, this,
            [this] { keepStored(EntryKind::Gateway); });
    connect(&web.alarm(), &Alarm::soundingChanged, this,
            [this](bool sounding) { state_.setAlarm(EntryKind::Server, sounding); });
    connect(&gateways.alarm(), &Alarm::soundingChanged, this,
            [this](bool sounding) { state_.setAlarm(EntryKind::Gateway, sounding); });
}

MetricsEndpoint::~MetricsEndpoint() {
    // Ends the server's thread while the state, the history and the uptime figures it reads still
    // exist.
    server_.stop();
}

QString MetricsEndpoint::start(const MetricsConfig& config) {
    return server_.start(config);
}

MetricsConfig MetricsEndpoint::storedConfig() const {
    return {GetMonSetting(store_, MonKey::MetricsListen),
            GetMonSetting(store_, MonKey::MetricsToken)};
}

void MetricsEndpoint::entriesChanged() {
    keepStored(EntryKind::Server);
    keepStored(EntryKind::Gateway);
}

void MetricsEndpoint::keepStored(EntryKind kind) {
    const EntryList entries(store_, kind);
    std::vector<StoredEntry> configured;
    // Every slot up to the last is pushed, since keepEntries uses the slot as the index into this
    // list. With no slots the list stays empty and all entries of this kind are dropped.
    for (int slot = 0, last = entries.lastSlot(); slot <= last; ++slot) {
        configured.push_back({entries.name(slot), entries.value(slot, entries.fields().target),
                              !entries.value(slot, entries.fields().ackSince).isEmpty(),
                              entries.paused(slot)});
    }
    state_.keepEntries(kind, configured);
}

} // namespace tarvik
