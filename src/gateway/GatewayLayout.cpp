#include "gateway/GatewayLayout.h"

#include "core/Twips.h"
#include "gateway/FrmGateWay.h"
#include "ui/ButtonPictures.h"
#include "ui/PanelDecor.h"
#include "ui/WindowStyle.h"

#include <QLabel>
#include <QLineEdit>

namespace tarvik {
namespace {

// Places in twips. The status panel has a row per detail, 240 apart; the ping panel and the
// button bar sit to its right.
constexpr double kCaptionLeft = 120;
constexpr double kCaptionWidth = 1215;
constexpr double kValueLeft = 1320;
constexpr double kValueWidth = 2655;
constexpr double kRowHeight = 255;
constexpr double kPanelInnerWidth = 3855;
constexpr double kPictureTop = 5160;

const QColor kMagenta(255, 0, 255);
const QColor kGreen(0, 255, 0);

QLabel* blackLabel(QWidget& parent, const QString& name, double left, double top, double width,
                   double height, const QString& text = QString()) {
    QLabel* label = PlaceLabel(parent, name, left, top, width, height, kLabelBlack, kLabelYellow);
    label->setFont(SmallTextFont());
    label->setText(text);
    return label;
}

QLabel* pictureButton(QWidget& parent, const QString& name, double left, QPixmap (*draw)(int size),
                      const QString& tooltip) {
    QLabel* button = PlacePictureButton(parent, name, left, kPictureTop, draw);
    button->setToolTip(tooltip);
    return button;
}

void layOutStatusPanel(FrmGateWay& w) {
    w.lblMName =
        blackLabel(w, QStringLiteral("lblMName"), kCaptionLeft, 3120, kPanelInnerWidth, 495);
    w.lblMName->setAlignment(Qt::AlignCenter);
    w.lblMName->setFont(NamedFont(QStringLiteral("Comic Sans MS"), 14.25));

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
        *row.caption = blackLabel(w, QString::fromLatin1(row.captionName), kCaptionLeft, row.top,
                                  kCaptionWidth, kRowHeight, QString::fromLatin1(row.captionText));
        *row.value = blackLabel(w, QString::fromLatin1(row.valueName), kValueLeft, row.top,
                                kValueWidth, kRowHeight);
    }
    w.Label1 =
        blackLabel(w, QStringLiteral("Label1"), kCaptionLeft, 4560, kPanelInnerWidth, kRowHeight);
    w.Label3 = blackLabel(w, QStringLiteral("Label3"), kCaptionLeft, 5280, kPanelInnerWidth, 495);
}

void layOutPingPanel(FrmGateWay& w) {
    constexpr double left = 4320;
    constexpr double width = 4815;
    constexpr double valueLeft = 5640;
    constexpr double valueWidth = 1095;

    w.lblPingStatus = blackLabel(w, QStringLiteral("lblPingStatus"), left, 3120, width, 255);
    w.Label12 = blackLabel(w, QStringLiteral("Label12"), left, 3480, kCaptionWidth, kRowHeight,
                           QStringLiteral("  Bytes Sent"));
    w.lblBytesSent =
        blackLabel(w, QStringLiteral("lblBytesSent"), valueLeft, 3480, valueWidth, kRowHeight);
    w.Label7 = blackLabel(w, QStringLiteral("Label7"), left, 3840, kCaptionWidth, kRowHeight,
                          QStringLiteral("  Bytes Recieved"));
    w.lblBytesRecieved =
        blackLabel(w, QStringLiteral("lblBytesRecieved"), valueLeft, 3840, valueWidth, kRowHeight);
    w.Label9 = blackLabel(w, QStringLiteral("Label9"), left, 4200, kCaptionWidth, kRowHeight,
                          QStringLiteral("  Time in m/s"));
    w.lblTimeMS =
        blackLabel(w, QStringLiteral("lblTimeMS"), valueLeft, 4200, valueWidth, kRowHeight);
    w.Label5 = blackLabel(w, QStringLiteral("Label5"), 6840, 3720, 2295, 735);
    w.lblPStats2 = blackLabel(w, QStringLiteral("lblPStats2"), left, 4560, width, kRowHeight);
}

void layOutButtonBar(FrmGateWay& w) {
    w.Image1 = pictureButton(w, QStringLiteral("Image1"), 4560, AddServerPicture,
                             QStringLiteral("Add New Server"));
    w.Image2 = pictureButton(w, QStringLiteral("Image2"), 5280, ResetAlarmsPicture,
                             QStringLiteral("Reset Alarms"));
    w.Image3 = pictureButton(w, QStringLiteral("Image3"), 7680, ManualPingPicture,
                             QStringLiteral("Manual Ping"));
    w.Image4 =
        pictureButton(w, QStringLiteral("Image4"), 8400, HidePicture, QStringLiteral("Hide"));

    w.txtPingThis = new QLineEdit(&w);
    w.txtPingThis->setObjectName(QStringLiteral("txtPingThis"));
    w.txtPingThis->setGeometry(TwipsRect(5880, 5280, 1575, 285));
}

void drawFrames(FrmGateWay& w) {
    auto* frames = new PanelDecor(w, PanelDecor::Layer::UnderControls);
    frames->addFrame(QRectF(0, 120, 9255, 855));      // banner
    frames->addFrame(QRectF(0, 1080, 9255, 1815));    // grid
    frames->addFrame(QRectF(0, 3000, 4095, 2895));    // status panel
    frames->addFrame(QRectF(4200, 3000, 5055, 1935)); // ping panel
    frames->addFrame(QRectF(4200, 5040, 5055, 855));  // button bar
}

void drawRowLines(FrmGateWay& w) {
    auto* lines = new PanelDecor(w, PanelDecor::Layer::OverControls);
    constexpr double right = kCaptionLeft + kPanelInnerWidth;
    for (const double y : {3600.0, 3840.0, 4080.0, 4320.0, 4575.0}) {
        lines->addLine(QLineF(kCaptionLeft, y, right, y), kMagenta);
    }
    // The two time rows, framed.
    for (const double y : {4800.0, 5040.0, 5295.0}) {
        lines->addLine(QLineF(kCaptionLeft, y, right, y), kGreen);
    }
    lines->addLine(QLineF(kCaptionLeft, 4800, kCaptionLeft, 5295), kGreen);
    lines->addLine(QLineF(right, 4800, right, 5295), kGreen);
}

} // namespace

void LayOutGatewayWindow(FrmGateWay& window) {
    drawFrames(window);
    layOutStatusPanel(window);
    layOutPingPanel(window);
    layOutButtonBar(window);
    drawRowLines(window);
}

} // namespace tarvik
