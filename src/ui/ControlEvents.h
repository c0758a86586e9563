#pragma once

#include <functional>

class QWidget;

namespace tarvik {

// Click and mouse-move handlers for plain controls (labels used as pictures and grid
// entries), which have no such signals of their own. The hooks live as long as the control.

// A click: the left button pressed on the control and released over it.
void OnClick(QWidget& control, std::function<void()> handler);
// Every move of the mouse over the control, with or without a button held.
void OnMouseMove(QWidget& control, std::function<void()> handler);

} // namespace tarvik
