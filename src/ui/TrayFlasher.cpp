/*
 * Alternates the tray icon between two pictures, keeping the time of each alarm's last switch so
 * that one alarm's tick can give way to the other's.
 */
#include "ui/TrayFlasher.h"

#include "ui/platform/TrayIcon.h"

#include <QElapsedTimer>
#include <memory>

namespace tarvik {
namespace {

TrayFlasher::MonotonicMs steadyClock() {
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    return [timer] { return timer->elapsed(); };
}

} // namespace

TrayFlasher::TrayFlasher(TrayIcon& tray, const std::array<QIcon, 2>& pictures, MonotonicMs clock)
    : tray_(tray), pictures_(pictures), clock_(clock ? std::move(clock) : steadyClock()) {}

void TrayFlasher::flash(Source source) {
    const qint64 now = clock_();
    // With a web switch at 5000 ms, a gateway tick at 5600 is dropped and leaves no time behind;
    // one at 5900 switches.
    const auto& other = lastSwitch_[source == WebAlarm ? GatewayAlarm : WebAlarm];
    if (other && now - *other < kSwitchGapMs) {
        return;
    }
    lastSwitch_[source] = now;
    tray_.setTrayicon(tray_.trayicon() == &pictures_[0] ? &pictures_[1] : &pictures_[0]);
}

} // namespace tarvik
