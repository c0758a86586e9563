#pragma once

#include "core/NumberText.h"

#include <QObject>
#include <QTimer>
#include <array>
#include <bitset>

namespace tarvik {

class Beeper;

// The three-timer alarm of a monitor: [0] the pause before a burst, [1] one beep a tick and
// five to a burst, [2] a flash of the tray icon a tick. The web and the gateway monitor each
// have one; they share the tray icon, which whoever owns it flashes at flashTick.
class Alarm final : public QObject {
    Q_OBJECT
public:
    static constexpr int kPause = 0;
    static constexpr int kBeep = 1;
    static constexpr int kFlash = 2;
    static constexpr int kBeepsPerBurst = 5;

    // The timers are named namePrefix followed by their index, e.g. "tmrAlert0".
    Alarm(Beeper& beeper, const QString& namePrefix, QObject* parent = nullptr);

    // The shared Timer handler of the three timers.
    void onTimer(int index);
    // A failure of an entry asks for the alarm: the pause starts unless it already runs. The
    // entry keeps the alarm going until it is silenced or the entry is released.
    void request(int slot);
    // A request for which no entry answers: only silence() ends it.
    void request() { request(kAnyEntry); }
    // The entry no longer keeps the alarm going (its failure was acknowledged or its checks
    // paused); when no other entry does, the alarm is silenced.
    void release(int slot);
    // A failure that must not schedule a new burst: the pause stops, a burst under way ends.
    void holdOff();
    // The entry in a slot was removed and the later ones moved down a slot: what they asked
    // moves with them. The removed entry's request goes; the alarm sounds on as it did.
    void entryRemoved(int slot);
    // Stops all three timers and forgets which entries asked; the beep count keeps its value.
    void silence();

    QTimer& timer(int index) { return timers_[index]; }
    // From a request until the alarm is silenced: any of its timers runs.
    bool sounding() const { return sounding_; }
    qint16 beepCount() const { return intBeepCount_; }

Q_SIGNALS:
    void flashTick();
    void soundingChanged(bool sounding);

private:
    static constexpr int kAnyEntry = kMaxEntries;

    Beeper& beeper_;
    std::bitset<kMaxEntries + 1> requestedBy_;
    std::array<QTimer, 3> timers_;
    qint16 intBeepCount_ = 0;
    bool sounding_ = false;

    void tellSounding();
};

} // namespace tarvik
