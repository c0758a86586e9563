#pragma once

#include <QList>
#include <QPointer>

class QFrame;

namespace tarvik {

// The thin single-line frame that a picture button or an entry label shows once the mouse
// has moved over it.
void ShowHoverFrame(QFrame& control);
void ClearHoverFrame(QFrame& control);

// Whether a move over a window's bare surface clears a control's frame before the window
// follows the mouse or after it.
enum class ClearStep { BeforeMove, AfterMove };

// The framed controls of one window. Nothing but a move over the window's bare surface
// clears their frames, so moving from one control straight onto another leaves both framed.
class HoverFrames final {
public:
    void add(QFrame& control, ClearStep step);
    void clear(ClearStep step);

private:
    QList<QPointer<QFrame>> beforeMove_;
    QList<QPointer<QFrame>> afterMove_;
};

} // namespace tarvik
