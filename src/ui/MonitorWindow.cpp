#include "ui/MonitorWindow.h"

#include "core/Timers.h"
#include "ui/Shell.h"
#include "ui/WindowStyle.h"

namespace tarvik {

MonitorWindow::MonitorWindow(const QString& name, double widthTwips, double heightTwips) {
    setObjectName(name);
    setWindowTitle(Shell::title());
    StyleBorderlessWindow(*this, widthTwips, heightTwips);
    DeclareTimer(tmrUpdater_, QStringLiteral("tmrUpdater"), kRefreshMs);
    DeclareTimer(tmrScroll_, QStringLiteral("tmrScroll"), kScrollMs);
    tmrUpdater_.setParent(this);
    tmrScroll_.setParent(this);
    connect(&tmrUpdater_, &QTimer::timeout, this, &MonitorWindow::tmrUpdater_Timer);
}

void MonitorWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Queued: the refresh yields to the event loop, which a show event must not do.
    QMetaObject::invokeMethod(this, &MonitorWindow::tmrUpdater_Timer, Qt::QueuedConnection);
    EnableTimer(tmrUpdater_);
    EnableTimer(tmrScroll_);
}

void MonitorWindow::hideEvent(QHideEvent* event) {
    DisableTimer(tmrUpdater_);
    DisableTimer(tmrScroll_);
    QWidget::hideEvent(event);
}

} // namespace tarvik
