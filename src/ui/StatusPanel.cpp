#include "ui/StatusPanel.h"

#include "core/EntryKeys.h"
#include "core/EventLoop.h"
#include "core/MonSettings.h"
#include "core/PanelText.h"

#include <QLabel>

namespace tarvik {

StatusPanel::StatusPanel(const Services& services, Rows rows, qint16& selected)
    : services_(services), rows_(std::move(rows)), selected_(selected) {}

void StatusPanel::click(int slot) {
    for (const StoredRow& row : rows_.stored) {
        row.label->setText(GetMonSetting(services_.store, SlotKey(row.field, slot)));
    }
    showDownTime(slot);
    selected_ = static_cast<qint16>(slot);
}

// The slot is taken once, at the start: a click handled during the yield shows in the next
// refresh. The next check's figure is worked out after the yield, from what the store and
// the timer hold then, since a check round may have run in it.
void StatusPanel::refresh() {
    const int slot = selected_;
    showDownTime(slot);
    rows_.currentTime->setText(CurrentTimeText(services_.clock.now()));
    YieldToEventLoop();
    rows_.nextScan->setText(
        NextScanText(GetMonSetting(services_.store, SlotKey(rows_.lastCheckField, slot)),
                     services_.clock.now(), rows_.intervalSeconds()));
}

void StatusPanel::showDownTime(int slot) {
    rows_.downTime->setText(
        DownTimeText(GetMonSetting(services_.store, SlotKey(rows_.downSinceField, slot)),
                     services_.clock.now()));
}

} // namespace tarvik
