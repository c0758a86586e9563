#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarvik {

// Looks host names up without blocking the thread that asks: the system's resolver runs on
// Qt's lookup threads, and each lookup is given up after a time limit, so a resolver that
// never answers costs a missed probe, not a frozen program.
class HostLookup final : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(std::optional<QHostAddress>)>;

    static constexpr int kDefaultLimitMs = 5000;

    explicit HostLookup(int limitMs = kDefaultLimitMs, QObject* parent = nullptr);
    ~HostLookup() override;

    // Calls done exactly once, later, on this thread: with the first IPv4 address of the
    // name (else its first address), or with nothing when the name is not found in time.
    void lookup(const QString& name, Done done);
    // Forgets every lookup under way; their callbacks never run.
    void abandonAll();

private:
    struct Pending;
    void finish(int key, std::optional<QHostAddress> address);

    int limitMs_;
    int lastKey_ = 0;
    std::vector<std::unique_ptr<Pending>> pending_;
};

} // namespace tarvik
