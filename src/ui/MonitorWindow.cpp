/*
 * Runs a monitor window's live parts: one timer refreshes the status panel, another moves the
 * banner, and clicks become pings or commands to the shell. showEvent starts the timers and
 * hideEvent stops them, while a steady-clock mark records how far the banner has come. A derived
 * window has to call setStatusPanel, placeBanner and connectButtons before it is first shown,
 * because the handlers use what these set without checking for it. Alarm changes reach the entry
 * labels by slot number through showHandling.
 */
#include "ui/MonitorWindow.h"

#include "core/EventLoop.h"
#include "core/Timers.h"
#include "monitor/EntryList.h"
#include "monitor/GatewayMonitor.h"
#include "monitor/WebMonitor.h"
#include "ui/ControlEvents.h"
#include "ui/EntryGrid.h"
#include "ui/MonitorLayout.h"
#include "ui/WindowStyle.h"
#include "ui/platform/PopupMenus.h"
#include "ui/platform/TrayIcon.h"

#include <QCursor>
#include <QLabel>
#include <QLineEdit>

namespace tarvik {

MonitorWindow::MonitorWindow(Shell& shell, EntryKind kind, const QString& name, double widthTwips,
                             double heightTwips)
    : shell_(shell), drag_(*this), kind_(kind), ping_(shell.services()) {
    StyleBorderlessWindow(*this, name, widthTwips, heightTwips);
    DeclareTimer(tmrUpdater_, QStringLiteral("tmrUpdater"), kRefreshMs);
    DeclareTimer(tmrScroll_, QStringLiteral("tmrScroll"), kScrollMs);
    tmrUpdater_.setParent(this);
    tmrScroll_.setParent(this);
    ping_.setObjectName(QStringLiteral("manualPing"));
    ping_.setParent(this);
    connect(&tmrUpdater_, &QTimer::timeout, this, &MonitorWindow::tmrUpdater_Timer);
    connect(&tmrScroll_, &QTimer::timeout, this, &MonitorWindow::tmrScroll_Timer);
    connect(&drag_, &WindowDrag::contextClick, this, &MonitorWindow::surface_RightClick);
    connect(&handling(), &AlarmHandling::handlingChanged, this, &MonitorWindow::showHandling);
    // Time from here to the first show counts as missed banner ticks.
    scrolledUntilMs_ = shell_.services().clock.steadyMs();
}

AlarmHandling& MonitorWindow::handling() {
    return kind_ == EntryKind::Server ? shell_.webMonitor().handling()
                                      : shell_.gatewayMonitor().handling();
}

// Reads the state afresh from the monitor, so a caller passes only the slot. It relies on grid(),
// which is pure virtual, and so must not be called from this class's constructor.
void MonitorWindow::showHandling(int slot) {
    const AlarmHandling& entry = handling();
    grid().showHandling(slot, entry.paused(slot), entry.acknowledged(slot));
}

void MonitorWindow::showHandlingOfAll() {
    for (int slot = 0; slot < EntryGrid::size(); ++slot) {
        showHandling(slot);
    }
}

// Keeps a pointer to selected, so that variable must stay alive as long as the window uses it.
// pingSelectedEntry reads it at the time of the ping and so follows later selections.
void MonitorWindow::setStatusPanel(StatusPanel::Rows rows, qint16& selected) {
    statusPanel_.emplace(shell_.services(), kind_, std::move(rows), selected);
    selected_ = &selected;
}

QLabel* MonitorWindow::placeBanner(const QString& text, double left, double top, double width) {
    QLabel* label = PlaceBanner(*this, text, left, top, width);
    banner_.emplace(*label, left);
    return label;
}

void MonitorWindow::putAway() {
    if (!shell_.tray().available()) {
        // Lowering sends no hide event, so both timers go on.
        lower();
        return;
    }
    hide();
}

void MonitorWindow::unloadWindow() {
    // Keeps a later show from starting the banner again.
    unloaded_ = true;
    DisableTimer(tmrScroll_);
    DisableTimer(tmrUpdater_);
    ping_.drop();
    hide();
}

void MonitorWindow::selectEntry(int slot) {
    statusPanel_->click(slot);
}

void MonitorWindow::entryLabel_MouseDown(int slot, int button) {
    if (button != kRightButton) {
        return;
    }
    // Selected before the menu pops, since pingSelectedEntry takes the address of the selected
    // slot.
    statusPanel_->select(slot);
    shell_.popupMenus().popup(shell_.entryMenu(kind_, slot), QCursor::pos());
    grid().hideAll();
    shell_.layEntryLabels();
}

void MonitorWindow::surface_RightClick(const QPoint& globalPosition) {
    shell_.popupMenus().popup(shell_.trayMenu(), globalPosition);
}

void MonitorWindow::connectButtons(const ButtonBar& buttons) {
    OnClick(*buttons.Image1, [this] { addEntryClicked(); });
    OnClick(*buttons.Image2, [this] { resetAlarmsClicked(); });
    OnClick(*buttons.Image3, [this] { pingClicked(); });
    txtPingThis_ = buttons.txtPingThis;
    for (QLabel* button : {buttons.Image1, buttons.Image2, buttons.Image3, buttons.Image4}) {
        drag_.frameOnHover(*button, ClearStep::AfterMove);
    }
}

void MonitorWindow::tmrUpdater_Timer() {
    statusPanel_->refresh();
}

void MonitorWindow::tmrScroll_Timer() {
    YieldToEventLoop();
    banner_->step();
    // Set to the present rather than moved on by one interval, so a late tick counts as one step
    // and its delay is not caught up on the next show.
    scrolledUntilMs_ = shell_.services().clock.steadyMs();
}

// The ticks a hidden window did not make, counted in whole ticks from the last one made;
// the part of a tick left over counts towards the next.
void MonitorWindow::catchUpBanner() {
    // After 1234 ms with a 50 ms tick, the banner advances 1234 / 50 = 24 steps and the mark moves
    // on 1200 ms, leaving 34 ms.
    const qint64 missed = (shell_.services().clock.steadyMs() - scrolledUntilMs_) / kScrollMs;
    if (missed > 0) {
        banner_->advance(missed);
        scrolledUntilMs_ += missed * kScrollMs;
    }
}

void MonitorWindow::addEntryClicked() {
    // showEditor is told only the kind, so the mode is put in the shared state first.
    shell_.services().state.blnEditMode = false;
    shell_.showEditor(kind_);
}

void MonitorWindow::resetAlarmsClicked() {
    shell_.resetAlarms(kind_);
}

void MonitorWindow::pingClicked() {
    ping_.start(PingSource::Typed, txtPingThis_->text());
}

void MonitorWindow::pingSelectedEntry() {
    ping_.start(PingSource::Stored, EntryList(shell_.services().store, kind_).address(*selected_));
}

// The banner and the panel only matter to someone looking: they rest while the window is
// hidden and are brought to where their timers would have taken them when it shows.
void MonitorWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!unloaded_) {
        catchUpBanner();
        EnableTimer(tmrScroll_);
    }
    // Queued: the refresh yields to the event loop, which a show event must not do.
    QMetaObject::invokeMethod(this, &MonitorWindow::tmrUpdater_Timer, Qt::QueuedConnection);
    EnableTimer(tmrUpdater_);
}

// scrolledUntilMs_ is left at the last tick accounted for, which is where catchUpBanner takes up
// the count.
void MonitorWindow::hideEvent(QHideEvent* event) {
    DisableTimer(tmrUpdater_);
    DisableTimer(tmrScroll_);
    QWidget::hideEvent(event);
}

} // namespace tarvik
