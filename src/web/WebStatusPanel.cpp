#include "web/WebStatusPanel.h"

#include "core/EntryKeys.h"
#include "core/EventLoop.h"
#include "core/MonSettings.h"
#include "core/PanelText.h"
#include "core/Program.h"
#include "web/frmMain.h"

#include <QLabel>

namespace tarvik {

WebStatusPanel::WebStatusPanel(Program& program, frmMain& window)
    : program_(program), window_(window) {}

void WebStatusPanel::click(int slot) {
    SettingsStore& store = program_.store();
    window_.lblIP->setText(GetMonSetting(store, SlotKey(ServerField::IP, slot)));
    window_.lblMName->setText(GetMonSetting(store, SlotKey(ServerField::MName, slot)));
    window_.lblURL->setText(GetMonSetting(store, SlotKey(ServerField::URL, slot)));
    window_.lblLastCheck->setText(GetMonSetting(store, SlotKey(ServerField::Lcheck, slot)));
    window_.lblFailed->setText(GetMonSetting(store, SlotKey(ServerField::LFail, slot)));
    window_.lblDT->setText(DownTimeText(GetMonSetting(store, SlotKey(ServerField::DownSince, slot)),
                                        program_.clock().now()));
    window_.intServClicked = static_cast<qint16>(slot);
}

// The slot is taken once, at the start: a click handled during the yield shows in the next
// refresh. The next check's figure is worked out after the yield, from what the store holds
// then, since a check cycle may have run in it.
void WebStatusPanel::refresh() {
    const int slot = window_.intServClicked;
    SettingsStore& store = program_.store();
    window_.lblDT->setText(DownTimeText(GetMonSetting(store, SlotKey(ServerField::DownSince, slot)),
                                        program_.clock().now()));
    window_.lblCurrentTime->setText(CurrentTimeText(program_.clock().now()));
    YieldToEventLoop();
    const int intervalSeconds = window_.tmrMon.interval() / 1000;
    window_.lblNextcheck->setText(
        NextScanText(GetMonSetting(store, SlotKey(ServerField::Lcheck, slot)),
                     program_.clock().now(), intervalSeconds));
}

void WebStatusPanel::hover(int slot) {
    QLabel& label = *window_.lblServer[slot];
    label.setFrameStyle(QFrame::Box | QFrame::Plain);
    label.setLineWidth(1);
    label.setToolTip(GetMonSetting(program_.store(), SlotKey(ServerField::URL, slot)));
}

} // namespace tarvik
