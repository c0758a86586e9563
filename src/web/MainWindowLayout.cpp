#include "web/MainWindowLayout.h"

#include "core/Twips.h"
#include "ui/ButtonPictures.h"
#include "ui/PanelDecor.h"
#include "ui/WindowStyle.h"
#include "web/frmMain.h"

#include <QLabel>
#include <QLineEdit>

namespace tarvik {
namespace {

// Places in twips. The status panel has a row per detail, 240 apart; the ping panel and
// the button bar sit to its right.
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

// A caption on the left and an empty value beside it.
QLabel* statusRow(QWidget& parent, const QString& captionName, const QString& caption,
                  const QString& valueName, double top) {
    blackLabel(parent, captionName, kCaptionLeft, top, kCaptionWidth, kRowHeight, caption);
    return blackLabel(parent, valueName, kValueLeft, top, kValueWidth, kRowHeight);
}

QLabel* pictureButton(QWidget& parent, const QString& name, double left, QPixmap (*draw)(int size),
                      const QString& tooltip) {
    QLabel* button = PlacePictureButton(parent, name, left, kPictureTop, draw);
    button->setToolTip(tooltip);
    return button;
}

void layOutStatusPanel(frmMain& w) {
    w.lblMName =
        blackLabel(w, QStringLiteral("lblMName"), kCaptionLeft, 3120, kPanelInnerWidth, 495);
    w.lblMName->setAlignment(Qt::AlignCenter);
    w.lblMName->setFont(NamedFont(QStringLiteral("Comic Sans MS"), 14.25));

    w.lblIP = statusRow(w, QStringLiteral("Label2"), QStringLiteral("    IP Address"),
                        QStringLiteral("lblIP"), 3600);
    w.lblURL = statusRow(w, QStringLiteral("Label13"), QStringLiteral("    URL"),
                         QStringLiteral("lblURL"), 3840);
    w.lblLastCheck = statusRow(w, QStringLiteral("Label4"), QStringLiteral("    Last Checked "),
                               QStringLiteral("lblLastCheck"), 4080);
    w.lblFailed = statusRow(w, QStringLiteral("Label6"), QStringLiteral("    Last Failed"),
                            QStringLiteral("lblFailed"), 4320);
    w.lblDT = statusRow(w, QStringLiteral("Label8"), QStringLiteral("    Down Time"),
                        QStringLiteral("lblDT"), 4560);
    blackLabel(w, QStringLiteral("Label1"), kCaptionLeft, 4800, kPanelInnerWidth, kRowHeight);
    w.lblCurrentTime = statusRow(w, QStringLiteral("Label10"), QStringLiteral("    Current Time"),
                                 QStringLiteral("lblCurrentTime"), 5040);
    w.lblNextcheck = statusRow(w, QStringLiteral("Label11"), QStringLiteral("    Next Scan"),
                               QStringLiteral("lblNextcheck"), 5280);
    blackLabel(w, QStringLiteral("Label3"), kCaptionLeft, 5520, kPanelInnerWidth, kRowHeight);
}

void layOutPingPanel(frmMain& w) {
    constexpr double left = 4320;
    constexpr double width = 4815;
    constexpr double captionWidth = 1335;
    constexpr double valueLeft = left + captionWidth;
    constexpr double valueWidth = 1095;

    w.lblPingStatus = blackLabel(w, QStringLiteral("lblPingStatus"), left, 3120, width, 495);
    w.lblPingStatus->setWordWrap(true);
    blackLabel(w, QStringLiteral("Label12"), left, 3720, captionWidth, kRowHeight,
               QStringLiteral("Bytes Sent"));
    w.lblBytesSent =
        blackLabel(w, QStringLiteral("lblBytesSent"), valueLeft, 3720, valueWidth, kRowHeight);
    blackLabel(w, QStringLiteral("Label7"), left, 3960, captionWidth, kRowHeight,
               QStringLiteral("Bytes Recieved"));
    w.lblBytesRecieved =
        blackLabel(w, QStringLiteral("lblBytesRecieved"), valueLeft, 3960, valueWidth, kRowHeight);
    blackLabel(w, QStringLiteral("Label9"), left, 4200, captionWidth, kRowHeight,
               QStringLiteral("Time in m/s"));
    w.lblTimeMS =
        blackLabel(w, QStringLiteral("lblTimeMS"), valueLeft, 4200, valueWidth, kRowHeight);
    blackLabel(w, QStringLiteral("Label5"), 6840, 3720, 2295, 735);
    w.lblPStats2 = blackLabel(w, QStringLiteral("lblPStats2"), left, 4560, width, kRowHeight);
}

void layOutButtonBar(frmMain& w) {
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

void drawFrames(frmMain& w) {
    auto* frames = new PanelDecor(w, PanelDecor::Layer::UnderControls);
    frames->addFrame(QRectF(0, 120, 9255, 855));      // banner
    frames->addFrame(QRectF(0, 1080, 9255, 1890));    // grid
    frames->addFrame(QRectF(0, 3000, 4095, 2895));    // status panel
    frames->addFrame(QRectF(4200, 3000, 5055, 1935)); // ping panel
    frames->addFrame(QRectF(4200, 5040, 5055, 855));  // button bar
}

void drawRowLines(frmMain& w) {
    auto* lines = new PanelDecor(w, PanelDecor::Layer::OverControls);
    constexpr double right = kCaptionLeft + kPanelInnerWidth;
    for (const double y : {3600.0, 3840.0, 4080.0, 4320.0, 4560.0, 4815.0}) {
        lines->addLine(QLineF(kCaptionLeft, y, right, y), kMagenta);
    }
    // The two time rows, framed.
    lines->addLine(QLineF(kCaptionLeft, 5040, right, 5040), kGreen);
    lines->addLine(QLineF(kCaptionLeft, 5280, right, 5280), kGreen);
    lines->addLine(QLineF(kCaptionLeft, 5535, right, 5535), kGreen);
    lines->addLine(QLineF(kCaptionLeft, 5040, kCaptionLeft, 5535), kGreen);
    lines->addLine(QLineF(right, 5040, right, 5535), kGreen);
}

} // namespace

void LayOutMainWindow(frmMain& window) {
    drawFrames(window);
    layOutStatusPanel(window);
    layOutPingPanel(window);
    layOutButtonBar(window);
    drawRowLines(window);
}

} // namespace tarvik
