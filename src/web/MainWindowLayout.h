#pragma once

namespace tarvik {

class frmMain;

// Places the main window's controls below its banner and grid: the status panel with its
// captions, the ping panel, the picture buttons with the address box between them, and the
// frames and lines around and between them.
void LayOutMainWindow(frmMain& window);

} // namespace tarvik
