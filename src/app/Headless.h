#pragma once

namespace tarvik {

// tarvik --headless: the monitoring with no windows, no tray and no display. It checks, logs,
// records the history, hands warnings to the speaker and serves metrics, from the same
// settings file as the desktop monitor and under the same one-instance claim. SIGTERM or
// SIGINT ends it cleanly. Returns the exit status.
int RunHeadless(int argc, char* argv[]);

} // namespace tarvik
