// Compiles: the commands see the windows and every layer below them.
#include "gateway/FrmGateWay.h"
#include "ui/MonitorWindow.h"
#include "web/frmMain.h"
