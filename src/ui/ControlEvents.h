#pragma once

#include <Qt>
#include <functional>

class QWidget;

namespace tarvik {

// Mouse button codes as the handlers receive them.
inline constexpr int kLeftButton = 1;
inline constexpr int kRightButton = 2;
inline constexpr int kMiddleButton = 4;
int ButtonCode(Qt::MouseButton button);

// Click and mouse-move handlers for plain controls (labels used as pictures and grid
// entries), which have no such signals of their own. The hooks live as long as the control.

// A click: the left button pressed on the control and released over it.
void OnClick(QWidget& control, std::function<void()> handler);
// Every press of a mouse button on the control, with the button's code.
void OnMouseDown(QWidget& control, std::function<void(int button)> handler);
// Every move of the mouse over the control, with or without a button held.
void OnMouseMove(QWidget& control, std::function<void()> handler);

} // namespace tarvik
