#include "ui/StatusPanel.h"

#include "core/EntryKeys.h"
#include "core/EventLoop.h"
#include "core/PanelText.h"
#include "ui/WindowStyle.h"

#include <QLabel>
#include <QStringList>

namespace tarvik {

StatusPanel::StatusPanel(const Services& services, EntryKind kind, Rows rows, qint16& selected)
    : services_(services), list_(services.store, kind), rows_(std::move(rows)),
      selected_(selected) {}

void StatusPanel::click(int slot) {
    for (const StoredRow& row : rows_.stored) {
        row.label->setText(list_.value(slot, row.field));
    }
    showDownTime(slot);
    showHandling(slot);
    showCertificate(slot);
    selected_ = static_cast<qint16>(slot);
}

// The slot is taken once, at the start: a click handled during the yield shows in the next
// refresh. The next check's figure is worked out after the yield, from what the store and
// the timer hold then, since a check round may have run in it.
void StatusPanel::refresh() {
    const int slot = selected_;
    showDownTime(slot);
    showHandling(slot);
    showCertificate(slot);
    rows_.currentTime->setText(CurrentTimeText(services_.clock.now()));
    YieldToEventLoop();
    rows_.nextScan->setText(NextScanText(list_.value(slot, rows_.lastCheckField),
                                         services_.clock.now(), rows_.intervalSeconds()));
}

void StatusPanel::showDownTime(int slot) {
    rows_.downTime->setText(
        DownTimeText(list_.value(slot, rows_.downSinceField), services_.clock.now()));
}

void StatusPanel::showHandling(int slot) {
    const EntryFields& fields = list_.fields();
    QStringList notes;
    if (list_.paused(slot)) {
        notes.append(QStringLiteral("Checks paused"));
    }
    const QString since = list_.value(slot, fields.ackSince);
    if (!since.isEmpty()) {
        notes.append(
            QStringLiteral("Acknowledged %1: %2").arg(since, list_.value(slot, fields.ackReason)));
    }
    const QString text = notes.isEmpty() ? QString() : QStringLiteral("    ") + notes.join(u"; ");
    if (rows_.handling->text() != text) {
        rows_.handling->setText(text);
        rows_.handling->setToolTip(PlainToolTip(notes.join(u'\n')));
    }
}

void StatusPanel::showCertificate(int slot) {
    if (rows_.certificate != nullptr) {
        rows_.certificate->setText(
            CertificateText(list_.value(slot, ServerField::CertExpires), services_.clock.now()));
    }
}

} // namespace tarvik
