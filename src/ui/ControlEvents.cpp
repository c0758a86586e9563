/*
 * Turns raw mouse events on plain widgets into handler calls through event filters. Each hook
 * installs itself on the control and becomes its child, so Qt deletes it with the control and no
 * pointer is kept. The filters return false, so the control still gets its events. A second call
 * for the same control adds a hook beside the first.
 */
#include "ui/ControlEvents.h"

#include <QMouseEvent>
#include <QWidget>

namespace tarvik {
namespace {

// Remembers a left press until the next release. The second press of a double click arrives as
// another event type, so a double click runs the handler once.
class ClickHook final : public QObject {
public:
    ClickHook(QWidget& control, std::function<void()> handler)
        : QObject(&control), control_(control), handler_(std::move(handler)) {
        control.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &control_) {
            return false;
        }
        if (event->type() == QEvent::MouseButtonPress) {
            pressed_ = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // Qt sends the release to the control that took the press even when the pointer has
            // left it, hence the rectangle check.
            const bool click = pressed_ && mouse->button() == Qt::LeftButton &&
                               control_.rect().contains(mouse->position().toPoint());
            // Cleared before the handler runs, so events processed inside it, as in a dialog's own
            // loop, find no press pending.
            pressed_ = false;
            if (click) {
                handler_();
            }
        }
        return false;
    }

private:
    QWidget& control_;
    std::function<void()> handler_;
    bool pressed_ = false;
};

class PressHook final : public QObject {
public:
    PressHook(QWidget& control, std::function<void(int)> handler)
        : QObject(&control), control_(control), handler_(std::move(handler)) {
        control.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &control_ && event->type() == QEvent::MouseButtonPress) {
            handler_(ButtonCode(static_cast<QMouseEvent*>(event)->button()));
        }
        return false;
    }

private:
    QWidget& control_;
    std::function<void(int)> handler_;
};

class MoveHook final : public QObject {
public:
    MoveHook(QWidget& control, std::function<void()> handler)
        : QObject(&control), control_(control), handler_(std::move(handler)) {
        // Without tracking, Qt reports moves only while a button is held.
        control.setMouseTracking(true);
        control.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &control_ && event->type() == QEvent::MouseMove) {
            handler_();
        }
        return false;
    }

private:
    QWidget& control_;
    std::function<void()> handler_;
};

} // namespace

int ButtonCode(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton:
        return kLeftButton;
    case Qt::RightButton:
        return kRightButton;
    case Qt::MiddleButton:
        return kMiddleButton;
    // Buttons without a code, such as the back button, still reach the press handler, as 0.
    default:
        return 0;
    }
}

void OnMouseDown(QWidget& control, std::function<void(int button)> handler) {
    new PressHook(control, std::move(handler));
}

void OnClick(QWidget& control, std::function<void()> handler) {
    new ClickHook(control, std::move(handler));
}

void OnMouseMove(QWidget& control, std::function<void()> handler) {
    new MoveHook(control, std::move(handler));
}

} // namespace tarvik
