/*
 * Runs a round of web checks over the configured slots and records each outcome in the settings
 * store, where the status panel reads it. A failure also colours the server's label, writes to the
 * log, switches the alert timer and speaks a warning. Every check yields to the event loop, so
 * other handlers can change the store or start another tick in the middle of a round. The reboot
 * flags are shared through the program object and are cleared here by a successful check.
 */
#include "web/WebCheckCycle.h"

#include "core/DateTimeText.h"
#include "core/DurationText.h"
#include "core/EntryKeys.h"
#include "core/EventLoop.h"
#include "core/MonSettings.h"
#include "core/Notices.h"
#include "core/NumberText.h"
#include "core/Program.h"
#include "core/Timers.h"
#include "ui/WindowStyle.h"
#include "web/frmMain.h"

#include <QLabel>

namespace tarvik {

bool CheckUrl(HttpFetcher& http, const QString& url) {
    // Other handlers may run inside this call, so what a caller read from the store or window
    // beforehand may be out of date afterwards.
    YieldToEventLoop();
    const FetchResult result = http.OpenURL(url);
    YieldToEventLoop();
    return result.ok && !result.content.isEmpty();
}

WebCheckCycle::WebCheckCycle(Program& program, frmMain& window)
    : program_(program), window_(window) {}

void WebCheckCycle::run() {
    // A tick that comes while a cycle waits on a fetch is skipped; the running cycle goes on.
    if (running_) {
        return;
    }
    running_ = true;
    SettingsStore& store = program_.store();
    // The count is read again as each slot comes up: a removal made while a fetch waited
    // must not have the vacated slot checked and written.
    for (int slot = 0; slot < ReadCount(GetMonSetting(store, MonKey::NoOfServers)); ++slot) {
        const QString url = GetMonSetting(store, SlotKey(ServerField::URL, slot));
        if (CheckUrl(program_.http(), url)) {
            succeeded(slot);
        } else {
            failed(slot, url);
        }
    }
    running_ = false;
}

void WebCheckCycle::succeeded(int slot) {
    SettingsStore& store = program_.store();
    const QString lfailKey = SlotKey(ServerField::LFail, slot);
    // Text with a slash is taken for the time of an earlier failure and kept. Anything else, an
    // empty value included, becomes "None".
    if (!GetMonSetting(store, lfailKey).contains(u'/')) {
        SaveMonSetting(store, lfailKey, QStringLiteral("None"));
    }
    // An empty value marks the server as up; the next failure then records a new start of down
    // time.
    SaveMonSetting(store, SlotKey(ServerField::DownSince, slot), QString());
    SaveMonSetting(store, SlotKey(ServerField::Lcheck, slot), DateTimeText(program_.clock().now()));
    program_.blnRebootPending[slot] = false;
}

void WebCheckCycle::failed(int slot, const QString& url) {
    SettingsStore& store = program_.store();
    SetBackground(*window_.lblServer[slot], kFailedRed);
    if (!program_.blnRebootPending[slot]) {
        EnableTimer(window_.tmrAlert[0]);
        WriteLog(program_, QStringLiteral("Failed test for ") + url);
    } else {
        WriteLog(program_,
                 QStringLiteral("Failed test for ") + url + QStringLiteral("[REBOOTING]"));
        DisableTimer(window_.tmrAlert[0]);
    }
    SaveMonSetting(store, SlotKey(ServerField::LFail, slot), DateTimeText(program_.clock().now()));
    // A failed check counts as a check too: the panel works out the next scan from this key.
    SaveMonSetting(store, SlotKey(ServerField::Lcheck, slot), DateTimeText(program_.clock().now()));
    const QString downKey = SlotKey(ServerField::DownSince, slot);
    // Only the first failure of an outage sets the start. With failures at 10:00:00 and 10:00:50,
    // DownSince stays at 10:00:00 while LFail moves to 10:00:50.
    if (GetMonSetting(store, downKey).isEmpty()) {
        SaveMonSetting(store, downKey, DateTimeText(program_.clock().now()));
    }
    // Built from the store after the writes above, so the sentence carries this failure's time
    // and, for a new outage, the start just saved.
    const QString sentence =
        WarningSentence(GetMonSetting(store, SlotKey(ServerField::MName, slot)),
                        GetMonSetting(store, SlotKey(ServerField::LFail, slot)),
                        GetMonSetting(store, downKey), program_.clock().now());
    Speak(program_, sentence);
}

} // namespace tarvik
