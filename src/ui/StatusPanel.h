#pragma once

#include "core/Services.h"
#include "monitor/EntryList.h"

#include <QString>
#include <functional>
#include <vector>

class QLabel;

namespace tarvik {

// The status panel of a monitor window: the details of the entry last clicked on the grid,
// with its down time, the current time and the seconds to its next check kept current. It
// only reads the store. The web and the gateway panel differ only in their rows and keys.
// What the operator said of the entry (paused, acknowledged) follows the selected slot like
// its down time.
class StatusPanel final {
public:
    struct StoredRow {
        QLabel* label;
        QString field; // the label shows the slot's stored text of this field
    };
    struct Rows {
        std::vector<StoredRow> stored; // filled at a click, in this order
        QLabel* downTime;
        QString downSinceField;
        QLabel* currentTime;
        QLabel* nextScan;
        QString lastCheckField;
        // Seconds from one check of a slot to the next, as the check timer stands now.
        std::function<int()> intervalSeconds;
        // Whether the entry's checks are paused and its failure acknowledged; blank when
        // neither.
        QLabel* handling;
        // When the web server's certificate expires, kept current like the down time; none
        // for gateways.
        QLabel* certificate = nullptr;
    };

    // selected is the window's selected slot, which a click sets.
    StatusPanel(const Services& services, EntryKind kind, Rows rows, qint16& selected);

    // A click on the entry label of a slot: fills the panel and selects the slot.
    void click(int slot);
    // Selects a slot without filling the panel: the changing rows follow it from the next
    // refresh.
    void select(int slot) { selected_ = static_cast<qint16>(slot); }
    // The once-a-second refresh of the selected slot's changing rows. Yields to the event
    // loop once.
    void refresh();

private:
    void showDownTime(int slot);
    void showHandling(int slot);
    void showCertificate(int slot);

    Services services_;
    EntryList list_;
    Rows rows_;
    qint16& selected_;
};

} // namespace tarvik
