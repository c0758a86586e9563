#include "ui/WindowDrag.h"

#include "ui/ControlEvents.h"
#include "ui/Twips.h"

#include <QFrame>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <limits>

namespace tarvik {
namespace {

// Wayland lets no program place its windows; only the compositor moves them.
bool compositorPlacesWindows() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// std::nearbyint rounds in the default mode: to the nearest, a tie to the even neighbour.
template <typename Int> Int nearestInt(double value) {
    const double rounded = std::nearbyint(value);
    return static_cast<Int>(std::clamp(rounded, double(std::numeric_limits<Int>::min()),
                                       double(std::numeric_limits<Int>::max())));
}

float twipsX(const QMouseEvent& event) {
    return static_cast<float>(PixelsToTwips(event.position().x()));
}

float twipsY(const QMouseEvent& event) {
    return static_cast<float>(PixelsToTwips(event.position().y()));
}

} // namespace

qint16 GrabTwips(double twips) {
    return nearestInt<qint16>(twips);
}

std::optional<float> DraggedEdge(double edge, float mouse, qint16 grab) {
    if (mouse == grab) {
        return std::nullopt;
    }
    const double whole = nearestInt<qint32>(edge);
    return static_cast<float>(whole + (static_cast<double>(mouse) - grab));
}

WindowDrag::WindowDrag(QWidget& window) : QObject(&window), window_(window) {
    // Moves over the bare surface arrive without a button held too: they clear the frames.
    window.setMouseTracking(true);
    window.installEventFilter(this);
}

void WindowDrag::frameOnHover(QFrame& control, ClearStep step) {
    OnMouseMove(control, [&control] { ShowHoverFrame(control); });
    frames_.add(control, step);
}

void WindowDrag::clearsFrameOf(QFrame& control, ClearStep step) {
    frames_.add(control, step);
}

// A second button pressed during a drag keeps the grab point of the first.
void WindowDrag::MouseDown(float x, float y) {
    if (!blnDragging_) {
        intGrabX_ = GrabTwips(x);
        intGrabY_ = GrabTwips(y);
        blnDragging_ = true;
    }
    window_.setCursor(Qt::SizeAllCursor);
}

void WindowDrag::MouseUp() {
    blnDragging_ = false;
    window_.unsetCursor();
}

// X and Y are relative to the window, so the grab point stays under the pointer as the
// window follows it.
void WindowDrag::MouseMove(float x, float y) {
    frames_.clear(ClearStep::BeforeMove);
    if (blnDragging_) {
        const QPoint edge = window_.pos();
        const std::optional<float> left = DraggedEdge(PixelsToTwips(edge.x()), x, intGrabX_);
        const std::optional<float> top = DraggedEdge(PixelsToTwips(edge.y()), y, intGrabY_);
        if (left || top) {
            windowMoved_ = true;
            window_.move(left ? TwipsToPixels(*left) : edge.x(),
                         top ? TwipsToPixels(*top) : edge.y());
        }
    }
    frames_.clear(ClearStep::AfterMove);
}

bool WindowDrag::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &window_) {
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        press(static_cast<const QMouseEvent&>(*event));
        break;
    case QEvent::MouseButtonRelease:
        release(static_cast<const QMouseEvent&>(*event));
        break;
    case QEvent::MouseMove: {
        const auto& mouse = static_cast<const QMouseEvent&>(*event);
        if (onBareSurface(mouse)) {
            MouseMove(twipsX(mouse), twipsY(mouse));
        }
        break;
    }
    default:
        break;
    }
    return false;
}

// The compositor holds the pointer until the button is released, so the window sees nothing
// of such a drag and keeps no drag state.
//
// The compositor keeps the release of a move it took, so a right-button press stays here,
// where its release can still be a click.
void WindowDrag::press(const QMouseEvent& event) {
    if (!onBareSurface(event)) {
        return;
    }
    const bool right = event.button() == Qt::RightButton;
    rightPressOnly_ = right && !blnDragging_;
    if (!blnDragging_) {
        windowMoved_ = false;
    }
    if (!blnDragging_ && !right && compositorPlacesWindows()) {
        QWindow* handle = window_.windowHandle();
        if (handle != nullptr && handle->startSystemMove()) {
            return;
        }
    }
    MouseDown(twipsX(event), twipsY(event));
}

void WindowDrag::release(const QMouseEvent& event) {
    if (!onBareSurface(event)) {
        return;
    }
    const bool click =
        rightPressOnly_ && event.button() == Qt::RightButton && blnDragging_ && !windowMoved_;
    rightPressOnly_ = false;
    MouseUp();
    if (click) {
        Q_EMIT contextClick(event.globalPosition().toPoint());
    }
}

// Qt hands a mouse event that a control ignores on to the window, so the window also sees
// events from under its labels: those are the controls' own. During a drag the window holds
// the mouse wherever it goes; a move with a button held and no drag belongs to the control
// that took the press.
bool WindowDrag::onBareSurface(const QMouseEvent& event) const {
    if (blnDragging_) {
        return true;
    }
    if (event.type() == QEvent::MouseMove && event.buttons() != Qt::NoButton) {
        return false;
    }
    return window_.childAt(event.position().toPoint()) == nullptr;
}

} // namespace tarvik
