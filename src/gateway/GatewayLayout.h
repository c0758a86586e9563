#pragma once

namespace tarvik {

class FrmGateWay;

// Builds the gateway window's status panel, ping panel and picture buttons into the window's
// members, with the frames under them and the row lines over them.
void LayOutGatewayWindow(FrmGateWay& window);

} // namespace tarvik
