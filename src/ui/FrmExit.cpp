/*
 * Shows a fixed message in a small red window and lengthens it by a dot on each timer tick. The
 * constructor builds the label and starts the timer, and the ticks go on until stopDots disables
 * it.
 */
#include "ui/FrmExit.h"

#include "core/EventLoop.h"
#include "core/Timers.h"
#include "ui/Twips.h"
#include "ui/WindowStyle.h"

#include <QLabel>

namespace tarvik {
namespace {

const QColor kSplashRed(255, 0, 0);
const QColor kTextBlue(0, 0, 255);

} // namespace

FrmExit::FrmExit() {
    StyleBorderlessWindow(*this, QStringLiteral("FrmExit"), 5745, 840);
    setWindowTitle(QStringLiteral("Ending"));
    SetBackground(*this, kSplashRed);
    move(TwipsToPixels(5700), TwipsToPixels(5955));
    Label1_ =
        PlaceLabel(*this, QStringLiteral("Label1"), 120, 240, 5535, 375, kTextBlue, kLabelYellow);
    Label1_->setText(QStringLiteral("Please Wait While Tarvik Exits"));
    Label1_->setFont(NamedFont(QStringLiteral("MS Sans Serif"), 12, true));
    DeclareTimer(Timer1_, QStringLiteral("Timer1"), kDotMs);
    // The timer is a member, so it is destroyed before the QWidget base deletes its children, and
    // the parent does not delete it a second time.
    Timer1_.setParent(this);
    connect(&Timer1_, &QTimer::timeout, this, &FrmExit::Timer1_Timer);
    Timer1_.start();
}

void FrmExit::Timer1_Timer() {
    Label1_->setText(Label1_->text() + u'.');
    YieldToEventLoop();
}

void FrmExit::stopDots() {
    DisableTimer(Timer1_);
}

} // namespace tarvik
