#include "gateway/GatewayLayout.h"

#include "gateway/FrmGateWay.h"
#include "ui/MonitorLayout.h"
#include "ui/WindowStyle.h"

#include <QLabel>

namespace tarvik {
namespace {

using namespace MonitorLayout;

void layOutStatusPanel(FrmGateWay& w) {
    w.lblMName = PanelTitle(w);

    struct Row {
        QLabel** caption;
        const char* captionName;
        const char* captionText;
        QLabel** value;
        const char* valueName;
        double top;
    };
    const Row rows[] = {
        {&w.Label2, "Label2", "    IP Address", &w.lblIP, "lblIP", 3600},
        {&w.Label4, "Label4", "    Last Checked", &w.lblChecked, "lblChecked", 3840},
        {&w.Label6, "Label6", "    Last Failed", &w.lblLastFail, "lblLastFail", 4080},
        {&w.Label8, "Label8", "    Down Time", &w.lblDownTime, "lblDownTime", 4320},
        {&w.Label10, "Label10", "    Current Time", &w.lblCurrentTime, "lblCurrentTime", 4800},
        {&w.Label11, "Label11", "    Next Scan", &w.lblNextCheck, "lblNextCheck", 5040},
    };
    for (const Row& row : rows) {
        *row.caption = PanelLabel(w, QString::fromLatin1(row.captionName), kCaptionLeft, row.top,
                                  kCaptionWidth, kRowHeight, QString::fromLatin1(row.captionText));
        *row.value = PanelLabel(w, QString::fromLatin1(row.valueName), kValueLeft, row.top,
                                kValueWidth, kRowHeight);
    }
    w.Label1 =
        PanelLabel(w, QStringLiteral("Label1"), kCaptionLeft, 4560, kPanelInnerWidth, kRowHeight);
    w.Label3 = PanelLabel(w, QStringLiteral("Label3"), kCaptionLeft, 5280, kPanelInnerWidth, 495);
}

void layOutPingPanel(FrmGateWay& w) {
    constexpr double left = 4320;
    constexpr double width = 4815;
    constexpr double valueLeft = 5640;
    constexpr double valueWidth = 1095;

    w.lblPingStatus = PanelLabel(w, QStringLiteral("lblPingStatus"), left, 3120, width, 255);
    w.Label12 = PanelLabel(w, QStringLiteral("Label12"), left, 3480, kCaptionWidth, kRowHeight,
                           QStringLiteral("  Bytes Sent"));
    w.lblBytesSent =
        PanelLabel(w, QStringLiteral("lblBytesSent"), valueLeft, 3480, valueWidth, kRowHeight);
    w.Label7 = PanelLabel(w, QStringLiteral("Label7"), left, 3840, kCaptionWidth, kRowHeight,
                          QStringLiteral("  Bytes Recieved"));
    w.lblBytesRecieved =
        PanelLabel(w, QStringLiteral("lblBytesRecieved"), valueLeft, 3840, valueWidth, kRowHeight);
    w.Label9 = PanelLabel(w, QStringLiteral("Label9"), left, 4200, kCaptionWidth, kRowHeight,
                          QStringLiteral("  Time in m/s"));
    w.lblTimeMS =
        PanelLabel(w, QStringLiteral("lblTimeMS"), valueLeft, 4200, valueWidth, kRowHeight);
    w.Label5 = PanelLabel(w, QStringLiteral("Label5"), 6840, 3720, 2295, 735);
    w.lblPStats2 = PanelLabel(w, QStringLiteral("lblPStats2"), left, 4560, width, kRowHeight);
}

} // namespace

void LayOutGatewayWindow(FrmGateWay& window) {
    DrawMonitorFrames(window, 1815);
    layOutStatusPanel(window);
    layOutPingPanel(window);
    PlaceButtonBar(window);
    DrawStatusLines(window, {3600.0, 3840.0, 4080.0, 4320.0, 4575.0}, 4800);
}

} // namespace tarvik
