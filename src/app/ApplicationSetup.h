#pragma once

namespace tarvik {

// Names the running application as the desktop sees it. Call once the QApplication exists.
void ConfigureApplication();

} // namespace tarvik
