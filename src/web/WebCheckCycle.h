#pragma once

#include <QString>

namespace tarvik {

class HttpFetcher;
class Program;
class frmMain;

// Whether a fetch of url brings back any content. Errors (no response, a refused connection,
// an unusable URL) count as no content. Yields to the event loop before and after the fetch.
bool CheckUrl(HttpFetcher& http, const QString& url);

// One round of web checks, run by the main window's 50-second timer: every configured web
// server's URL is fetched in slot order and the outcome stored in the slot's keys.
class WebCheckCycle final {
public:
    WebCheckCycle(Program& program, frmMain& window);

    void run();
    bool running() const { return running_; }

private:
    void succeeded(int slot);
    void failed(int slot, const QString& url);

    Program& program_;
    frmMain& window_;
    bool running_ = false;
};

} // namespace tarvik
