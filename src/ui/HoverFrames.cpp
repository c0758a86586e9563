#include "ui/HoverFrames.h"

#include <QFrame>

namespace tarvik {
namespace {

constexpr int kHoverStyle = QFrame::Box | QFrame::Plain;

} // namespace

// The mouse moves many times a second and every change repaints, so an unchanged frame is
// left alone.
void ShowHoverFrame(QFrame& control) {
    if (control.frameStyle() != kHoverStyle || control.lineWidth() != 1) {
        control.setFrameStyle(kHoverStyle);
        control.setLineWidth(1);
    }
}

void ClearHoverFrame(QFrame& control) {
    if (control.frameShape() != QFrame::NoFrame) {
        control.setFrameShape(QFrame::NoFrame);
    }
}

void HoverFrames::add(QFrame& control, ClearStep step) {
    (step == ClearStep::BeforeMove ? beforeMove_ : afterMove_).append(&control);
}

void HoverFrames::clear(ClearStep step) {
    for (const QPointer<QFrame>& control :
         step == ClearStep::BeforeMove ? beforeMove_ : afterMove_) {
        if (control) {
            ClearHoverFrame(*control);
        }
    }
}

} // namespace tarvik
