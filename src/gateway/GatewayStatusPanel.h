#pragma once

namespace tarvik {

class FrmGateWay;
class Program;

// The lower left of the gateway window: the details of the selected gateway, filled when its
// label is clicked, with the down time, the current time and the seconds to the next probe
// kept current once a second.
class GatewayStatusPanel final {
public:
    GatewayStatusPanel(Program& program, FrmGateWay& window);

    // A click on a gateway label: fills the panel from the store and selects the slot.
    void click(int slot);
    // The refresh timer's handler, for the selected slot. Yields to the event loop once.
    void refresh();

private:
    Program& program_;
    FrmGateWay& window_;
};

} // namespace tarvik
