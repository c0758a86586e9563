#pragma once

namespace tarvik {

class Program;
class frmMain;

// The status panel of the main window: the details of the web server last clicked on the
// grid, with its down time, the current time and the seconds to its next check kept current.
// It only reads the store.
class WebStatusPanel final {
public:
    WebStatusPanel(Program& program, frmMain& window);

    // A click on the server label of a slot: fills the panel and selects the slot.
    void click(int slot);
    // The once-a-second refresh of the selected slot's changing rows.
    void refresh();
    // The mouse over a server label: frames it and shows the server's URL as its tooltip.
    void hover(int slot);

private:
    Program& program_;
    frmMain& window_;
};

} // namespace tarvik
