/*
 * Resolves host names in the background and hands each result to a callback. A lookup waits in
 * pending_ under its own key until Qt's answer or its timer calls finish(), which removes the
 * entry; whichever comes second finds no entry and does nothing. Both arrive through the event
 * loop of the object's thread, so that loop must run.
 */
#include "core/probe/HostLookup.h"

#include <QHostInfo>
#include <QTimer>
#include <algorithm>

namespace tarvik {

// A lookup under way. pending_ holds it by pointer, so its address stays valid when the vector
// grows.
struct HostLookup::Pending {
    int key = 0;       // ours: a late answer to an abandoned lookup finds nothing under it
    int lookupId = -1; // Qt's, for the abort
    Done done;
    QTimer limit;
};

HostLookup::HostLookup(int limitMs, QObject* parent) : QObject(parent), limitMs_(limitMs) {}

HostLookup::~HostLookup() {
    abandonAll();
}

void HostLookup::lookup(const QString& name, Done done) {
    auto pending = std::make_unique<Pending>();
    const int key = ++lastKey_;
    pending->key = key;
    pending->done = std::move(done);
    Pending* raw = pending.get();
    pending_.push_back(std::move(pending));
    // The answer comes later through the event loop, so raw is still valid below.
    raw->lookupId = QHostInfo::lookupHost(name, this, [this, key](const QHostInfo& info) {
        std::optional<QHostAddress> found;
        const QList<QHostAddress> addresses = info.addresses();
        const auto ipv4 = std::find_if(addresses.begin(), addresses.end(), [](const auto& a) {
            return a.protocol() == QAbstractSocket::IPv4Protocol;
        });
        if (ipv4 != addresses.end()) {
            found = *ipv4;
        } else if (!addresses.isEmpty()) {
            found = addresses.first();
        }
        finish(key, found);
    });
    raw->limit.setSingleShot(true);
    connect(&raw->limit, &QTimer::timeout, this, [this, key, id = raw->lookupId] {
        QHostInfo::abortHostLookup(id);
        finish(key, std::nullopt);
    });
    raw->limit.start(limitMs_);
}

void HostLookup::finish(int key, std::optional<QHostAddress> address) {
    const auto it = std::find_if(pending_.begin(), pending_.end(),
                                 [key](const auto& pending) { return pending->key == key; });
    if (it == pending_.end()) {
        return;
    }
    // Taken out of pending_ before the callback runs, because the callback may start a lookup or
    // abandon them all and so change the vector.
    std::unique_ptr<Pending> done = std::move(*it);
    pending_.erase(it);
    done->limit.stop();
    done->done(address);
}

void HostLookup::abandonAll() {
    for (const auto& pending : pending_) {
        QHostInfo::abortHostLookup(pending->lookupId);
    }
    // Destroys the timers and callbacks too, so an answer already on its way finds no key.
    pending_.clear();
}

} // namespace tarvik
