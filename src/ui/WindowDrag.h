#pragma once

#include "ui/HoverFrames.h"

#include <QObject>
#include <optional>

class QFrame;
class QMouseEvent;
class QWidget;

namespace tarvik {

// A mouse position on a window's surface in twips, taken to the nearest 16-bit integer, a
// tie going to the even one.
qint16 GrabTwips(double twips);

// Where a window's edge goes when, during a drag, the mouse moves to `mouse` twips on the
// surface: the edge taken to the nearest whole twip, plus how far the mouse is from the grab
// point, in single precision. None when the mouse is at the grab point on that axis: the
// edge stays as it is.
std::optional<float> DraggedEdge(double edge, float mouse, qint16 grab);

// What a frame would give a borderless window. A press of any mouse button on the window's
// bare surface (where no visible control lies: controls take their own mouse events) starts
// a drag, the window follows the mouse with the move pointer showing, and a release of any
// button ends it. Framed controls lose their frames when the mouse moves over the bare
// surface. A right-button press and release that moved nothing is a click, told by
// contextClick. Where the compositor places windows (Wayland), a press of another button
// hands the move to it; the right button stays for the click.
class WindowDrag final : public QObject {
    Q_OBJECT
public:
    explicit WindowDrag(QWidget& window);

    // A control that shows a thin frame once the mouse moves over it.
    void frameOnHover(QFrame& control, ClearStep step);
    // A control that frames itself from its own mouse-move handler: only the clearing.
    void clearsFrameOf(QFrame& control, ClearStep step);

    bool blnDragging() const { return blnDragging_; }
    qint16 intGrabX() const { return intGrabX_; }
    qint16 intGrabY() const { return intGrabY_; }

    // The window's own mouse handlers, for any button; X and Y in twips on its surface.
    void MouseDown(float x, float y);
    void MouseUp();
    void MouseMove(float x, float y);

Q_SIGNALS:
    // The right button was pressed on the bare surface and released without moving the
    // window, nor any other button pressed meanwhile; the drag has ended by then.
    void contextClick(const QPoint& globalPosition);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool onBareSurface(const QMouseEvent& event) const;
    void press(const QMouseEvent& event);
    void release(const QMouseEvent& event);

    QWidget& window_;
    HoverFrames frames_;
    bool blnDragging_ = false;
    qint16 intGrabX_ = 0;
    qint16 intGrabY_ = 0;
    // The drag under way began with a right-button press and no other button came since.
    bool rightPressOnly_ = false;
    bool windowMoved_ = false;
};

} // namespace tarvik
