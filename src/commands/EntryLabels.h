#pragma once

namespace tarvik {

class Shell;

// Captions and shows the labels of the configured entries on both grids, reading the counts
// and names from the store. It never hides a label. Reaching the gateway grid loads the
// gateway window when at least one gateway is configured.
void LoadEntryLabels(Shell& shell);

} // namespace tarvik
